/*
 * Builds everything a ride test needs: RideFixture registers the components, adds the engine's
 * systems and resets the class-wide state before and after each test. A test calls LoadRig first,
 * then AddGround and SpawnBike, because both look up objects that the rig scene brings.
 * RideTestGameplay and RideTestProbEnabler stand behind the RideLevel and RideProp interfaces and
 * keep what the ride asked of them, so tests read the results from their fields. Hold, Momentum
 * and Mass work on all the rigid bodies of the bike and its rider together.
 */
#pragma once
// The ride's test bench: a headless engine with physics, input, UI, animation, sound and
// the service stand-ins; the ride rig (camera, control images, labels, sound player); a
// double of the level controller behind the ride's RideLevel; ground and bikes made in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "components.h"
#include "gameplay/Checkpoint.h"
#include "gameplay/GamePlayDesign.h"
#include "menus/MainMenu.h"
#include "platform/anim/AnimSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Layers.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/script/Registry.h"
#include "platform/script/SceneLoader.h"
#include "platform/sdk/SdkSystem.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ride/BodyTrigger.h"
#include "ride/CameraRigs.h"
#include "ride/Motorcycle_Controller.h"
#include "ride/RideLevel.h"
#include "state/RunState.h"

namespace sl::test {

// The count-up of a result label.
class RideTestLetterTyping : public Component {
  public:
    // The target number as decimal text, written by SetCountingTarget; nothing here counts up to
    // it, so a test can read it at once.
    std::string orginalValue;
    static void Describe(TypeBuilder<RideTestLetterTyping>& t) {
        t.field("orginalValue", &RideTestLetterTyping::orginalValue);
    }
};

// The level controller as far as the ride reaches it: the objects and labels it uses, set
// from the fixture scene, and the calls it makes, recorded.
class RideTestGameplay : public Behaviour, public RideLevel {
  public:
    Ref<GameObject> HUD, backflipParticle, frontflipParticle, map, mainCamera, _fireWorksParticles;
    // Describe gives these no name, so a scene file cannot fill them; a test that needs one has to
    // set it itself.
    Ref<GameObject> LevelFailPanel, LevelRetryPanel;  // none in the fixture
    Ref<Text> backflipText, frontflipText, TimerText;
    std::shared_ptr<Material> SignalLightGreen;
    Ref<Text> BFCount, FFCount, FFScore, BFScore, coinsScore, LevelCompleteScore, LevelCompletedNumber,
        timeScore, timeBonus, totalScore;
    float StartTimer = -1;
    bool isPlayingCutScene = false;
    // Unlike StartTimer this has no name in Describe either; it stays 0 until a test sets it, and
    // RunTime returns it.
    float GameStartTimer = 0;

    // Kept in call order, with any argument written by Num, so tests compare plain strings and can
    // count repeats.
    std::vector<std::string> calls;  // "LevelComplete", "TryAgainPanel 1.5", "LevelFail 1", ...
    void LevelComplete() override { calls.push_back("LevelComplete"); }
    void TryAgainPanel(float d) override { calls.push_back("TryAgainPanel " + Num(d)); }
    void LevelFail(float d) override { calls.push_back("LevelFail " + Num(d)); }
    // Appends to the label rather than replacing its text, and leaves no entry in calls; the label
    // must be set.
    void SetFrontFlipTextCounter(std::string count) override { frontflipText->text += count; }
    void JumpButton() override { calls.push_back("JumpButton"); }

    // In the order of the enumerations.
    GameObject* FindObject(LevelObject which) const override {
        // The enumeration value is used directly as the index, so a value added or moved in
        // LevelObject has to be matched here, or the wrong object comes back without any error.
        // The table holds addresses of the references, so a field changed later is seen on the
        // next call.
        const Ref<GameObject>* refs[] = {&HUD,
                                         &map,
                                         &mainCamera,
                                         &_fireWorksParticles,
                                         &backflipParticle,
                                         &frontflipParticle,
                                         &LevelFailPanel,
                                         &LevelRetryPanel};
        return refs[size_t(which)]->get();
    }
    Text* FindLabel(LevelLabel which) const override {
        const Ref<Text>* refs[] = {&backflipText, &frontflipText,        &BFCount,   &FFCount,
                                   &coinsScore,   &LevelCompletedNumber, &timeScore, &TimerText};
        return refs[size_t(which)]->get();
    }
    void SetCountingTarget(LevelCount which, int value) override {
        // The label must be set and carry a RideTestLetterTyping on its own object, since neither
        // is checked here.
        const Ref<Text>* refs[] = {&FFScore, &BFScore, &LevelCompleteScore, &timeBonus, &totalScore};
        (*refs[size_t(which)])->GetComponent<RideTestLetterTyping>()->orginalValue = std::to_string(value);
    }
    std::shared_ptr<Material> GreenSignal() const override { return SignalLightGreen; }
    float Countdown() const override { return StartTimer; }
    bool PlayingCutScene() const override { return isPlayingCutScene; }
    float RunTime() const override { return GameStartTimer; }

