// The level props: mines, the exact-tag triggers, rotators, the random idle, the flip-book
// unlock, the helicopter, the cut-scene hand-over, the timed switches and the lighting look.
#include <set>

#include "gameplay/GameplayTestSupport.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Lighting.h"
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "props/AddRigidBody.h"
#include "props/AnimationTriggers.h"
#include "props/DisableCutSceneObject.h"
#include "props/EnableRandomChild.h"
#include "props/LigthingController.h"
#include "props/ProbEnabler.h"
#include "props/RandomAnimation.h"
#include "props/SpriteAnimation.h"
#include "props/helicopterTrigger.h"
#include "props/landmines.h"
#include "ride/CameraRigs.h"

namespace sl {
namespace {

using test::LevelFixture;

// A test either loads the props scene with LoadProps() or a whole level through the base fixture,
// when the level's outcome or camera matters. Any() finds switched-off objects too, which many
// checks here depend on.
struct PropsTest : LevelFixture {
    void LoadProps() { ASSERT_TRUE(engine.scenes().LoadNow(test::FixturePath("gameplay/props.json"))); }
    // Makes a new object for every call, so two calls stand for two different colliders. The
    // trigger scripts see the tag through the collider's object.
    Collider* Tagged(const std::string& tag) {
        GameObject* go = GameObject::Create("Toucher");
        go->set_tag(tag);
        return go->AddComponent<BoxCollider>();
    }
    template <typename T>
    void Enter(const std::string& path, const std::string& tag) {
        // Calls the handler directly, with no physics step or real overlap, so these tests cover
        // how a script answers to a tag and not whether the contact is detected.
        Any(path)->GetComponent<T>()->OnTriggerEnter(Tagged(tag));
    }
};

// The mine goes off for a tag that contains "Player", with case mattering, and may be touched by
// several of the bike's colliders at once. It must still cost a single failure.
TEST_F(PropsTest, MineSetOffByAnyTagContainingPlayer) {
    // A known starting amount for the check at the end: one failure takes 10 and leaves 90, two
    // would leave 80.
    PlayerPrefs::SetFloat("CurrentEnergy", 100);
    GamePlayDesign* g = Load(1);
    // The mine beside the level: copy the props' mine into the level scene.
    GameObject* sources = Any("AudioSources");
    GameObject* mine = GameObject::Create("Mine");
    mine->AddComponent<landmines>();
    // Created before the body, so it is the mine's first child and the body the second; the test
    // after this one leaves the second out.
    GameObject* blast = GameObject::Create("Blast", mine->transform());
    blast->SetActive(false);
    // Held in a Ref because it turns false when the object is destroyed; a raw pointer could not
    // be checked afterwards.
    Ref<GameObject> body = GameObject::Create("Body", mine->transform());

    // Neither tag may set it off: "Ground" has nothing in common with the word, and "player"
    // differs by its small p.
    mine->GetComponent<landmines>()->OnTriggerEnter(Tagged("Ground"));
    mine->GetComponent<landmines>()->OnTriggerEnter(Tagged("player"));
    EXPECT_FALSE(Motorcycle_Controller::crash) << "no \"Player\" in the tag";

    mine->GetComponent<landmines>()->OnTriggerEnter(Tagged("PlayerWheel"));
    mine->GetComponent<landmines>()->OnTriggerEnter(Tagged("Player"));  // the bike's second collider
    EXPECT_TRUE(Motorcycle_Controller::crash);
    EXPECT_TRUE(blast->activeSelf());
    // The explosion is the second child of AudioSources, so the order of those children matters.
    EXPECT_TRUE(sources->transform()->children()[1]->gameObject()->GetComponent<AudioSource>()->isPlaying());
    // Steps to 0.2 s and then 0.3 s, on either side of the 0.25 s after which the body goes.
    engine.StepSeconds(0.2);
    EXPECT_TRUE(body);
    engine.StepSeconds(0.1);
    EXPECT_FALSE(body) << "the body goes 0.25 s later";
    // The fail panel and the energy loss are checked well after the blast, so that a late second
    // failure would show as well.
    engine.StepSeconds(1);
    EXPECT_TRUE(Active("LevelFailPanel"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 90) << "one failure for both colliders";
    EXPECT_EQ(g->outcome(), GamePlayDesign::Outcome::Failed);
}

// A mine with a blast but no second child. The missing body must not stop the handler before it
// fails the level, and the outcome is already set when the call returns, without a step.
TEST_F(PropsTest, MineWithoutBodyStillFails) {
    GamePlayDesign* g = Load(1);
    GameObject* mine = GameObject::Create("BareMine");
    mine->AddComponent<landmines>();
    GameObject::Create("Blast", mine->transform())->SetActive(false);
    mine->GetComponent<landmines>()->OnTriggerEnter(Tagged("Player"));
    EXPECT_EQ(g->outcome(), GamePlayDesign::Outcome::Failed);
}

// Unlike the mine, these two want the tag to be exactly "Player", so "PlayerWheel", which sets a
// mine off, must do nothing here.
TEST_F(PropsTest, CollapseAndRampNeedTheExactTag) {
    LoadProps();
    Enter<AddRigidBody>("Collapse", "PlayerWheel");
    Enter<AnimationTriggers>("Ramp/RampTrigger", "PlayerWheel");
    EXPECT_FALSE(Any("Plank1")->GetComponent<Rigidbody>());
    EXPECT_FALSE(Any("Ramp")->GetComponent<Animation>()->IsPlaying("RampDownAnim"));

    Enter<AddRigidBody>("Collapse", "Player");
    Enter<AnimationTriggers>("Ramp/RampTrigger", "Player");
    EXPECT_TRUE(Any("Plank1")->GetComponent<Rigidbody>());
    EXPECT_TRUE(Any("Plank2")->GetComponent<Rigidbody>());
    EXPECT_TRUE(Any("Ramp")->GetComponent<Animation>()->IsPlaying("RampDownAnim"));
    // Taken before time moves on, since the Ref has to watch this very component go: still there
    // at 0.05 s, gone by 0.15 s.
    Ref<BoxCollider> box = Any("Collapse")->GetComponent<BoxCollider>();
    engine.StepSeconds(0.05);
    EXPECT_TRUE(box);
    engine.StepSeconds(0.1);
    EXPECT_FALSE(box) << "the trigger's box goes 0.1 s later";
}

// The rotators turn one degree a frame, whatever the frame time. Half a second is 15 steps at 30
// fps and so 15 degrees, but 30 steps and 30 degrees at 60 fps.
TEST_F(PropsTest, RotatorsTurnPerFrame) {
    LoadProps();
    struct Case {
        int fps;
    } cases[] = {{30}, {60}};
    for (const Case& c : cases) {
        // Back to zero for each frame rate; otherwise the second case would end at 15 + 30 = 45
        // degrees.
        Any("Spinner")->transform()->set_localRotation(Quaternion::identity());
        Any("Turntable")->transform()->set_localRotation(Quaternion::identity());
        for (int i = 0; i < c.fps / 2; ++i) engine.Step(1.0 / c.fps);  // half a second
        EXPECT_NEAR(Any("Spinner")->transform()->localEulerAngles().z, c.fps / 2.0f, 1e-3) << c.fps;
        EXPECT_NEAR(Any("Turntable")->transform()->localEulerAngles().y, c.fps / 2.0f, 1e-3) << c.fps;
    }
}

// The pick is made when the rider is switched on, so switching it off and on draws again. With
// even odds, 40 draws miss one of the two values about twice in a million million runs.
TEST_F(PropsTest, RandomIdleIsOneOrTwo) {
    LoadProps();
    GameObject* rider = Any("Rider");
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        rider->SetActive(true);
        int id = rider->GetComponent<RandomAnimation>()->value();
        EXPECT_EQ(rider->GetComponent<Animator>()->GetInteger("RandomId"), id);
        seen.insert(id);
        // Needed for the next round: switching on an object that is already on would not draw
        // again.
        rider->SetActive(false);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

// Follows the flip-book from its first frame to the unlock: the spark comes with the first pass,
// the alert with the second, and the card opens once the last frame, f9, has been shown.
TEST_F(PropsTest, FlipBookSparkAlertAndUnlock) {
    LoadProps();
    GameObject* book = Any("LevelCard/Flipbook");
    AudioSource* alert = Any("Sounds")->GetComponent<AudioSource>();
    auto* anim = book->GetComponent<SpriteAnimation>();
    book->SetActive(true);  // first pass at once: frame 0, and the spark (0 = 10 - 10)
    EXPECT_TRUE(Any("Spark")->activeSelf());
    EXPECT_FALSE(alert->isPlaying());
    EXPECT_EQ(book->GetComponent<Image>()->sprite.path, "f0.png");
    // 0.1 s is six frames at 60 fps: past the second pass at five, and short of the third at ten.
    engine.StepSeconds(0.1);  // the step is 0.07 s (five frames at 60 fps): the second pass, the alert
    EXPECT_TRUE(alert->isPlaying());
    EXPECT_EQ(book->GetComponent<Image>()->sprite.path, "f1.png");
    EXPECT_FALSE(Any("LevelCard")->GetComponent<Button>()->interactable);
    // Ten passes five frames apart put f9 at frame 45, so another 60 frames are ample for the book
    // to finish and the card to open.
    engine.StepSeconds(1);
    EXPECT_TRUE(Any("LevelCard")->GetComponent<Button>()->interactable);
    EXPECT_TRUE(Any("LevelCard")->GetComponent<Image>()->enabled());
    EXPECT_FALSE(Any("LevelCard/Lock")->activeSelf());
    EXPECT_FALSE(Any("LevelCard/LockShade")->activeSelf());
    EXPECT_TRUE(Any("LevelCard/C2")->activeSelf());
    EXPECT_EQ(book->GetComponent<Image>()->sprite.path, "f9.png");

    // Played once per object: enabling it again only idles.
    Any("LevelCard/Lock")->SetActive(true);
    // The lock was just put back by hand as a probe: a second play would take it away again, so
    // finding it still on later shows that the book did not replay.
    book->SetActive(false);
    book->SetActive(true);
    engine.StepSeconds(1);
    EXPECT_TRUE(Any("LevelCard/Lock")->activeSelf());
    EXPECT_EQ(book->GetComponent<Image>()->sprite.path, "f9.png");
    EXPECT_GT(anim->frameCounter(), 10);
}

// This trigger listens for "BikeBody", and the "Player" tag that works on other props must leave
// the helicopter off. Once started, the object, its animation and its sound are all on.
TEST_F(PropsTest, HelicopterStartsForTheRidersBody) {
    LoadProps();
    Enter<helicopterTrigger>("HeliTrigger", "Player");
    EXPECT_FALSE(Any("Heli")->activeSelf());
    Enter<helicopterTrigger>("HeliTrigger", "BikeBody");
    EXPECT_TRUE(Any("Heli")->activeSelf());
    EXPECT_TRUE(Any("Heli")->GetComponent<Animation>()->enabled());
    EXPECT_TRUE(Any("Heli")->GetComponent<AudioSource>()->enabled());
}

TEST_F(PropsTest, CutSceneHandsOverToTheBikeCamera) {
    // The lambda changes the level's data before it loads, so the level begins with the cut scene
    // flagged as playing and holds back its countdown.
    GamePlayDesign* g = LoadVariant(1, [](Value& c) { c["isPlayingCutScene"] = true; });
    SmoothFollow* follow = Any("Main Camera")->GetComponent<SmoothFollow>();
    // Off, as the follow camera would be while the cut scene has the view, so that the hand-over
    // can be seen to switch it on.
    follow->set_enabled(false);
    GameObject* cut = GameObject::Create("CutScene");
    auto* anim = cut->AddComponent<Animation>();
    auto* handOver = cut->AddComponent<DisableCutSceneObject>();
    handOver->cameraSmoothFollow = follow;
    handOver->bikeCameraDistance = 7;
    handOver->bikeCameraHeight = 2.5f;
    // A full second with no countdown shows that the level is really waiting for the hand-over and
    // is not just slow to start.
    engine.StepSeconds(1);
    EXPECT_FALSE(Active("Countdown"));

    handOver->DisableObject();
    EXPECT_TRUE(follow->enabled());
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(g->isPlayingCutScene) << "the level starts a moment later";
    engine.StepFrames(2);
    EXPECT_FALSE(g->isPlayingCutScene);
    EXPECT_TRUE(Active("Helicopters/Heli1"));
    // Brackets the moment the camera takes its new settings: not yet after two frames and 0.9 s,
    // done 0.2 s later, so roughly a second after the hand-over.
    engine.StepSeconds(0.9);
    EXPECT_NE(follow->distance, 7);
    engine.StepSeconds(0.2);
    EXPECT_EQ(follow->distance, 7);
    EXPECT_EQ(follow->height, 2.5f);
    // This test never gives the hand-over these two damping values; it sets only the distance and
    // the height.
    EXPECT_EQ(follow->heightDamping, 3);
    EXPECT_EQ(follow->rotationDamping, 2);
    EXPECT_EQ(TextOf("Countdown"), "3") << "the countdown follows the intro";
}

// All the switches are started in the same frame, so one clock serves for every one of them.
TEST_F(PropsTest, TimedSwitches) {
    LoadProps();
    Any("Timed/Dialog")->SetActive(true);
    Any("Timed/StayingDialog")->SetActive(true);
    Any("Timed/Dirt")->SetActive(true);
    Any("Timed/PropTrigger")->GetComponent<ProbEnabler>()->EnableProb();
    Any("Riders")->GetComponent<EnableRandomChild>()->EnableRandomRider();
    GameObject* rider = Any("RiderB");
    EXPECT_TRUE(rider->activeSelf());
    // The rider leaves its parent, so its place and heading are checked in world terms.
    EXPECT_EQ(rider->transform()->parent(), nullptr);
    EXPECT_EQ(rider->transform()->position(), (Vector3{7, 2, 0}));
    EXPECT_NEAR(rider->transform()->eulerAngles().y, 90, 1e-3);

    // Times count from the start, in pairs around a change: the dirt goes and the new prop appears
    // between 0.45 and 0.65 s, the dialog closes between 4.9 and 5.1 s.
    struct Step {
        double at;
        bool dirt, appearing, dialog;
    } steps[] = {{0.45, true, false, true},
                 {0.65, false, true, true},
                 {4.9, false, true, true},
                 {5.1, false, true, false}};
    double now = 0;
    for (const Step& s : steps) {
        // Steps just the difference from the last row, 0.45, 0.2, 4.25 and 0.2 s, since the table
        // holds absolute times. The rows must stay in rising order.
        engine.StepSeconds(s.at - now);
        now = s.at;
        EXPECT_EQ(Any("Timed/Dirt")->activeSelf(), s.dirt) << s.at;
        EXPECT_EQ(Any("Timed/Appearing")->activeSelf(), s.appearing) << s.at;
        EXPECT_EQ(Any("Timed/Dialog")->activeSelf(), s.dialog) << s.at;
    }
    EXPECT_TRUE(Any("Timed/StayingDialog")->activeSelf()) << "no delay: it stays";
}

// The look depends on the level number: clay up to 11, sea from 12. The testing flag gives the sea
// look on any level tried, here level 2.
TEST_F(PropsTest, LightingLookByLevel) {
    GamePlayDesign* g = Load(1);
    auto clay = std::make_shared<Material>();
    auto sea = std::make_shared<Material>();
    struct Case {
        int level;
        bool testing;
        bool seaLook;
    } cases[] = {
        {1, false, false}, {11, false, false}, {12, false, true}, {30, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        g->selectedLevel = c.level;
        GameObject* go = GameObject::Create("Lighting");
        // Switched off before the controller is added, so that the controller does not pick a look
        // until its flag and skies are set and the object is switched on below.
        go->SetActive(false);
        auto* look = go->AddComponent<LigthingController>();
        look->testing = c.testing;
        look->skyForClay = clay;
        look->skyForSea = sea;
        go->SetActive(true);
        // Compares the shared pointers, so it matters that the two materials are separate objects,
        // though both are left at their defaults.
        EXPECT_EQ(RenderSettings::skybox, c.seaLook ? sea : clay) << c.level;
        EXPECT_EQ(RenderSettings::fogColor, c.seaLook ? look->seaColor : look->clayColor) << c.level;
    }
    // The render settings are static, so the sky and fog set here would otherwise carry over into
    // later tests.
    RenderSettings::Reset();
}

}  // namespace
}  // namespace sl
