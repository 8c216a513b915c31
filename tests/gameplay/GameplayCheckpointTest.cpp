// Checkpoints on the fixture scene: passing one, the respawn and what it rebinds, the
// continue window's label and spinner, the progress strip and DeadTime.
#include "gameplay/CheckPointMap.h"
#include "gameplay/DeadTime.h"
#include "gameplay/GameplayTestSupport.h"
#include "gameplay/RetryToCountinue.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Graphic.h"
#include "ride/CameraRigs.h"

namespace sl {
namespace {

using test::LevelFixture;

// Builds checkpoints by hand in the loaded level and calls their trigger directly, so no physics
// contact is needed. Passing one stores it and the score in Checkpoint's statics; Reset then makes
// a bike there, and the level controller and progress strip pick it up by the next frame. The
// later tests open the retry panel, whose window counts down to a failure, and step the engine to
// set moments to read labels, fill, energy and outcome. Energy shows whether an attempt was
// charged: each charge takes 10.
struct GameplayCheckpointTest : LevelFixture {
    // A checkpoint object at `at`, its coloured part and its sound.
    Checkpoint* MakeCheckpoint(Vector3 at) {
        GameObject* go = GameObject::Create("Checkpoint");
        go->transform()->set_position(at);
        auto* sound = go->AddComponent<AudioSource>();
        sound->playOnAwake = false;
        sound->clip = AudioClip::Load("sounds/checkpoint_chime.ogg");
        GameObject* flag = GameObject::Create("Flag", go->transform());
        auto* cp = go->AddComponent<Checkpoint>();
        // The colour change goes to the child's renderer, while the sound and the trigger handler
        // sit on the parent.
        cp->objectToChangeColor = flag->AddComponent<MeshRenderer>();
        cp->motorcyclePrefab = "prefabs/bike.json";
        return cp;
    }
    // Gives a collider on an object of its own, ready to hand to OnTriggerEnter as whatever
    // touched the checkpoint.
    Collider* Tagged(const std::string& tag) {
        GameObject* go = GameObject::Create("Toucher");
        go->set_tag(tag);
        return go->AddComponent<BoxCollider>();
    }
};

TEST_F(GameplayCheckpointTest, PassingRecordsTheScoreOnce) {
    Load(1);
    Checkpoint* cp = MakeCheckpoint({80, 3, 2});
    engine.StepFrames(1);  // Start: its sound and the template
    EXPECT_EQ(Checkpoint::moto, "prefabs/bike.json");

    Motorcycle_Controller::score = 250;
    cp->OnTriggerEnter(Tagged("PlayerBody"));  // the tag must match exactly
    EXPECT_FALSE(Checkpoint::lastPoint);
    cp->OnTriggerEnter(Tagged("Player"));
    EXPECT_EQ(Checkpoint::lastPoint.get(), cp);
    EXPECT_EQ(Checkpoint::scoreAtLastPoint, 250);
    EXPECT_EQ(cp->objectToChangeColor->material()->color, (Color{0, 1, 0, 1}));
    EXPECT_TRUE(cp->audioSource->isPlaying());

    // The score is changed first, so a second recording would show up as 900.
    Motorcycle_Controller::score = 900;
    cp->OnTriggerEnter(Tagged("Player"));
    EXPECT_EQ(Checkpoint::scoreAtLastPoint, 250) << "passing it again does nothing";
}

TEST_F(GameplayCheckpointTest, RespawnRestoresTheScoreAndRebindsTheBike) {
    GamePlayDesign* g = Load(1);
    auto* strip = GameObject::Create("Strip")->AddComponent<CheckPointMap>();
    strip->MPlayer = GameObject::Create("BikeMarker")->transform();
    strip->MFlagTransform = GameObject::Create("FlagMarker")->transform();
    Checkpoint* cp = MakeCheckpoint({80, 3, 2});
    engine.StepFrames(1);
    // The test sets only the two markers; the strip has found the bike's frame by itself.
    EXPECT_EQ(strip->Player.get(), Any("Bike0/Frame0")->transform());

    Motorcycle_Controller::score = 400;
    cp->OnTriggerEnter(Tagged("Player"));
    Motorcycle_Controller::score = 1150;  // scored after the checkpoint, then crashed

    // The checkpoint's prefab path is relative, so the content folder has to be in place before
    // Reset makes the bike from it.
    engine.SetContentDir(test::FixturePath("gameplay/content"));
    GameObject* wreck = Any("Bike0");
    GameObject* bike = Checkpoint::Reset();
    ASSERT_TRUE(bike);
    Object::Destroy(wreck);  // as the bike controller does right after
    // Points scored since the checkpoint are lost: 1150 goes back to the 400 stored there.
    EXPECT_EQ(Motorcycle_Controller::score, 400);
    EXPECT_EQ(bike->transform()->position(), (Vector3{80, 3, 2}));
    EXPECT_EQ(bike->transform()->rotation(), Quaternion::identity());

    // The references are checked after a frame has run, with the wreck already destroyed. The new
    // bike's part is called "Frame", not "Frame0", so the strip has to find it afresh.
    engine.StepFrames(1);
    EXPECT_EQ(g->_playerBike.get(), bike);
    EXPECT_EQ(g->Player.get(), bike);
    EXPECT_EQ(strip->Player.get(), bike->transform()->Find("Frame"));
    EXPECT_FLOAT_EQ(strip->MPlayer->position().x, 80) << "the strip follows the new bike";
    g->AccButton(true);
    EXPECT_TRUE(bike->GetComponent<Motorcycle_Controller>()->isAccBtn) << "the buttons steer the new bike";
}

TEST_F(GameplayCheckpointTest, ARespawnAfterAFailureStartsANewRun) {
    PlayerPrefs::SetFloat("CurrentEnergy", 100);
    GamePlayDesign* g = Load(1);
    // -1 is the value StartTimer takes once the countdown is over, so the failures below happen in
    // a running attempt.
    g->StartTimer = -1;
    // From the retry panel: giving up its continue is the attempt's failure, charged once.
    g->TryAgainPanel(0);
    engine.StepFrames(2);
    ASSERT_TRUE(Active("LevelRetryPanel"));
    g->StartRunFromCheckpoint();
    EXPECT_EQ(g->outcome(), GamePlayDesign::Outcome::None);
    EXPECT_FALSE(Active("LevelRetryPanel"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 90);
    // The window lasts 5.4 s, so a countdown still alive would have run out and opened the fail
    // panel by now.
    engine.StepSeconds(8);  // past the retry window
    EXPECT_FALSE(Active("LevelFailPanel")) << "its countdown went with it";
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 90);

    // From the fail panel: what was due is cancelled; the new run can fail again.
    g->LevelFail(1);
    engine.StepSeconds(1.2);
    ASSERT_TRUE(Active("LevelFailPanel"));
    // Cleared here so that the count below covers only ads sent after the respawn.
    sdk->adLog().Clear();
    g->StartRunFromCheckpoint();
    engine.StepSeconds(2);
    EXPECT_FALSE(Active("LevelFailPanel"));
    EXPECT_EQ(Interstitials(2), 0) << "the failure's interstitial is cancelled";
    EXPECT_TRUE(g->mainCamera->GetComponent<SmoothFollow>()->enabled()) << "the camera follows again";
    g->LevelFail(1);
    // The earlier fail took 90 to 80. This one takes 80 to 70, which shows that the respawn made
    // the attempt chargeable again.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 70);

    // After a finish a respawn changes nothing.
    GamePlayDesign* done = Load(1);
    done->LevelComplete();
    done->StartRunFromCheckpoint();
    EXPECT_EQ(done->outcome(), GamePlayDesign::Outcome::Completed);
}

TEST_F(GameplayCheckpointTest, LastPointIsGoneWithItsScene) {
    Load(1);
    Checkpoint* cp = MakeCheckpoint({80, 3, 2});
    engine.StepFrames(1);
    cp->OnTriggerEnter(Tagged("Player"));
    ASSERT_TRUE(Checkpoint::lastPoint);
    // Loading again destroys the checkpoint's object, and the static reference to it then reads as
    // empty. With no checkpoint stored, Reset returns null instead of a bike.
    Load(1);
    EXPECT_FALSE(Checkpoint::lastPoint);
    EXPECT_EQ(Checkpoint::Reset(), nullptr);
}

TEST_F(GameplayCheckpointTest, ContinueWindowLabelAndSpinner) {
    GamePlayDesign* g = Load(1);
    g->TryAgainPanel(0);
    engine.StepFrames(1);
    ASSERT_TRUE(Active("LevelRetryPanel"));
    auto* window = Any("LevelRetryPanel")->GetComponent<RetryToCountinue>();
    Image* spinner = Any("LevelRetryPanel/Spinner")->GetComponent<Image>();
    EXPECT_EQ(TextOf("LevelRetryPanel/Price"), "500");

    // 5.4 s from the scene: rounded halves away from zero, the spinner still until 4.1 s.
    struct Step {
        // The label is 5.4 minus this time, rounded: 0.8 leaves 4.6 and shows 5, 1.0 leaves 4.4
        // and shows 4, and 4.85 leaves 0.55 and still shows 1.
        double at;  // seconds since the panel opened
        const char* label;
    } steps[] = {{0.1, "5"}, {0.8, "5"}, {1.0, "4"}, {2.4, "3"}, {4.4, "1"}, {4.85, "1"}};
    // One frame has already run since the panel opened, so the first step is shortened by it.
    double now = 1.0 / 60;
    for (const Step& s : steps) {
        engine.StepSeconds(s.at - now);
        now = s.at;
        EXPECT_EQ(TextOf("LevelRetryPanel/Seconds"), s.label) << "at " << s.at;
        // The spinner starts to drain at 4.1 s left, which is 1.3 s after opening; only the rows
        // before that must find it full.
        if (s.at < 1.2) {
            EXPECT_FLOAT_EQ(spinner->fillAmount(), 1) << "at " << s.at;
        }
    }
    EXPECT_FLOAT_EQ(spinner->fillAmount(), 0) << "empty at about 1.5 s left";
    // This leaves 0.45 s, which rounds to 0. The window closes at that point, before a 0 is
    // written to the label.
    engine.StepSeconds(0.1);
    EXPECT_FALSE(Active("LevelRetryPanel"));
    EXPECT_TRUE(window->stopTimer);
    EXPECT_EQ(TextOf("LevelRetryPanel/Seconds"), "1") << "it closes showing 1";
    EXPECT_EQ(g->outcome(), GamePlayDesign::Outcome::Failed);
}

TEST_F(GameplayCheckpointTest, SpinnerOfAShortWindowDrainsAtOnce) {
    Load(1);
    auto* window = Any("LevelRetryPanel")->GetComponent<RetryToCountinue>();
    // 4 s is already below the 4.1 s at which draining starts, so the very first frame must move
    // the spinner.
    window->StartTimer = 4;
    Any("LevelRetryPanel")->SetActive(true);
    engine.StepFrames(1);
    Image* spinner = Any("LevelRetryPanel/Spinner")->GetComponent<Image>();
    EXPECT_LT(spinner->fillAmount(), 1);
    // The part drained is the frame's time over the time left after it: 0.01667 / 3.98333 =
    // 0.0042, so the fill is about 0.9958.
    EXPECT_NEAR(spinner->fillAmount(), 1 - (1.0f / 60) / (4 - 1.0f / 60), 1e-4);
    window->DisableDelaySpiner();
    EXPECT_FALSE(Active("LevelRetryPanel/Seconds"));
    EXPECT_FALSE(Active("LevelRetryPanel/Spinner"));
    EXPECT_TRUE(Active("LevelRetryPanel/Tap"));
}

TEST_F(GameplayCheckpointTest, WindowRanOutClosesAtOnceWhenOpenedAgain) {
    PlayerPrefs::SetFloat("CurrentEnergy", 100);
    Load(1);
    auto* window = Any("LevelRetryPanel")->GetComponent<RetryToCountinue>();
    // 0.4 s rounds to 0 at once, so the first frame closes the window and counts the failure,
    // taking energy from 100 to 90.
    window->StartTimer = 0.4f;
    Any("LevelRetryPanel")->SetActive(true);
    engine.StepFrames(1);
    EXPECT_FALSE(Active("LevelRetryPanel"));
    // The timer is not set again, so the window opens already run out and closes within a frame.
    Any("LevelRetryPanel")->SetActive(true);
    engine.StepFrames(1);
    EXPECT_FALSE(Active("LevelRetryPanel"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CurrentEnergy"), 90)
        << "the second failure of the run costs nothing";
}

TEST_F(GameplayCheckpointTest, StripAndDeadTime) {
    Load(1);
    auto* strip = GameObject::Create("Strip")->AddComponent<CheckPointMap>();
    GameObject* marker = GameObject::Create("BikeMarker");
    marker->transform()->set_position({0, -300, 4});
    GameObject* flag = GameObject::Create("FlagMarker");
    flag->transform()->set_position({0, -300, 4});
    strip->MPlayer = marker->transform();
    strip->MFlagTransform = flag->transform();
    engine.StepFrames(1);
    EXPECT_EQ(flag->transform()->position(), (Vector3{300, -300, 4})) << "level 1's finish";
    // Only x is taken from the bike; the marker keeps its own height and depth, -300 and 4. The
    // flag is placed the same way, at the finish's x.
    EXPECT_EQ(marker->transform()->position(), (Vector3{5, -300, 4}));
    Any("Bike0")->transform()->set_position({42, 9, 1});
    engine.StepFrames(1);
    EXPECT_EQ(marker->transform()->position(), (Vector3{42, -300, 4}));

    GameObject* puff = GameObject::Create("Puff");
    // Kept inactive while the component is added, so that deadTime is set before the object comes
    // alive and its half second starts.
    puff->SetActive(false);
    puff->AddComponent<DeadTime>()->deadTime = 0.5f;
    puff->SetActive(true);
    // A Ref turns false once its object is destroyed, so it can be tested after the puff is gone:
    // still there at 0.45 s, gone by 0.55 s.
    Ref<GameObject> ref = puff;
    engine.StepSeconds(0.45);
    EXPECT_TRUE(ref);
    engine.StepSeconds(0.1);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace sl
