/*
 * Compares the shipped settings file with the compiled-in values, feeds the loader incomplete and
 * malformed files, and looks up the service components by their registered names. LoadFile fills
 * the config it is handed and reports failure through its result and an error text. No engine is
 * started for any of this.
 */
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "platform/script/Registry.h"
#include "services/ServicesComponents.h"
#include "services/ServicesConfig.h"

namespace sl {
namespace {

TEST(ServicesConfigFile, ShippedFileMatchesTheBuiltInValues) {
    // The built-in values serve when the file is missing; the two must not drift apart.
    ServicesConfig fromFile;
    std::string error;
    ASSERT_TRUE(ServicesConfig::LoadFile(std::string(SL_SOURCE_DIR) + "/content/config/services.json",
                                         fromFile, error))
        << error;
    ServicesConfig builtIn = ServicesConfig::BuiltIn();
    // The fields are compared one by one, so a new setting needs its own line here.
    EXPECT_EQ(fromFile.privacyPolicyUrl, builtIn.privacyPolicyUrl);
    EXPECT_EQ(fromFile.termsUrl, builtIn.termsUrl);
    EXPECT_EQ(fromFile.storeDetailsUrl, builtIn.storeDetailsUrl);
    EXPECT_EQ(fromFile.publisherPageUrl, builtIn.publisherPageUrl);
    EXPECT_EQ(fromFile.supportEmail, builtIn.supportEmail);
    EXPECT_EQ(fromFile.bigBannerAdUnit, builtIn.bigBannerAdUnit);
    EXPECT_EQ(fromFile.nativeUtilityClass, builtIn.nativeUtilityClass);
    // Each link is tested with a character added, so it must also pass as the beginning of a
    // longer address.
    for (const std::string* link :
         {&builtIn.privacyPolicyUrl, &builtIn.termsUrl, &builtIn.publisherPageUrl, &builtIn.storeDetailsUrl})
        EXPECT_TRUE(Application::IsOpenableURL(*link + "x")) << *link;
}

TEST(ServicesConfigFile, PartialAndBrokenFiles) {
    test::TempDir dir;
    // One file covers three cases: a good value, a number where text belongs, and keys left out,
    // which keep their built-in values.
    dir.Write("partial.json", R"({"links": {"supportEmail": "a@b.example"}, "ads": {"bigBannerAdUnit": 5}})");
    dir.Write("broken.json", R"({"links": )");
    ServicesConfig c;
    std::string error;
    ASSERT_TRUE(ServicesConfig::LoadFile(dir.file("partial.json"), c, error)) << error;
    EXPECT_EQ(c.supportEmail, "a@b.example");
    EXPECT_EQ(c.bigBannerAdUnit, ServicesConfig::BuiltIn().bigBannerAdUnit)
        << "a value of the wrong kind is ignored";
    EXPECT_EQ(c.privacyPolicyUrl, ServicesConfig::BuiltIn().privacyPolicyUrl);
    // By now c holds an address that differs from the built-in one, so a failed load that reset
    // the config to its defaults would be noticed.
    ServicesConfig untouched = c;
    EXPECT_FALSE(ServicesConfig::LoadFile(dir.file("broken.json"), c, error));
    EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
    EXPECT_EQ(c.supportEmail, untouched.supportEmail);
}

TEST(ServicesComponentsTest, RegisteredWithTheirFieldsAndMethods) {
    RegisterServicesComponents();
    struct Expect {
        const char* type;
        std::vector<const char*> fields, methods;
    };
    // Scenes and SendMessage use these names as text, so the spelling must match the registration
    // exactly, InitilizedSDKs included. Only presence is checked; a type may register more than is
    // listed.
    const Expect expected[] = {
        {"BigBannerAd", {"m_consent"}, {"hideBigBanner"}},
        {"ConsentScript",
         {"PrivacyPolicyLink", "TermConditionsLink"},
         {"Yes", "No", "InitilizedSDKs", "openPrivacyPolicy", "openTermPolicy"}},
        {"rewardedvideo", {}, {"rewardedVideoFtn"}},
        {"PushNotificationsManager", {}, {"Test"}},
    };
    for (const Expect& e : expected) {
        const TypeInfo* t = Registry::Find(e.type);
        ASSERT_NE(t, nullptr) << e.type;
        for (const char* f : e.fields) EXPECT_NE(t->findField(f), nullptr) << e.type << "." << f;
        for (const char* m : e.methods) EXPECT_NE(t->findMethod(m), nullptr) << e.type << "." << m;
    }
}

}  // namespace
}  // namespace sl
