// The rider's body trigger: each tag in its order, the finish with its reward, unlock and
// result labels, the crash and what blocks it, water, course checkpoints and pickups.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "RideTestSupport.h"
#include "audio/PlaySound.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/device/Handheld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/sdk/AdMediation.h"
#include "state/GameConstants.h"

namespace sl {
namespace {

using test::RideFixture;
using test::RideTestGameplay;
using test::RideTestLetterTyping;
using test::RideTestProbEnabler;

// Every test starts with one bike on flat ground from x -50 to 200. The tests hand colliders
// straight to the trigger's handler instead of riding into them, so the order of contacts is exact
// and most results can be checked without a step.
struct RideBodyTrigger : RideFixture {
    void SetUp() override {
        LoadRig();
        AddGround({{-50, 0}, {200, 0}});
        mc = SpawnBike();
        // The tests read what the trigger sets up at its start, such as hitSC, without stepping
        // again, so that setup has to be done by the end of this frame.
        engine.StepFrames(1);
        trigger = mc->GetComponentInChildren<BodyTrigger>();
        // A fatal failure in SetUp keeps gtest from running the test body, which uses trigger
        // unchecked.
        ASSERT_NE(trigger, nullptr);
    }
    // A collider of that tag, away from the bike.
    Collider* Thing(const std::string& tag, bool box = true) {
        GameObject* go = GameObject::Create(tag, GameObject::Find("Level")->transform());
        go->set_tag(tag);
        go->transform()->set_position({50, 10, 0});
        // Both branches are cast because a conditional needs one common type, and the two box and
        // sphere pointers have none of their own.
        Collider* c = box ? static_cast<Collider*>(go->AddComponent<BoxCollider>())
                          : static_cast<Collider*>(go->AddComponent<SphereCollider>());
        c->set_isTrigger(true);
        return c;
    }
    // Runs the handler at once, within the call. Only what it puts off needs a step afterwards:
    // removed objects, the change to the victory rider, the controller's own reaction to a crash.
    void Enter(Collider* c) { trigger->OnTriggerEnter(c); }
    // Reads the text the label holds now. The name must exist under Results, as a missing object
    // would be dereferenced as null.
    std::string Label(const char* name) const {
        return GameObject::Find(std::string("Results/") + name)->GetComponent<Text>()->text;
    }
    // Reads the value handed to the label's typing component, not its Text, so a number checked
    // here says nothing about what Label would return for the same name.
    std::string Target(const char* name) const {
        return GameObject::Find(std::string("Results/") + name)
            ->GetComponent<RideTestLetterTyping>()
            ->orginalValue;
    }
    // True only while both sources sound. To show silence, ask a source by itself: a false here
    // could still leave one of them playing.
    bool CrashSoundsPlaying() const {
        return trigger->bonesCrackSC->isPlaying() && trigger->oohCrowdSC->isPlaying();
    }

