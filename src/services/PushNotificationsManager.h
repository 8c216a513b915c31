#pragma once
// Push notifications are not used; the script stays so scenes that carry it load.
#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"

namespace sl {

class PushNotificationsManager : public Behaviour {
  public:
    void Start() override {}
    void Test() {}

    static void Describe(TypeBuilder<PushNotificationsManager>& t) {
        t.method("Test", &PushNotificationsManager::Test);
    }
};

}  // namespace sl
