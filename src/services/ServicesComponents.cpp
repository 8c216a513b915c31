/*
 * Registers the service scripts under their class names; PushNotificationsManager is included
 * although its methods are empty, because scenes may still carry it.
 */
#include "services/ServicesComponents.h"

#include "platform/script/Registry.h"
#include "services/BigBannerAd.h"
#include "services/ConsentScript.h"
#include "services/PushNotificationsManager.h"
#include "services/rewardedvideo.h"

namespace sl {

void RegisterServicesComponents() {
    Registry::Register<BigBannerAd>("BigBannerAd");
    Registry::Register<rewardedvideo>("rewardedvideo");
    Registry::Register<ConsentScript>("ConsentScript");
    Registry::Register<PushNotificationsManager>("PushNotificationsManager");
}

}  // namespace sl
