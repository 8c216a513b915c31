/*
 * Supplies the service addresses and identifiers in layers. BuiltIn gives a complete set, LoadFile
 * replaces the entries that the JSON file provides, and Get keeps the result for each content
 * folder. Callers therefore get a complete configuration even without a file.
 */
#include "services/ServicesConfig.h"

#include <filesystem>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/device/Application.h"
#include "platform/script/Resources.h"
#include "platform/script/Value.h"
#include "platform/sdk/NativeUtility.h"

namespace sl {

ServicesConfig ServicesConfig::BuiltIn() {
    ServicesConfig c;
    c.privacyPolicyUrl = "https://stuntlane-games.example/privacy-policy";
    c.termsUrl = "https://stuntlane-games.example/terms-and-conditions";
    c.storeDetailsUrl = "https://store.example.com/apps/details?id=";
    c.publisherPageUrl = "https://store.example.com/apps/developer?id=Stuntlane+Games";
    c.supportEmail = "support@stuntlane-games.example";
    c.bigBannerAdUnit = "stuntlane/big-banner";
    c.nativeUtilityClass = sdk::kNativeUtilityClass;
    return c;
}

namespace {
// Leaves the built-in value in place when the section or key is missing or the entry is not a
// string.
void Read(const Value* section, const char* key, std::string& out) {
    if (!section) return;
    if (const Value* v = section->find(key); v && v->isString()) out = v->asString();
}
}  // namespace

bool ServicesConfig::LoadFile(const std::string& path, ServicesConfig& out, std::string& error) {
    std::string text;
    Value root;
    if (!Resources::ReadFile(path, text, error)) return false;
    if (!Value::Parse(text, root, error)) {
        error = path + ": " + error;
        return false;
    }
    // Values are gathered in a local copy and moved to the caller only at the end, after both
    // failure exits. A file with only "links" keeps the built-in "ads" values.
    ServicesConfig c = BuiltIn();
    const Value* links = root.find("links");
    Read(links, "privacyPolicy", c.privacyPolicyUrl);
    Read(links, "termsAndConditions", c.termsUrl);
    Read(links, "storeDetails", c.storeDetailsUrl);
    Read(links, "publisherPage", c.publisherPageUrl);
    Read(links, "supportEmail", c.supportEmail);
    const Value* ads = root.find("ads");
    Read(ads, "bigBannerAdUnit", c.bigBannerAdUnit);
    Read(ads, "nativeUtilityClass", c.nativeUtilityClass);
    out = std::move(c);
    return true;
}

// A folder's result is kept even when its file failed to load, so the warning comes once and later
// edits to the file are not seen during the run. Adding other folders does not move std::map
// entries, so references returned earlier stay valid.
const ServicesConfig& ServicesConfig::Get() {
    static std::map<std::string, ServicesConfig> cache;
    std::string dir = Resources::ContentDir();
    auto it = cache.find(dir);
    if (it != cache.end()) return it->second;
    ServicesConfig c = BuiltIn();
    std::string path = dir + "/config/services.json", error;
    // A missing file is normal and gives no warning; after a failed load c still holds the
    // built-in values.
    if (std::filesystem::exists(path) && !LoadFile(path, c, error))
        Log::Warning("services.json: " + error + "; the built-in addresses serve");
    return cache.emplace(dir, std::move(c)).first->second;
}

// Plain joining: the configured address must end exactly where the identifier belongs, as the
// built-in one does with "id=".
std::string ServicesConfig::StorePage() const {
    return storeDetailsUrl + Application::identifier();
}

}  // namespace sl
