/*
 * Starts a headless engine for level tests, loads one fixture scene into it and gives the tests
 * ways to press keys, find objects and count logged ad calls. A test derives from LevelFixture,
 * calls Load or LoadVariant, steps the engine and then reads the scene through the look-ups. Much
 * of a run's state is static and outlives a scene and a fixture, so it is reset around each test.
 * The selected level travels through PlayerPrefs, which has to be written before the scene loads.
 */
#pragma once
// The gameplay fixture scene on a headless engine with input, sound, animation and the
// service stand-ins, and the look-ups the level tests share.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "audio/AudioGameComponents.h"
#include "audio/PlaySound.h"
#include "gameplay/Checkpoint.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/GameplayComponents.h"
#include "menus/MainMenu.h"
#include "platform/anim/AnimSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/script/Registry.h"
#include "platform/sdk/SdkSystem.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "ride/BodyTrigger.h"
#include "ride/Motorcycle_Controller.h"
#include "ride/RideComponents.h"
#include "state/RunState.h"

namespace sl::test {

// The class-wide state of a run, as a fresh process has it.
inline void ResetRunStatics() {
    GamePlayDesign::isLevelComplete = false;
    GamePlayDesign::LevelPanel = false;
    GamePlayDesign::isCheckPointCollected = false;
    GamePlayDesign::checkPointsPosition = {};
    GamePlayDesign::timeS = 0;
    GamePlayDesign::isStar[0] = GamePlayDesign::isStar[1] = GamePlayDesign::isStar[2] = false;
    BodyTrigger::finish = false;
    BodyTrigger::Star = 0;
    BodyTrigger::timeCounted = 0;
    Motorcycle_Controller::crash = false;
    Motorcycle_Controller::crashed = false;
    Motorcycle_Controller::isControllable = true;
    Motorcycle_Controller::score = 0;
    // Cleared like the rest, or a test could start from the checkpoint an earlier test reached.
    Checkpoint::lastPoint = nullptr;
    GamePlayDesignState::runOutcome = RunOutcome::None;
    MainMenu::CurrentBike = 0;
    // A test that ends with time stopped or slowed would otherwise pass that scale on to the next
    // one.
    Time::timeScale = 1;
}

struct LevelFixture : EngineFixture {
    LevelFixture() {
        // Component types are registered before any scene is loaded, since the scene file names
        // its components by type strings such as "GamePlayDesign".
        RegisterPlatformComponents();
        RegisterAudioGameComponents();
        RegisterRideComponents();
        RegisterGameplayComponents();
        engine.AddSystem(std::make_unique<InputSystem>());
        AudioOptions audio;
        audio.output = AudioOutput::Null;
        engine.AddSystem(std::make_unique<AudioSystem>(audio));
        engine.AddSystem(std::make_unique<AnimSystem>());
        // The engine takes ownership through the unique_ptr; the fixture keeps only a typed raw
        // pointer to read the ad log with.
        sdk = static_cast<sdk::SdkSystem*>(engine.AddSystem(std::make_unique<sdk::SdkSystem>()));
        ResetRunStatics();
        Input::Reset();
    }
    // Resets on the way out as well, so tests that use another fixture in the same process do not
    // inherit the run.
    ~LevelFixture() override { ResetRunStatics(); }

    // Loads the fixture scene with level `level` selected and runs the first frame
    // (Start). Returns the new controller.
    GamePlayDesign* Load(int level) {
        PlayerPrefs::SetInt("userSelectedLevel", level);
        // EXPECT_TRUE records a failure but does not stop, so after a failed load the frame still
        // runs and gp() is still returned.
        EXPECT_TRUE(engine.scenes().LoadNow(FixturePath("gameplay/level.json")));
        engine.StepFrames(1);
        return gp();
    }
    GamePlayDesign* gp() const { return GamePlayDesign::instance.get(); }

