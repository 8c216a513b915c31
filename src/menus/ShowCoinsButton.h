#pragma once
// Re-arms a double-coins button each time it is shown: visible and pressable, whatever an
// earlier press switched off.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace sl {

template <typename C>
class TypeBuilder;

class ShowCoinsButton : public Behaviour {
  public:
    Ref<GameObject> doubleCoinsButton;  // carries an image and a button

    void OnEnable() override;
    void CheckButtonAvailAble();
    static void Describe(TypeBuilder<ShowCoinsButton>& t);
};

}  // namespace sl
