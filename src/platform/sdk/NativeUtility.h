#pragma once
// The advertising plugin's native helper classes, reached like a platform class by its
// fully qualified name and a static method taking one string. Our stand-in offers one
// class with "showToast"; the game's façade holds the class name as a setting.
#include <string>

namespace sl::sdk {

inline constexpr const char* kNativeUtilityClass = "com.stuntlane.sdk.mediation.NativeUtility";

// Calls `method` of `className` with `arg`. Unknown classes or methods fail with an
// exception naming them, like a missing native class does.
void CallNativeStatic(const std::string& className, const std::string& method, const std::string& arg);

}  // namespace sl::sdk
