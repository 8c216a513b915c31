/*
 * Checks the class name, then the method name, throwing at the first mismatch before anything is
 * logged or shown, and then shows the text as a toast.
 */
#include "platform/sdk/NativeUtility.h"

#include <stdexcept>

#include "platform/device/Toast.h"
#include "platform/sdk/SdkSystem.h"

namespace sl::sdk {

void CallNativeStatic(const std::string& className, const std::string& method, const std::string& arg) {
    if (className != kNativeUtilityClass) throw std::runtime_error("ClassNotFoundException: " + className);
    if (method != "showToast")
        throw std::runtime_error("NoSuchMethodError: no static method " + method + " in " + className);
    // Only the log entry needs a running system; the toast appears without one too.
    if (SdkSystem* sys = SdkSystem::Current()) {
        Value& e = sys->adLog().Record("nativeUtility", "showToast");
        e["text"] = arg;
    }
    Toast::Show(arg);
}

}  // namespace sl::sdk
