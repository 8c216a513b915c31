/*
 * Plays whole program starts on a temporary data folder and checks how the player's answer to the
 * consent dialog reaches the stored preference, the ad service and the big banner. Two ProgramRun
 * objects, one after the other on the same folder, act out a restart. Yes and No are called
 * directly on the dialog's component, and the effects are read back from PlayerPrefs, the ads list
 * and BigBannerAd::Instance(). Requests show up in the list at once, while the service itself
 * becomes ready only as engine time is stepped. The last test begins in a level instead, with no
 * menu before it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ServicesTestSupport.h"
#include "services/AdsUtility.h"
#include "services/BigBannerAd.h"
#include "services/ConsentScript.h"
#include "services/ServicesComponents.h"
#include "services/ServicesConfig.h"

namespace sl {
namespace {

using test::AdEntries;
using test::Str;

// One start of the program on a data folder: the menu scene with the consent dialog.
struct ProgramRun {
    // The order matters: the component types are registered and the SDK system added before the
    // scene loads, since the scene names those types and its scripts call the services. The opened
    // links are held statically, so they are cleared first. The closing Step runs Start, so a test
    // sees the menu as it stands after its scripts have started.
    explicit ProgramRun(const std::string& dataDir) : engine(Options(dataDir)) {
        Application::ClearOpenedURLs();
        RegisterServicesComponents();
        sdk = static_cast<sdk::SdkSystem*>(engine.AddSystem(std::make_unique<sdk::SdkSystem>()));
        std::string err;
        EXPECT_TRUE(engine.scenes().LoadNow(test::FixturePath("services/menu_with_consent.json"), &err))
            << err;
        dialog = GameObject::Find("ConsentDialog");
        consent = dialog->GetComponent<ConsentScript>();
        engine.Step();  // Start
    }
    static EngineOptions Options(const std::string& dir) {
        EngineOptions o;
        o.dataDir = dir;
        return o;
    }
    std::vector<Value> Inits() const { return AdEntries("init"); }
    // The engine is declared before the members that refer into it, so it is destroyed after them.
    // It owns the SDK system, which makes sdk valid only during this run.
    Engine engine;
    sdk::SdkSystem* sdk = nullptr;
    Ref<GameObject> dialog;
    ConsentScript* consent = nullptr;
};

// The folder belongs to the fixture, so it outlasts each run inside a test. Clearing the log keeps
// lines of earlier tests from satisfying Log::Contains.
struct ConsentRuns : ::testing::Test {
    ConsentRuns() {
        Log::SetEcho(false);
        Log::Clear();
    }
    ~ConsentRuns() override { Log::SetEcho(true); }
    test::TempDir dir;
};

TEST_F(ConsentRuns, AcceptedOnceThenRememberedWithoutAsking) {
    {
        // The braces end this run, engine included, before the next one opens the same folder.
        ProgramRun first(dir.str());
        EXPECT_TRUE(first.dialog->activeSelf()) << "the question is open";
        EXPECT_TRUE(first.Inits().empty()) << "no ad service before the answer";
        first.consent->Yes();
        EXPECT_EQ(PlayerPrefs::GetInt("ConsentAccepted"), 1);
        EXPECT_FALSE(first.dialog->activeSelf());
        ASSERT_EQ(first.Inits().size(), 1u);
        EXPECT_TRUE(first.Inits()[0].find("consent")->asBool());
        EXPECT_TRUE(BigBannerAd::Instance()->m_consent);
        // Yes has only requested initialisation; the second stepped here must cover the service's
        // initSeconds before initialized() can hold.
        first.engine.StepSeconds(1);
        EXPECT_TRUE(first.sdk->mediation().initialized());
        auto loads = AdEntries("loadRewarded");
        ASSERT_EQ(loads.size(), 1u) << "a rewarded video is preloaded once the service is ready";
        EXPECT_EQ(loads[0].find("placement")->asNumber(), 4);
    }
    {
        ProgramRun second(dir.str());
        EXPECT_FALSE(second.dialog->activeSelf()) << "not asked again";
        // Nobody presses Yes in this run, so the entry comes from the stored 1. The count is one,
        // not two, because the list holds this run's requests only.
        ASSERT_EQ(second.Inits().size(), 1u) << "initialised at once";
        EXPECT_TRUE(second.Inits()[0].find("consent")->asBool());
        second.engine.StepSeconds(1);
        EXPECT_EQ(AdEntries("loadRewarded").size(), 1u);
    }
}

TEST_F(ConsentRuns, DeclinedIsAskedAgainAndAdsAreNotPersonalised) {
    {
        ProgramRun first(dir.str());
        first.consent->No();
        // The default of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(PlayerPrefs::GetInt("ConsentAccepted", -1), 0);
        EXPECT_FALSE(first.dialog->activeSelf());
        ASSERT_EQ(first.Inits().size(), 1u);
        EXPECT_FALSE(first.Inits()[0].find("consent")->asBool());
        EXPECT_FALSE(BigBannerAd::Instance()->m_consent);
        AdsUtility::showBigBanner(BigBannerPosition::Left);
        // Str gives an empty string for anything but a string, so npa has to be the text "1"; a
        // number would fail.
        EXPECT_EQ(Str(*AdEntries("loadAd").back().find("extras"), "npa"), "1");
        first.engine.StepSeconds(1);
        EXPECT_EQ(AdEntries("loadRewarded").size(), 1u) << "the service starts all the same";
    }
    {
        ProgramRun second(dir.str());
        // A stored 0 counts as unanswered here, unlike the stored 1 of the test above.
        EXPECT_TRUE(second.dialog->activeSelf()) << "asked again";
        EXPECT_TRUE(second.Inits().empty());
        EXPECT_TRUE(BigBannerAd::Instance()->m_consent) << "personalised until answered";
    }
}

TEST_F(ConsentRuns, LinksOfTheDialog) {
    ProgramRun run(dir.str());
    const ServicesConfig& config = ServicesConfig::Get();
    EXPECT_EQ(run.consent->tempPrivacyPolicyLink(), config.privacyPolicyUrl);
    EXPECT_EQ(run.consent->PrivacyPolicyLink, config.privacyPolicyUrl) << "the empty scene value was filled";
    EXPECT_EQ(run.consent->TermConditionsLink, "https://terms.stuntlane-games.example/scene");
    // Changing the field shows which source each button uses: the privacy button ignores it, while
    // the terms button opens the link that came from the scene.
    run.consent->PrivacyPolicyLink = "https://elsewhere.example/";
    run.consent->openPrivacyPolicy();
    run.consent->openTermPolicy();
    EXPECT_EQ(
        Application::OpenedURLs(),
        (std::vector<std::string>{config.privacyPolicyUrl, "https://terms.stuntlane-games.example/scene"}))
        << "the privacy button opens the built-in address";
    // The buttons reach the dialog by method name.
    EXPECT_TRUE(run.consent->SendMessage("Yes"));
    // The stored 1 proves that Yes really ran, beyond SendMessage reporting success.
    EXPECT_EQ(PlayerPrefs::GetInt("ConsentAccepted"), 1);
}

TEST_F(ConsentRuns, BigBannerFromTheSceneOutlivesTheMenu) {
    ProgramRun run(dir.str());
    run.consent->Yes();
    BigBannerAd* banner = BigBannerAd::Instance();
    EXPECT_EQ(banner->gameObject()->name(), "AdsHolder");
    const std::string unit = ServicesConfig::Get().bigBannerAdUnit;
    EXPECT_EQ(banner->BigBannerId, unit) << "the unit of the services settings";
    EXPECT_TRUE(Log::Contains("Awake called !AdsHolder"));
    AdsUtility::showBigBanner(BigBannerPosition::Right);
    run.engine.StepSeconds(1);
    // LoadScene is given frames to take effect, unlike LoadNow. The missing dialog below confirms
    // that the menu is gone, which gives the unchanged banner pointer its meaning.
    SceneManager::LoadScene(test::FixturePath("services/plain_level.json"));
    run.engine.StepFrames(2);
    ASSERT_NE(GameObject::Find("Level"), nullptr);
    EXPECT_EQ(GameObject::Find("ConsentDialog"), nullptr);
    EXPECT_EQ(BigBannerAd::Instance(), banner) << "the same component after the load";
    EXPECT_EQ(Str(AdEntries("loadAd").back(), "adUnit"), unit);
    // Exactly one view means the scene change neither dropped the banner nor made a second one.
    ASSERT_EQ(run.sdk->mobileAds().Views().size(), 1u);
    EXPECT_TRUE(run.sdk->mobileAds().Views()[0]->visible());
    AdsUtility::hideBigBanner();  // what a level does when it starts
    // Hiding removes the view altogether; it is not kept as an invisible one.
    EXPECT_TRUE(run.sdk->mobileAds().Views().empty());
}

using BigBannerUnit = test::ServicesFixture;

TEST_F(BigBannerUnit, AStartStraightIntoALevelAsksForTheSettingsUnit) {
    RegisterServicesComponents();
    // No scene of this start carries the component, so the façade makes one.
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("services/plain_level.json")));
    AdsUtility::showBigBanner(BigBannerPosition::Left);
    ASSERT_FALSE(AdEntries("loadAd").empty());
    EXPECT_EQ(Str(AdEntries("loadAd").back(), "adUnit"), ServicesConfig::Get().bigBannerAdUnit);

    // Nor may a scene name a unit of its own.
    test::TempDir dir;
    dir.Write("menu.json",
              R"({"objects": [{"name": "B", "components": [{"type": "BigBannerAd", "BigBannerId": "x"}]}]})");
    std::string err;
    // The component has a BigBannerId member, but it is not registered as a field, so the loader
    // refuses the whole scene and names type and field in the error.
    EXPECT_FALSE(engine.scenes().LoadNow(dir.file("menu.json"), &err));
    EXPECT_NE(err.find("BigBannerAd.BigBannerId: no such field"), std::string::npos) << err;
}

}  // namespace
}  // namespace sl
