#pragma once
// The consent dialog. Until the player has accepted personalised ads once, it asks at every
// start and no ad service starts before the answer; an acceptance is stored under
// "ConsentAccepted" and later starts initialise at once without asking.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/script/Registry.h"

namespace sl {

class ConsentScript : public Behaviour {
  public:
    ConsentScript();

    std::string PrivacyPolicyLink;  // filled with the built-in address when empty at start
    std::string TermConditionsLink;

    void Start() override;
    void DumpState(Value& out) const override;

    void Yes();
    void No();
    void InitilizedSDKs(bool consent);
    // The mediation service's initialisation-succeeded handler: preload a rewarded video.
    static void OnAdsInitialized();
    void openPrivacyPolicy();
    void openTermPolicy();

    const std::string& tempPrivacyPolicyLink() const { return TempPrivacyPolicyLink; }
    GameObject* dialog() const { return dilog.get(); }

    static void Describe(TypeBuilder<ConsentScript>& t) {
        t.field("PrivacyPolicyLink", &ConsentScript::PrivacyPolicyLink)
            .field("TermConditionsLink", &ConsentScript::TermConditionsLink);
        t.method("Yes", &ConsentScript::Yes)
            .method("No", &ConsentScript::No)
            .method("InitilizedSDKs", &ConsentScript::InitilizedSDKs)
            .method("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy)
            .method("openTermPolicy", &ConsentScript::openTermPolicy);
    }

  private:
    std::string TempPrivacyPolicyLink;
    Ref<GameObject> dilog;
};

}  // namespace sl