    // The same scene with the controller's fields changed by `edit` (a copy in a temporary
    // folder, which later reloads use too).
    GamePlayDesign* LoadVariant(int level, const std::function<void(Value&)>& edit) {
        // The scene is parsed, edited in memory and written to the temporary folder; the shared
        // fixture file stays as it is. `edit` runs once for each matching component and not at all
        // when none matches, in which case the scene loads with its fields unchanged.
        std::string text, error;
        EXPECT_TRUE(Resources::ReadFile(FixturePath("gameplay/level.json"), text, error)) << error;
        Value scene;
        EXPECT_TRUE(Value::Parse(text, scene, error)) << error;
        // The results of find are used directly, so each object needs a name and each component of
        // GamePlay a type.
        for (Value& o : scene["objects"].asArray())
            if (o.find("name")->asString() == "GamePlay")
                for (Value& c : o["components"].asArray())
                    if (c.find("type")->asString() == "GamePlayDesign") edit(c);
        std::string path = tmp.file("level.json");
        tmp.Write("level.json", scene.Dump(1));
        PlayerPrefs::SetInt("userSelectedLevel", level);
        EXPECT_TRUE(engine.scenes().LoadNow(path));
        engine.StepFrames(1);
        return gp();
    }

    // A missing object is recorded as a failure and null is returned, so a caller that
    // dereferences the result must be sure of the path.
    GameObject* Obj(const std::string& path) const {
        GameObject* go = GameObject::Find(path);
        if (!go) ADD_FAILURE() << "no object " << path;
        return go;
    }
    // Finds inactive objects too, by path from a root.
    GameObject* Any(const std::string& path) const {
        // Splits off the root's name: "Canvas/A/B" looks for a root called Canvas and then for
        // "A/B" below it. Without a slash, substr(0, npos) is the whole name and the root itself
        // is returned. A root that lacks the child does not end the search, as another root may
        // have the same name.
        auto slash = path.find('/');
        for (GameObject* go : engine_().scenes().Objects()) {
            if (!go->IsAlive() || go->transform()->parent()) continue;
            if (go->name() != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return go;
            if (Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
        ADD_FAILURE() << "no object " << path;
        return nullptr;
    }
    bool Active(const std::string& path) const {
        GameObject* go = Any(path);
        return go && go->activeInHierarchy();
    }
    std::string TextOf(const std::string& path) const {
        GameObject* go = Any(path);
        Text* t = go ? go->GetComponent<Text>() : nullptr;
        // The marker text makes a comparison fail with a readable message instead of dereferencing
        // null.
        return t ? t->text : "<no text>";
    }
    // Unlike Obj, this records no failure: null means that no tagged object was found or that it
    // has no controller.
    Motorcycle_Controller* Bike() const {
        GameObject* go = GameObject::FindWithTag("OurPlayer");
        return go ? go->GetComponent<Motorcycle_Controller>() : nullptr;
    }

    // The clip names on the voice source now, newest last.
    std::vector<std::string> Voices() const {
        std::vector<std::string> out;
        if (AudioSource* v = PlaySound::voicOvers.get())
            for (auto& shot : v->oneShots())
                if (shot.clip) out.push_back(shot.clip->name());
        return out;
    }

    // Requests made of the ad stand-ins.
    int Interstitials(int placement) const {
        int n = 0;
        // The type of each value is checked before it is read, so log entries of other calls, or
        // without a numeric placement, are passed over.
        for (const Value& e : sdk->adLog().entries())
            if (const Value* c = e.find("call"); c && c->isString() && c->asString() == "showInterstitial")
                if (const Value* p = e.find("placement");
                    p && p->isNumber() && int(p->asNumber()) == placement)
                    ++n;
        return n;
    }
    int Calls(const std::string& call) const {
        int n = 0;
        for (const Value& e : sdk->adLog().entries())
            if (const Value* c = e.find("call"); c && c->isString() && c->asString() == call) ++n;
        return n;
    }
    // x of each big banner made, oldest first.
    std::vector<int> BigBannerXs() const {
        std::vector<int> out;
        for (const Value& e : sdk->adLog().entries())
            if (const Value* c = e.find("call"); c && c->isString() && c->asString() == "createBannerView")
                out.push_back(int(e.find("x")->asNumber()));
        return out;
    }

    // Holds the key for exactly one frame and releases it for another, so a call moves the game on
    // by two frames and the same key can be pressed again at once.
    void PressKey(KeyCode k) {
        Input::InjectKey(k, true);
        engine.StepFrames(1);
        Input::InjectKey(k, false);
        engine.StepFrames(1);
    }

    sdk::SdkSystem* sdk = nullptr;
    TempDir tmp;

  private:
    // Lets the const look-ups reach the scene list through a non-const engine. The cast is valid
    // as long as the fixture object itself is not const.
    Engine& engine_() const { return const_cast<Engine&>(engine); }
};

}  // namespace sl::test