    static std::string Num(float d) {
        // to_string always writes six decimals: 1.5 becomes "1.500000" and is cut to "1.5", while
        // 1 becomes "1.000000", then "1.", then "1". The point stops the trimming, so 0 ends as
        // "0" and 10 keeps its zero.
        std::string s = std::to_string(d);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    static void Describe(TypeBuilder<RideTestGameplay>& t) {
        using G = RideTestGameplay;
        // These names are the keys by which a scene file sets the fields, so renaming one here
        // means renaming it in the fixture scene too.
        t.field("HUD", &G::HUD)
            .field("backflipParticle", &G::backflipParticle)
            .field("frontflipParticle", &G::frontflipParticle)
            .field("map", &G::map)
            .field("mainCamera", &G::mainCamera)
            .field("_fireWorksParticles", &G::_fireWorksParticles)
            .field("backflipText", &G::backflipText)
            .field("frontflipText", &G::frontflipText)
            .field("SignalLightGreen", &G::SignalLightGreen)
            .field("BFCount", &G::BFCount)
            .field("FFCount", &G::FFCount)
            .field("FFScore", &G::FFScore)
            .field("BFScore", &G::BFScore)
            .field("coinsScore", &G::coinsScore)
            .field("LevelCompleteScore", &G::LevelCompleteScore)
            .field("LevelCompletedNumber", &G::LevelCompletedNumber)
            .field("timeScore", &G::timeScore)
            .field("timeBonus", &G::timeBonus)
            .field("totalScore", &G::totalScore)
            .field("StartTimer", &G::StartTimer)
            .field("isPlayingCutScene", &G::isPlayingCutScene);
    }
};

class RideTestProbEnabler : public Behaviour, public RideProp {
  public:
    // A count rather than a flag, so that a test can tell one call from two.
    int enabled = 0;
    void EnableProb() override { ++enabled; }
    static void Describe(TypeBuilder<RideTestProbEnabler>& t) {
        t.method("EnableProb", &RideTestProbEnabler::EnableProb);
    }
};

// The class-wide ride and level state as a fresh process has it.
inline void ResetRideStatics() {
    // These are static members that outlive the engine and its scenes, so without this a crash or
    // a score would carry over into the next test in the same process.
    Motorcycle_Controller::NOS = 0;
    Motorcycle_Controller::crash = false;
    Motorcycle_Controller::crashed = false;
    // Starts true, unlike the other ride flags: a reset to false would leave the bike marked as
    // not controllable.
    Motorcycle_Controller::isControllable = true;
    Motorcycle_Controller::score = 0;
    Motorcycle_Controller::bFlip = 0;
    Motorcycle_Controller::fFlip = 0;
    BodyTrigger::finish = false;
    BodyTrigger::Star = 0;
    BodyTrigger::timeCounted = 0;
    GamePlayDesign::isCheckPointCollected = false;
    GamePlayDesign::checkPointsPosition = {};
    GamePlayDesign::timeS = 0;
    GamePlayDesign::isStar[0] = GamePlayDesign::isStar[1] = GamePlayDesign::isStar[2] = false;
    MainMenu::isAcceleormeter = false;
    Checkpoint::lastPoint = nullptr;
    GamePlayDesignState::runOutcome = RunOutcome::None;
    // Restored because a test may leave time slowed or stopped, and the next one counts on seconds
    // passing at the normal rate.
    Time::timeScale = 1;
}

struct RideFixture : EngineFixture {
    RideFixture() {
        // Registration comes before any scene or prefab is loaded, because loading finds component
        // types by their registered names. The doubles get names of their own and so do not
        // displace the real classes.
        RegisterGameComponents();
        Registry::Register<RideTestGameplay>("RideTestGameplay");
        Registry::Register<RideTestLetterTyping>("RideTestLetterTyping");
        Registry::Register<RideTestProbEnabler>("RideTestProbEnabler");
        Layers::Define(8, "Motorcycle");
        Layers::Define(9, "Ragdoll");
        engine.AddSystem(std::make_unique<InputSystem>());
        engine.AddSystem(std::make_unique<UiSystem>());
        // The engine takes ownership; this pointer and sdk below only borrow, and must not be used
        // once the engine is gone.
        physics = static_cast<PhysicsSystem*>(engine.AddSystem(std::make_unique<PhysicsSystem>()));
        engine.AddSystem(std::make_unique<AnimSystem>());
        AudioOptions audio;
        // Sound runs without an output device, so the tests work on a machine that has none.
        audio.output = AudioOutput::Null;
        engine.AddSystem(std::make_unique<AudioSystem>(audio));
        sdk = static_cast<sdk::SdkSystem*>(engine.AddSystem(std::make_unique<sdk::SdkSystem>()));
        Input::Reset();
        ResetRideStatics();
    }
    ~RideFixture() override {
        // Cleared again at the end for tests that do not use this fixture and so would not reset
        // the state themselves.
        ResetRideStatics();
        Input::Reset();
    }

