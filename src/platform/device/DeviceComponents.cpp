// The component types of this folder that scene files may name.
#include "platform/device/DeviceObjects.h"
#include "platform/script/Registry.h"

namespace sl {

void RegisterDeviceComponents() {
    // Made by Handheld and Toast, not by scenes; registered so dumps name them.
    Registry::Register<MovieCard>("MovieCard");
    Registry::Register<ToastNotice>("ToastNotice");
}

}  // namespace sl
