#pragma once
// The outside addresses and identifiers of the services: content/config/services.json,
// sections "links" and "ads". Read once per content folder; what the file lacks keeps the
// built-in value (the same values the shipped file holds).
#include <string>

namespace sl {

struct ServicesConfig {
    std::string privacyPolicyUrl;
    std::string termsUrl;
    std::string storeDetailsUrl;  // the application identifier is appended
    std::string publisherPageUrl;
    std::string supportEmail;
    std::string bigBannerAdUnit;
    std::string nativeUtilityClass;

    static ServicesConfig BuiltIn();
    // False with `error` when the file cannot be read or parsed; `out` is untouched then.
    static bool LoadFile(const std::string& path, ServicesConfig& out, std::string& error);
    // The configuration of the running engine's content folder.
    static const ServicesConfig& Get();

    // The game's page in the platform's app store.
    std::string StorePage() const;
};

}  // namespace sl