    // The rig, and with `withGameplay` the level controller's stand-in over it.
    void LoadRig(bool withGameplay = true) {
        // A failed ASSERT returns from LoadRig only; the calling test carries on, with gp still
        // null.
        ASSERT_TRUE(engine.scenes().LoadNow(FixturePath("ride/rig.json")));
        if (!withGameplay) return;
        std::vector<GameObject*> roots;
        std::string err;
        ASSERT_TRUE(SceneLoader::LoadScene(FixturePath("ride/gameplay.json"), roots, err)) << err;
        gp = GameObject::Find("GamePlay")->GetComponent<RideTestGameplay>();
        // The camera belongs to the rig's scene and the controller to another file, so the link is
        // made here by hand.
        gp->mainCamera = GameObject::Find("Main Camera");
    }

    // Level ground (tagged "Ground") along a side-on polyline, under the object "Level".
    GameObject* AddGround(const std::vector<Vector2>& points, const std::string& tag = "Ground") {
        // Needs the rig's "Level" object, so LoadRig has to come first.
        GameObject* g = GameObject::Create("ground", GameObject::Find("Level")->transform());
        g->set_tag(tag);
        g->AddComponent<GroundCollider>()->set_points(points);
        return g;
    }

    // A bike of `prefab` at `position`, bound to the rig's control images and nitro gauge.
    Motorcycle_Controller* SpawnBike(Vector3 position = {0, 0, 0},
                                     const std::string& prefab = "prefabs/bike1.json") {
        GameObject* bike = InstantiatePrefab(prefab);
        EXPECT_NE(bike, nullptr) << prefab;
        // ASSERT cannot be used in a function that returns a value, so a bad prefab is reported
        // above and the caller gets null.
        if (!bike) return nullptr;
        bike->transform()->set_position(position);
        auto* mc = bike->GetComponent<Motorcycle_Controller>();
        // The controls live in the rig's scene and not in the prefab, so each new bike is bound to
        // them before its first frame.
        mc->mobileButtons = GameObject::Find("Canvas/HUD/controls")->transform();
        mc->nosFillImage = GameObject::Find("Canvas/HUD/nos gauge");
        return mc;
    }

    // Every body of the bike and its rider held where it is (the physics leaves them alone).
    static void Hold(Motorcycle_Controller* mc, bool hold = true) {
        // Passing false lets go of every body, including any that the prefab itself had made
        // kinematic.
        for (Rigidbody* rb : mc->gameObject()->GetComponentsInChildren<Rigidbody>())
            rb->set_isKinematic(hold);
    }

    // Axis 0 is x and any other value is y. Summing over all the bodies cancels the forces that
    // joints exert between them, leaving only what pushes from outside.
    static float Momentum(const Motorcycle_Controller* mc, int axis) {
        float p = 0;
        for (Rigidbody* rb : mc->gameObject()->GetComponentsInChildren<Rigidbody>()) {
            Vector3 v = rb->velocity();
            p += rb->mass() * (axis == 0 ? v.x : v.y);
        }
        return p;
    }
    // Covers the same bodies as Momentum, so the two can be combined, for instance to take gravity
    // out of a change in momentum.
    static float Mass(const Motorcycle_Controller* mc) {
        float m = 0;
        for (Rigidbody* rb : mc->gameObject()->GetComponentsInChildren<Rigidbody>()) m += rb->mass();
        return m;
    }

    PhysicsSystem* physics = nullptr;
    sdk::SdkSystem* sdk = nullptr;
    // Stays null until LoadRig has run with its gameplay scene.
    RideTestGameplay* gp = nullptr;
};

}  // namespace sl::test