    Motorcycle_Controller* mc = nullptr;
    BodyTrigger* trigger = nullptr;
};

TEST_F(RideBodyTrigger, SetUpHidesTheTextsAndMakesTheCrashSources) {
    EXPECT_FALSE(GameObject::Find("Canvas/HUD/win text")->GetComponent<Text>()->enabled());
    EXPECT_FALSE(GameObject::Find("Canvas/HUD/crash text")->GetComponent<Text>()->enabled());
    ASSERT_TRUE(trigger->hitSC);
    EXPECT_EQ(trigger->hitSC->rolloffMode, AudioRolloffMode::Linear);
    EXPECT_FALSE(trigger->hitSC->isPlaying());
    EXPECT_EQ(trigger->hitSC->clip, trigger->hitSound);
    // The trigger sits on a child of an object with a collider of its own. Unless the pair is
    // ignored, the rider's own body could enter the trigger like any outside thing.
    EXPECT_TRUE(
        Physics::GetIgnoreCollision(trigger->GetComponent<Collider>(),
                                    trigger->transform()->parent()->gameObject()->GetComponent<Collider>()));
    EXPECT_FALSE(BodyTrigger::finish);
}

TEST_F(RideBodyTrigger, TheFinishPaysTheExampleReward) {
    PlayerPrefs::SetInt("userSelectedLevel", 3);
    // The unlocked level equals the one being ridden, so this finish opens the next: 3 becomes 4.
    PlayerPrefs::SetInt("UnlockedLevel", 3);
    PlayerPrefs::SetInt("coins", 1000);
    PlayerPrefs::SetInt("BackFlips", 5);
    Motorcycle_Controller::bFlip = 2;
    Motorcycle_Controller::fFlip = 1;
    BodyTrigger::Star = 4;
    GamePlayDesign::timeS = 15;
    Enter(Thing("Finish"));

    EXPECT_TRUE(BodyTrigger::finish);
    EXPECT_FALSE(Motorcycle_Controller::isControllable);
    // Level 3 pays 3 x 50 = 150, three flips at 10 each pay 30, 15 seconds earn the bonus of 100,
    // and the four stars add 1 each. The stored 1000 coins become 1284.
    EXPECT_EQ(trigger->total, 284) << "150 + 30 + 100 + 4";
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 1284);
    EXPECT_EQ(PlayerPrefs::GetInt("totalRewardInLevel"), 284);
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevel"), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("BackFlips"), 7);
    // No front flips were stored beforehand, so the count starts from 0, while the back flips go
    // from 5 to 7.
    EXPECT_EQ(PlayerPrefs::GetInt("FrontFlips"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TimeSpent"), 15.0f);
    EXPECT_EQ(gp->calls, std::vector<std::string>{"LevelComplete"});
    EXPECT_FALSE(gp->map->activeSelf());
    EXPECT_EQ(Label("BFCount"), "2");
    EXPECT_EQ(Label("FFCount"), "1");
    EXPECT_EQ(Target("FFScore"), "10");
    EXPECT_EQ(Target("BFScore"), "20");
    EXPECT_EQ(Label("coinsScore"), "4");
    EXPECT_EQ(Target("LevelCompleteScore"), "150");
    EXPECT_EQ(Label("LevelCompletedNumber"), "3");
    EXPECT_EQ(Label("timeScore"), "15s");
    EXPECT_EQ(Target("timeBonus"), "100");
    EXPECT_EQ(Target("totalScore"), "284");
    // Counts all children of the camera, so it holds only while the rig's camera has none of its
    // own before the finish.
    EXPECT_EQ(GameObject::Find("Main Camera")->transform()->childCount(), 1) << "fireworks under the camera";

    // A tenth of a second later the riding models give way to the victory rider.
    GameObject* rider = GameObject::Find(mc->gameObject()->name() + "/rider");
    // Half as long again as the 0.1 s delay, so the change is certain to have happened whatever
    // frame it falls on.
    engine.StepSeconds(0.15);
    EXPECT_FALSE(rider->activeSelf());
    EXPECT_FALSE(trigger->frontTyre->activeSelf());
    EXPECT_TRUE(trigger->victoryRider->activeSelf());
}

TEST_F(RideBodyTrigger, TheTimeBonusAtTwentySecondsIsTheLowerOne) {
    // Exactly on the boundary: 20 already earns 50, where 15 earned 100. No level, flips or stars
    // are set here, so the rest of the total is the 50 for level 1.
    GamePlayDesign::timeS = 20;
    Enter(Thing("Finish"));
    EXPECT_EQ(Target("timeBonus"), "50");
    EXPECT_EQ(trigger->total, 50 + 50) << "the bonus shown is the one added";
}

TEST_F(RideBodyTrigger, UnlockingStopsAtTheLastLevelAndBelowTheUnlockedOne) {
    struct Row {
        int level, unlocked, after;
    };
    // Level 8 opens 9, and 9 opens nothing more. Replaying level 2 with 5 open takes nothing away.
    // The last row shows that the stored number goes up by one, 4 to 5, and does not jump to the
    // level after the one ridden, which would be 6.
    for (Row r : {Row{8, 8, 9}, Row{9, 9, 9}, Row{2, 5, 5}, Row{5, 4, 5}}) {
        SCOPED_TRACE("level " + std::to_string(r.level) + ", unlocked " + std::to_string(r.unlocked));
        PlayerPrefs::SetInt("userSelectedLevel", r.level);
        PlayerPrefs::SetInt("UnlockedLevel", r.unlocked);
        // The flags are static and carry over from row to row. Each row must start as a fresh run,
        // since a crash flag left set is enough to make the trigger ignore a Finish.
        BodyTrigger::finish = false;
        Motorcycle_Controller::crash = false;
        Enter(Thing("Finish"));
        EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevel"), r.after);
    }
}

TEST_F(RideBodyTrigger, StoredNumbersOutOfRangeAndCountersAtTheirLimitAtTheFinishAndACrash) {
    // Adding 30 to the largest float rounds back to the same value, so the time total can be
    // expected unchanged.
    const float kMaxF = std::numeric_limits<float>::max();
    struct Case {
        int selected, unlocked;  // as stored
        int coins, backFlips;
        float timeSpent;
        int level;  // the level paid for: 50 each
        int unlockedAfter, coinsAfter, backFlipsAfter;
        float timeAfter;
    };
    // Every row has two back flips and 30 seconds, so it pays 50 x level + 20 + 50. The first
    // row's 220 would carry coins past INT32_MAX from 100 below it. Level 1 pays 120, level 9 pays
    // 520 and level 2 pays 170. An unlocked level above 9 is kept as stored, neither raised nor
    // cut back, and a stored time that is not a number counts as 0.
    const Case cases[] = {
        // Counters near their limit stop there instead of wrapping negative.
        {3, 3, INT32_MAX - 100, INT32_MAX - 1, kMaxF, 3, 4, INT32_MAX, INT32_MAX, kMaxF},
        // An unlocked level below 1 reads as 1; a selected level outside 1..9 as its nearest.
        {1, -5, 10, 0, 0, 1, 2, 10 + 120, 2, 30},
        {0, INT32_MIN, 0, 0, 0, 1, 2, 120, 2, 30},
        {INT32_MAX, INT32_MAX, 0, 0, 0, 9, INT32_MAX, 520, 2, 30},
        // Below their range the counters start from nothing.
        {2, 2, -5, INT32_MIN, std::numeric_limits<float>::quiet_NaN(), 2, 3, 170, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + ", unlocked " + std::to_string(c.unlocked));
        BodyTrigger::finish = false;
        BodyTrigger::timeCounted = 0;  // each row a level of its own
        Motorcycle_Controller::crash = false;
        PlayerPrefs::SetInt("userSelectedLevel", c.selected);
        PlayerPrefs::SetInt("UnlockedLevel", c.unlocked);
        PlayerPrefs::SetInt("coins", c.coins);
        PlayerPrefs::SetInt("BackFlips", c.backFlips);
        PlayerPrefs::SetFloat("TimeSpent", c.timeSpent);
        Motorcycle_Controller::bFlip = 2;
        BodyTrigger::Star = 0;
        GamePlayDesign::timeS = 30;  // a bonus of 50
        Enter(Thing("Finish"));
        EXPECT_EQ(trigger->total, 50 * c.level + 20 + 50);
        EXPECT_EQ(Target("LevelCompleteScore"), std::to_string(50 * c.level));
        EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevel"), c.unlockedAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), c.coinsAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("BackFlips"), c.backFlipsAfter);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TimeSpent"), c.timeAfter);
    }
    // A crash counts its statistics the same way.
    BodyTrigger::finish = false;
    // Were either flag still set, the contact below would count nothing, and FrontFlips would stay
    // at its limit without the sum ever being tried.
    Motorcycle_Controller::crash = false;
    PlayerPrefs::SetInt("FrontFlips", INT32_MAX);
    Motorcycle_Controller::fFlip = 3;
    Enter(Thing("Ground"));
    EXPECT_EQ(PlayerPrefs::GetInt("FrontFlips"), INT32_MAX);
}

TEST_F(RideBodyTrigger, ACrashHappensOnceAndItsPanelDependsOnTheCheckpoint) {
    GamePlayDesign::timeS = 12;
    Motorcycle_Controller::bFlip = 1;
    Enter(Thing("Ground"));
    EXPECT_TRUE(Motorcycle_Controller::crash);
    EXPECT_TRUE(CrashSoundsPlaying());
    // Each entry in calls is the name of the call followed by its argument, so a crash asks for
    // LevelFail with 1 and water for LevelFail with 0.1.
    EXPECT_EQ(gp->calls, std::vector<std::string>{"LevelFail 1"});
    EXPECT_EQ(PlayerPrefs::GetInt("BackFlips"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TimeSpent"), 12.0f);
    // A second contact changes nothing: no second panel, no second count.
    trigger->bonesCrackSC->Stop();
    // The source was stopped just before this. Left sounding from the first crash, it would hide a
    // second start.
    Enter(Thing("Untagged"));
    Enter(Thing("Finish"));
    EXPECT_EQ(gp->calls.size(), 1u);
    EXPECT_FALSE(trigger->bonesCrackSC->isPlaying());
    EXPECT_EQ(PlayerPrefs::GetInt("BackFlips"), 1);
    EXPECT_FALSE(BodyTrigger::finish) << "a finish after a crash is no finish";
    // The trigger sets crash during the contact, but crashed is set by the controller, which needs
    // a frame to notice.
    engine.Step();
    EXPECT_TRUE(Motorcycle_Controller::crashed) << "the controller lets the rider go";
}

TEST_F(RideBodyTrigger, ACrashAfterACheckpointOpensTheRetryPanelWhenAVideoIsReady) {
    GamePlayDesign::isCheckPointCollected = true;
    Enter(Thing("Ground"));
    EXPECT_EQ(gp->calls, std::vector<std::string>{"LevelFail 1"}) << "no video ready: the level fails";
    // A second contact is ignored while crash is set, so it is cleared to let the same run crash
    // again, this time with a video ready.
    Motorcycle_Controller::crash = false;
    sdk::Mediation().Init(true);
    engine.StepSeconds(1);
    sdk::Mediation().LoadRewarded(4);
    engine.StepSeconds(3);
    // Starting the mediation and loading the video both take engine time, hence the steps between
    // them. If the video were not ready the crash would fall back to LevelFail, so the test stops
    // here instead of blaming the trigger.
    ASSERT_TRUE(sdk::Mediation().IsRewardedVideoAvailable(4));
    Enter(Thing("Ground"));
    EXPECT_EQ(gp->calls.back(), "TryAgainPanel 1.5");
}

TEST_F(RideBodyTrigger, ACrashAfterTheFinishOpensNoPanelAndCountsNothing) {
    GamePlayDesign::timeS = 30;
    Motorcycle_Controller::fFlip = 2;
    Enter(Thing("Finish"));
    // The finish has already counted this run's flips and time. These are the values a later crash
    // must leave alone, or the same run would be counted twice.
    int flips = PlayerPrefs::GetInt("FrontFlips");
    float spent = PlayerPrefs::GetFloat("TimeSpent");
    Enter(Thing("Ground"));
    EXPECT_TRUE(Motorcycle_Controller::crash);
    EXPECT_TRUE(CrashSoundsPlaying());
    EXPECT_EQ(gp->calls, std::vector<std::string>{"LevelComplete"});
    EXPECT_EQ(PlayerPrefs::GetInt("FrontFlips"), flips);
    EXPECT_EQ(PlayerPrefs::GetFloat("TimeSpent"), spent);
    engine.Step();
    EXPECT_TRUE(Motorcycle_Controller::crashed) << "the rider still goes limp";
}

TEST_F(RideBodyTrigger, ARunThatHasEndedPaysNothingAtTheFinishNorCountsACrash) {
    // Failed by water or a mine, failed with the retry panel open, or finished already (a
    // respawned bike crossing the line again).
    for (RunOutcome ended : {RunOutcome::Failed, RunOutcome::Retrying, RunOutcome::Completed}) {
        SCOPED_TRACE(int(ended));
        GamePlayDesignState::runOutcome = ended;
        Motorcycle_Controller::crash = false;
        BodyTrigger::finish = false;
        // The list keeps growing over the loop, and the check at the end expects only this row's
        // call.
        gp->calls.clear();
        PlayerPrefs::SetInt("userSelectedLevel", 2);
        PlayerPrefs::SetInt("UnlockedLevel", 2);
        PlayerPrefs::SetInt("coins", 700);
        PlayerPrefs::SetInt("BackFlips", 3);
        PlayerPrefs::SetFloat("TimeSpent", 40);
        Motorcycle_Controller::bFlip = 2;
        BodyTrigger::Star = 1;
        // If this run were paid it would add 100 + 20 + 50 + 1 = 171 coins, open level 3, and
        // bring the flips to 5 and the time to 65, so payment of any part shows in the checks
        // below.
        GamePlayDesign::timeS = 25;
        Enter(Thing("Finish"));
        EXPECT_FALSE(BodyTrigger::finish);
        EXPECT_TRUE(Motorcycle_Controller::isControllable);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 700);
        EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevel"), 2);
        // Setting the other values back for each row cannot hide a payment here: this key is
        // written by a paid finish and by nothing in the test.
        EXPECT_FALSE(PlayerPrefs::HasKey("totalRewardInLevel"));
        Enter(Thing("Ground"));
        EXPECT_TRUE(Motorcycle_Controller::crash) << "the rider still falls";
        EXPECT_EQ(PlayerPrefs::GetInt("BackFlips"), 3);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TimeSpent"), 40);
        EXPECT_EQ(gp->calls, std::vector<std::string>{"LevelFail 1"}) << "the controller refuses it itself";
    }
}

TEST_F(RideBodyTrigger, WaterFailsOrOffersTheRetryEachTime) {
    Enter(Thing("water"));
    EXPECT_EQ(gp->calls, std::vector<std::string>{"LevelFail 0.1"});
    EXPECT_FALSE(Motorcycle_Controller::crash) << "water is no crash";
    GamePlayDesign::isCheckPointCollected = true;
    // Water leaves crash unset, so nothing blocks a repeat and each contact asks again. No video
    // has been made ready here, yet the retry panel is chosen: for water the checkpoint alone is
    // enough, unlike for a crash.
    Enter(Thing("water"));
    Enter(Thing("water"));
    EXPECT_EQ(gp->calls, (std::vector<std::string>{"LevelFail 0.1", "TryAgainPanel 0", "TryAgainPanel 0"}));
}

TEST_F(RideBodyTrigger, HarmlessTagsAndPipes) {
    for (const char* tag : {"fan", "fan2", "nos", "CameraEffectTriggers", "HelicopterTrigger", "Checkpoint"})
        Enter(Thing(tag));
    Enter(Thing("pipe", true));
    EXPECT_FALSE(Motorcycle_Controller::crash) << "these and a pipe's box are harmless";
    EXPECT_TRUE(gp->calls.empty());
    // Same tag, but Thing builds a sphere this time. It comes last because once crash is set a
    // further contact could no longer show whether it is harmless.
    Enter(Thing("pipe", false));
    EXPECT_TRUE(Motorcycle_Controller::crash) << "a pipe of any other shape is a crash";
}

TEST_F(RideBodyTrigger, TheSignalIsACourseCheckpointWithItsVoiceOnce) {
    // The stored setting is inverted: 0 lets the device vibrate and 1 turns it off.
    PlayerPrefs::SetInt("vibration", 0);
    Collider* signal = Thing("signal");
    GameObject* light = GameObject::Create("light", signal->transform());
    auto* anim = light->AddComponent<Animation>();
    anim->set_enabled(false);
    // The count runs on across contacts, so the checks compare with the value just before each
    // one.
    int vibrations = Handheld::vibrationCount();
    Enter(signal);
    EXPECT_TRUE(GamePlayDesign::isCheckPointCollected);
    EXPECT_EQ(GamePlayDesign::checkPointsPosition, signal->transform()->position());
    EXPECT_TRUE(anim->enabled()) << "the signal's light starts its animation";
    EXPECT_EQ(Handheld::vibrationCount(), vibrations + 1);
    EXPECT_TRUE(PlaySound::voicOvers->isPlaying()) << "the checkpoint voice";
    // The notice is found by its place among the children of GameHUD, so adding or reordering
    // children there makes this pick another object.
    GameObject* notice = GameObject::Find("GameHUD")->transform()->GetChild(8)->gameObject();
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_FALSE(Log::Contains("no parameter \"isChk\""));

    // Within its five seconds, entering again shows the notice but says nothing.
    engine.StepSeconds(3);
    // The voice must have run out by now, otherwise the check after the second contact could not
    // tell an old voice from a repeated one.
    ASSERT_FALSE(PlaySound::voicOvers->isPlaying());
    notice->SetActive(false);
    Enter(signal);
    EXPECT_FALSE(PlaySound::voicOvers->isPlaying()) << "the voice is not repeated on the stored position";
    EXPECT_TRUE(notice->activeSelf());
    // A Ref turns false when its object is destroyed, where a plain pointer would be left
    // dangling.
    Ref<GameObject> gone = signal->gameObject();
    // That makes 5.1 s since the first contact. Had the second contact, at 3 s, started the wait
    // again, the signal would still be there until 8 s.
    engine.StepSeconds(2.1);
    EXPECT_FALSE(gone) << "the signal goes 5 s after it was first passed";
    // With vibration off the device stays still.
    PlayerPrefs::SetInt("vibration", 1);
    Collider* next = Thing("signal");
    GameObject::Create("light", next->transform())->AddComponent<Animation>();
    // Moved on by 10 so that it does not stand on the position stored from the first signal, where
    // the trigger holds its voice back.
    next->transform()->set_position({60, 10, 0});
    vibrations = Handheld::vibrationCount();
    Enter(next);
    EXPECT_EQ(Handheld::vibrationCount(), vibrations);
}

TEST_F(RideBodyTrigger, PickupsPropsAndTheGreenLight) {
    Collider* star = Thing("star2");
    Ref<GameObject> starObj = star->gameObject();
    Enter(star);
    // Tags count from 1 and the array from 0, so star2 sets index 1. Star counts how many were
    // taken, not which.
    EXPECT_TRUE(GamePlayDesign::isStar[1]);
    EXPECT_EQ(BodyTrigger::Star, 1);
    EXPECT_TRUE(GameObject::Find("AudioSources/pickup")->GetComponent<AudioSource>()->isPlaying());
    engine.Step();
    EXPECT_FALSE(starObj) << "the pickup is removed";

    Collider* prop = Thing("probTriggers");
    auto* enabler = prop->gameObject()->AddComponent<RideTestProbEnabler>();
    Enter(prop);
    EXPECT_EQ(enabler->enabled, 1);

    GameObject* tree = GameObject::Create("tree", GameObject::Find("Level")->transform());
    auto* treeAnim = tree->AddComponent<Animation>();
    treeAnim->set_enabled(false);
    Collider* treeTrigger = Thing("TreeAnimationTrigger");
    // The animation to start is on the trigger's parent, so the trigger has to hang under the tree
    // before it is entered.
    treeTrigger->transform()->SetParent(tree->transform());
    Enter(treeTrigger);
    EXPECT_TRUE(treeAnim->enabled());
    EXPECT_FALSE(treeTrigger->gameObject()->activeSelf());

    ASSERT_TRUE(trigger->GreenLight == nullptr) << "no light tagged greenlight in this rig";
    GameObject* lamp = GameObject::Create("lamp");
    auto* lampRenderer = lamp->AddComponent<MeshRenderer>();
    trigger->GreenLight = lamp;
    Enter(Thing("greenlight"));
    ASSERT_TRUE(lampRenderer->sharedMaterial);
    // Compared by colour, so it holds whether the lamp is given that very material or a copy.
    EXPECT_EQ(lampRenderer->sharedMaterial->color, gp->SignalLightGreen->color);
    EXPECT_FALSE(Motorcycle_Controller::crash);
}

TEST_F(RideBodyTrigger, ABareRideFinishesWithoutALevelController) {
    // The test level has no level controller: the reward and unlock still happen.
    GameObject::Find("GamePlay")->SetActive(false);
    PlayerPrefs::SetInt("userSelectedLevel", 1);
    Enter(Thing("Finish"));
    EXPECT_TRUE(BodyTrigger::finish);
    EXPECT_EQ(PlayerPrefs::GetInt("UnlockedLevel"), 2);
    // 50 for level 1 and the bonus of 100 for a time below 20 seconds, with no flips or stars.
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 150);
    EXPECT_FALSE(Log::Contains("NullReference"));
}

}  // namespace
}  // namespace sl
