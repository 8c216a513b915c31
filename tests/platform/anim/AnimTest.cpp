/*
 * Plays clips and an animator's states from a fixture scene in frames of 0.1 s, and compares
 * transforms, colours and event notes with values worked out by hand. A receiver component
 * collects the events, and the tests empty it between checks. Frame counts stand for clip time, so
 * a change to the frame time or to the fixture's keys shifts the expected numbers. The last two
 * tests cover loops that rest when there is no input, and scene files refused for a bad clip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/anim/AnimSystem.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Settle.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Graphic.h"

namespace sl {
namespace {

// Keeps what animation events told it, with the time they arrived.
class AnimTestReceiver : public Component {
  public:
    std::vector<std::string> notes;
    void Note(std::string s) { notes.push_back(s); }
    // Clip events name their method as a string, so Note has to be described under that name to be
    // reachable.
    static void Describe(TypeBuilder<AnimTestReceiver>& t) { t.method("Note", &AnimTestReceiver::Note); }
};

struct AnimTest : ::testing::Test {
    AnimTest() : engine(Options()) {
        Log::SetEcho(false);
        Log::Clear();
        // The receiver has to be registered before the load, because objects in the scene file
        // carry it by its type name.
        Registry::Register<AnimTestReceiver>("AnimTestReceiver");
        engine.AddSystem(std::make_unique<AnimSystem>());
        std::string err;
        EXPECT_TRUE(engine.scenes().LoadNow(test::FixturePath("anim/clips.json"), &err)) << err;
    }
    // The echo setting is shared by the whole process, so it goes back on for the tests that
    // follow.
    ~AnimTest() override { Log::SetEcho(true); }
    static EngineOptions Options() {
        EngineOptions o;
        o.frameTime = 0.1;  // round frame times keep the sampled values exact
        return o;
    }
    GameObject* Go(const std::string& p) { return GameObject::Find(p); }
    // Takes the notes and leaves the list empty, so a check sees just the events since the last
    // call for that object. A call with its result unused serves to discard old notes.
    std::vector<std::string> Notes(const std::string& p) {
        return std::exchange(Go(p)->GetComponent<AnimTestReceiver>()->notes, {});
    }
    Engine engine;
};

TEST_F(AnimTest, SamplingOfAClipAndItsChild) {
    auto* label = Go("Canvas/Label");
    auto* anim = label->GetComponent<Animation>();
    EXPECT_FALSE(anim->isPlaying()) << "playAutomatically is off";
    ASSERT_TRUE(anim->Play("pop"));
    EXPECT_TRUE(anim->IsPlaying("pop"));
    // Frames are counted from Play, so frame 5 is t = 0.5 s. Scale climbs from 1 to 2 at 0.4 s and
    // falls back to 1 at 0.8 s, which gives 1.75 there; y has u = 0.5 / 0.8 = 0.625 and 80 *
    // 0.390625 * 1.75 = 54.6875. Frame 9 lies past the end and shows the last keys held.
    struct Sample {
        int frame;
        float scale, alpha, y;
        bool star;
    };
    // Position y eases in and out (smooth keys: 80 u^2 (3 - 2u) at u = t / 0.8). The samples
    // keep clear of key times: frame times summed in floats land a hair either side.
    const Sample samples[] = {
        {1, 1.25f, 0.25f, 3.4375f, false},
        {2, 1.5f, 0.5f, 12.5f, false},
        {5, 1.75f, 1.0f, 54.6875f, true},
        {9, 1.0f, 1.0f, 80, true},
    };
    int frame = 0;
    for (auto& s : samples) {
        // The table holds frame numbers, not steps, so the engine moves on by the difference: 1,
        // 1, 3 and 4 frames.
        engine.StepFrames(s.frame - frame);
        frame = s.frame;
        EXPECT_NEAR(label->transform()->localScale().x, s.scale, 1e-3) << "frame " << s.frame;
        EXPECT_NEAR(label->transform()->localScale().z, 1, 1e-6) << "z is keyed at 1";
        EXPECT_NEAR(label->GetComponent<Image>()->color.a, s.alpha, 1e-3) << "frame " << s.frame;
        EXPECT_NEAR(label->transform()->localPosition().y, s.y, 1e-2) << "frame " << s.frame;
        EXPECT_EQ(Go("Canvas/Label")->transform()->Find("Star")->gameObject()->activeSelf(), s.star)
            << s.frame;
    }
    EXPECT_FALSE(anim->isPlaying()) << "a clip played once stops at its end";
    EXPECT_EQ(label->GetComponent<Image>()->color.r, 1.0f) << "only alpha is animated";
}

TEST_F(AnimTest, EventsFireOnceEach) {
    auto* anim = Go("Canvas/Label")->GetComponent<Animation>();
    anim->Play("pop");
    engine.Step();
    EXPECT_EQ(Notes("Canvas/Label"), std::vector<std::string>{"start"})
        << "an event at 0 fires in the first step";
    engine.StepFrames(4);
    EXPECT_EQ(Notes("Canvas/Label"), std::vector<std::string>{"peak"});
    engine.StepFrames(10);
    EXPECT_EQ(Notes("Canvas/Label"), std::vector<std::string>{"end"})
        << "the end event fires once, then it stops";

    // Playing it again while it plays does not rewind, nor repeat the start.
    anim->Play("pop");
    engine.StepFrames(2);
    anim->Play("pop");
    // 2 + 3 frames make 0.5 s of unbroken play, past the peak. A rewind by the second Play would
    // have noted "start" twice.
    engine.StepFrames(3);
    EXPECT_EQ(Notes("Canvas/Label"), (std::vector<std::string>{"start", "peak"}));
    anim->Stop();
    engine.StepFrames(10);
    EXPECT_EQ(Notes("Canvas/Label"), std::vector<std::string>{}) << "stopped: no more events";

    // A looping clip fires its event once per turn; a paused game fires none.
    Notes("Canvas/Spinner");
    engine.StepFrames(20);  // two turns
    EXPECT_EQ(Notes("Canvas/Spinner"), (std::vector<std::string>{"half", "half"}));
    Time::timeScale = 0;
    engine.StepFrames(20);
    EXPECT_EQ(Notes("Canvas/Spinner"), std::vector<std::string>{});
    Time::timeScale = 1;
    // The spin runs from 0 to -360 degrees: 0.2 s in it is at -72 (288).
    Go("Canvas/Spinner")->GetComponent<Animation>()->state("spin")->time = 0;
    engine.StepFrames(2);
    EXPECT_NEAR(Go("Canvas/Spinner")->transform()->localEulerAngles().z, 360 - 72, 1e-2);
}

TEST_F(AnimTest, CrossFadeBlendsAndStopsTheOldClip) {
    auto* label = Go("Canvas/Label");
    auto* anim = label->GetComponent<Animation>();
    anim->Play("pop");
    engine.StepFrames(4);  // scale 2 at the peak
    anim->CrossFade("shrink", 0.4f);
    // One 0.1 s frame is a quarter of the 0.4 s fade, hence the weights: 1.75 * 0.75 + 0 * 0.25 =
    // 1.3125.
    engine.Step();
    // pop at 0.5 s (1.75) weighs 0.75, shrink (0) 0.25.
    EXPECT_NEAR(label->transform()->localScale().x, 1.75f * 0.75f, 1e-3);
    EXPECT_TRUE(anim->IsPlaying("pop"));
    // With three more frames the fade has had its full 0.4 s, so shrink alone sets the scale and
    // pop counts as stopped.
    engine.StepFrames(3);
    EXPECT_NEAR(label->transform()->localScale().x, 0, 1e-5);
    EXPECT_FALSE(anim->IsPlaying("pop")) << "faded out";
    EXPECT_TRUE(anim->IsPlaying("shrink"));

    // Deactivating stops and rewinds; a playAutomatically clip starts again on enable.
    GameObject* spinner = Go("Canvas/Spinner");
    auto* spin = spinner->GetComponent<Animation>();
    EXPECT_TRUE(spin->IsPlaying("spin"));
    // The spin has run for eight frames by now, so the time of 0 checked below can come only from
    // a rewind.
    spinner->SetActive(false);
    EXPECT_FALSE(spin->isPlaying());
    spinner->SetActive(true);
    EXPECT_TRUE(spin->IsPlaying("spin"));
    EXPECT_EQ(spin->state("spin")->time, 0.0f);
}

TEST_F(AnimTest, AnimatorParametersChooseStates) {
    auto* anim = Go("Canvas/Garage")->GetComponent<Animator>();
    auto x = [&] { return Go("Canvas/Garage")->transform()->localPosition().x; };
    engine.Step();
    EXPECT_EQ(anim->currentState(), "Idle");
    // The rows run in order and each starts from the state the row before it left. Left and Right
    // are both entered from Idle, which is why the parameter goes back to 0 between them.
    struct Step {
        std::function<void()> act;
        const char* state;
        float x;
    };
    const Step steps[] = {
        {[&] { anim->SetInteger("RandomId", 1); }, "Left", -100},
        {[&] { anim->SetInteger("RandomId", 0); }, "Idle", 0},
        {[&] { anim->SetInteger("RandomId", 2); }, "Right", 100},
        {[&] { anim->SetInteger("RandomId", 0); }, "Idle", 0},
        {[&] { anim->SetBool("Button", false); }, "Off", 0},
        {[&] { anim->SetBool("Button", true); }, "Idle", 0},
    };
    for (auto& s : steps) {
        s.act();
        engine.Step();
        EXPECT_EQ(anim->currentState(), s.state);
        // Checked in the same frame as the state: the new state's position applies in full at
        // once, with no blend from the old one.
        EXPECT_NEAR(x(), s.x, 1e-5) << s.state;
    }
    EXPECT_EQ(anim->GetInteger("RandomId"), 0);
    EXPECT_TRUE(anim->GetBool("Button"));

    // A trigger is used up by the transition it fires; the clip's end leads back.
    anim->SetTrigger("Jump");
    engine.Step();
    EXPECT_EQ(anim->currentState(), "Bounce");
    // GetBool reads a trigger as well, and gives false once a transition has used it.
    EXPECT_FALSE(anim->GetBool("Jump")) << "consumed";
    engine.StepFrames(4);
    EXPECT_EQ(anim->currentState(), "Bounce") << "waits for the clip to end";
    // The clip ends somewhere in these two frames, five or six after the state was entered; the
    // exact frame is left open.
    engine.StepFrames(2);
    EXPECT_EQ(anim->currentState(), "Idle");

    // Wrong names and types are reported and change nothing.
    anim->SetInteger("Nope", 3);
    // RandomId holds 0 here, so a true that slipped through to the int parameter would show up
    // below as a changed value.
    anim->SetBool("RandomId", true);
    EXPECT_TRUE(Log::Contains("no parameter \"Nope\""));
    EXPECT_TRUE(Log::Contains("SetBool on the int parameter \"RandomId\""));
    EXPECT_EQ(anim->GetInteger("RandomId"), 0);
}

TEST_F(AnimTest, LoopingDecorationRestsAfterSecondsWithoutInputWhileOneShotClipsFinish) {
    Transform* spinner = Go("Canvas/Spinner")->transform();
    auto angle = [&] { return spinner->localRotation().eulerAngles().z; };
    engine.StepFrames(30);
    float before = angle();
    // A turn takes one second, so three frames are 0.3 of a turn, or 108 degrees. A whole number
    // of turns would bring the same angle back and prove nothing.
    engine.StepFrames(3);
    EXPECT_NE(angle(), before) << "no scene asked to settle: the loop turns on";

    Settle::After(1.0);
    engine.StepFrames(11);  // over a second without input
    ASSERT_TRUE(Settle::settled());
    float rest = angle();
    engine.StepFrames(20);
    EXPECT_EQ(angle(), rest) << "settled, the loop holds still";
    auto* pop = Go("Canvas/Label")->GetComponent<Animation>();
    ASSERT_TRUE(pop->Play("pop"));
    // Nine frames are 0.9 s, past the clip's 0.8 s, and all of them run while the scene is
    // settled.
    engine.StepFrames(9);
    EXPECT_FALSE(pop->isPlaying()) << "a clip played once still runs to its end";
    EXPECT_NEAR(Go("Canvas/Label")->transform()->localPosition().y, 80, 1e-2);

    // The input system joins here, for the part of the test that sends a key.
    engine.AddSystem(std::make_unique<InputSystem>());
    Input::InjectKey(KeyCode::Space, true);
    engine.StepFrames(2);
    EXPECT_FALSE(Settle::settled());
    EXPECT_NE(angle(), rest) << "input sets it going again";
    Input::InjectKey(KeyCode::Space, false);
    // Letting go of the key is input too, so the one second wait is given 1.2 s to run out after
    // it.
    engine.StepFrames(12);
    EXPECT_TRUE(Settle::settled()) << "and it settles again";

    std::string err;
    // Loading the same file again still counts as a new scene and drops the request to settle. The
    // load replaces the objects, so spinner, angle and pop must not be used after it.
    ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("anim/clips.json"), &err)) << err;
    EXPECT_FALSE(Settle::enabled()) << "another scene asks for its own";
}

TEST_F(AnimTest, BadClipsAreRefusedWithTheirPlace) {
    test::TempDir dir;
    // Pairs of a clip's JSON and a piece of the error it must cause. The second case, for example,
    // gives scale one value where it needs three.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "a", "curves": [{"property": "wobble", "keys": [[0, 1]]}]})",
         "unknown property \"wobble\""},
        {R"({"name": "a", "curves": [{"property": "scale", "keys": [[0, 1]]}]})",
         "expected [time, 3 value(s)]"},
        {R"({"name": "a", "curves": [{"property": "alpha", "keys": [[1, 1], [0, 0]]}]})",
         "times must not go backwards"},
        {R"({"curves": []})", "a clip needs a \"name\""},
        {R"({"name": "a", "events": [{"method": "X"}]})", "needs \"time\""},
    };
    int n = 0;
    for (auto& [clip, error] : cases) {
        std::string file = "bad" + std::to_string(n++) + ".json";
        // Wraps the clip in the smallest scene that holds it, one object "A" with an Animation, so
        // the clip is the one thing that can be wrong.
        dir.Write(file, std::string(
                            R"({"objects": [{"name": "A", "components": [{"type": "Animation", "clips": [)") +
                            clip + "]}]}]}");
        std::string err;
        // A single bad clip fails the whole load; the message must give the cause and also the
        // object, component and field it was found in.
        EXPECT_FALSE(engine.scenes().LoadNow(dir.file(file), &err));
        EXPECT_NE(err.find(error), std::string::npos) << err;
        EXPECT_NE(err.find("A: Animation.clips"), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace sl
