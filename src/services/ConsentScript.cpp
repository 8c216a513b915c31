/*
 * Turns the player's consent answer into the start of the ad services. Start either finds a stored
 * acceptance and initialises at once, or shows the dialog and waits for Yes or No. Both answers
 * store their value, call InitilizedSDKs and hide the dialog. When the mediation service reports
 * success, a rewarded video is preloaded.
 */
#include "services/ConsentScript.h"

#include "platform/device/Application.h"
#include "platform/sdk/AdMediation.h"
#include "platform/store/SettingsStore.h"
#include "services/BigBannerAd.h"
#include "services/ServicesConfig.h"
#include "state/GameConstants.h"

namespace sl {

namespace {
constexpr int kRewardedPlacement = 4;
}  // namespace

ConsentScript::ConsentScript()
    : TermConditionsLink(ServicesConfig::Get().termsUrl),
      TempPrivacyPolicyLink(ServicesConfig::Get().privacyPolicyUrl) {}

void ConsentScript::Start() {
    dilog = gameObject();
    // A missing entry reads as 0, the same value that No stores, so a refusal is asked about again
    // at the next start.
    if (PlayerPrefs::GetInt(GameConstants::consentAccepted, 0) != 0) {
        InitilizedSDKs(true);
        dilog->SetActive(false);
        return;
    }
    if (PrivacyPolicyLink.empty()) PrivacyPolicyLink = TempPrivacyPolicyLink;
    dilog->SetActive(true);
}

void ConsentScript::Yes() {
    PlayerPrefs::SetInt(GameConstants::consentAccepted, 1);
    InitilizedSDKs(true);
    dilog->SetActive(false);
}

void ConsentScript::No() {
    PlayerPrefs::SetInt(GameConstants::consentAccepted, 0);
    InitilizedSDKs(false);
    dilog->SetActive(false);
}

void ConsentScript::InitilizedSDKs(bool consent) {
    sdk::AdMediation& mediation = sdk::Mediation();
    // The handler keeps no hold on this dialog, so it may go with its scene meanwhile.
    mediation.initializationSucceeded.Add(this, "OnAdsInitialized", &ConsentScript::OnAdsInitialized);
    // Init follows the subscription, so a success reported during the call itself would still
    // reach the handler.
    mediation.Init(consent);
    // The big banner builds its own requests outside the mediation service, so it needs its own
    // copy of the answer; Instance creates the banner object if there is none yet.
    BigBannerAd::Instance()->m_consent = consent;
}

void ConsentScript::OnAdsInitialized() {
    sdk::Mediation().LoadRewarded(kRewardedPlacement);
}

void ConsentScript::openPrivacyPolicy() {
    Application::OpenURL(TempPrivacyPolicyLink);
}

void ConsentScript::openTermPolicy() {
    Application::OpenURL(TermConditionsLink);
}

void ConsentScript::DumpState(Value& out) const {
    out["dialogShown"] = gameObject()->activeSelf();
    out["PrivacyPolicyLink"] = PrivacyPolicyLink;
    out["TermConditionsLink"] = TermConditionsLink;
}

}  // namespace sl
