// The component types of the ride that scene files may name.
#include "ride/RideComponents.h"

#include "platform/script/Registry.h"
#include "ride/Autopilot.h"
#include "ride/BodyTrigger.h"
#include "ride/CameraRigs.h"
#include "ride/HumanRider.h"
#include "ride/Motorcycle_Controller.h"
#include "ride/RideButtons.h"
#include "ride/RideLook.h"
#include "ride/Wheels.h"

namespace sl {

// Ties each name that scene files and lookups by type name use to its C++ class. It has to run
// before a scene naming these components is loaded. The string is independent of the class name,
// so a class can be renamed in code as long as its string stays, and a new ride component needs a
// line here before a scene can name it.
void RegisterRideComponents() {
    Registry::Register<Motorcycle_Controller>("Motorcycle_Controller");
    Registry::Register<Wheels>("Wheels");
    Registry::Register<WheelsTriggers>("WheelsTriggers");
    Registry::Register<BikeTrailDustHandler>("BikeTrailDustHandler");
    Registry::Register<BodyTrigger>("BodyTrigger");
    Registry::Register<SmoothFollow>("SmoothFollow");
    Registry::Register<CameraFollow2D>("CameraFollow2D");
    Registry::Register<SmoothCamera2D>("SmoothCamera2D");
    Registry::Register<CameraTriggerHandler>("CameraTriggerHandler");
    Registry::Register<CameraDistanceSet>("CameraDistanceSet");
    Registry::Register<GyroController>("GyroController");
    Registry::Register<BikeShadow>("BikeShadow");
    Registry::Register<CrashImpact>("CrashImpact");
    Registry::Register<CalmFlash>("CalmFlash");
    Registry::Register<AccessSettings>("AccessSettings");
    // Its Describe declares no fields, so a scene can only attach it, not configure it.
    Registry::Register<RideButtonLayout>("RideButtonLayout");
    Registry::Register<FollowView>("FollowView");
    Registry::Register<Autopilot>("Autopilot");
    Registry::Register<HumanRider>("HumanRider");
}

}  // namespace sl
