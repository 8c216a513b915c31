/*
 * Turns what the rider's body touches into the outcome of the run: each trigger entry is
 * classified by tag, collider shape and crash flag, and OnTriggerEnter carries out the result.
 * Start must run first, because it finds the texts and creates the audio sources that Crash plays.
 * Finish and Crash both hand the outcome to the RideLevel and share CountStatistics, while static
 * run state decides whether the run still counts.
 */
#include "ride/BodyTrigger.h"

#include <fmt/format.h>

#include <string>

#include "audio/PlaySound.h"
#include "platform/core/Log.h"
#include "platform/device/Handheld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/script/SceneLoader.h"
#include "platform/sdk/AdMediation.h"
#include "platform/store/SettingsStore.h"
#include "ride/Motorcycle_Controller.h"
#include "ride/RideFx.h"
#include "ride/RideLevel.h"
#include "ride/RideRules.h"
#include "state/GameConstants.h"
#include "state/RunState.h"
#include "state/StoredValues.h"

namespace sl {

namespace {

constexpr int kRewardedPlacement = 4;

// Ends in FailNullRef with the looked-up name when the object or its Text is missing, so callers
// need no null check of their own.
Text& FindText(const char* name) {
    GameObject* go = GameObject::Find(name);
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    if (!t) FailNullRef(name);
    return *t;
}

}  // namespace

// Each crash sound gets a source of its own, so the three can overlap when Crash starts them
// together.
AudioSource* BodyTrigger::AddCrashSource(const AudioClipRef& clip) {
    AudioSource* s = gameObject()->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->rolloffMode = AudioRolloffMode::Linear;
    s->clip = clip;
    return s;
}

void BodyTrigger::Start() {
    GreenLight = GameObject::FindWithTag("greenlight");
    finish = false;
    winText = &FindText("win text");
    crashText = &FindText("crash text");
    winText->set_enabled(false);
    crashText->set_enabled(false);
    winText->color = winTextColor;
    crashText->color = crashTextColor;
    Transform* parent = transform()->parent();
    Collider* mine = GetComponent<Collider>();
    Collider* theirs = parent ? parent->gameObject()->GetComponent<Collider>() : nullptr;
    if (!mine || !theirs) FailNullRef("rider collider");
    // The rider sits under the parent that carries the other collider, so the pair is kept from
    // colliding with each other; both must exist.
    Physics::IgnoreCollision(mine, theirs, true);
    bonesCrackSC = AddCrashSource(bonesCrackSound);
    hitSC = AddCrashSource(hitSound);
    oohCrowdSC = AddCrashSource(oohCrowdSound);
}

void BodyTrigger::OnTriggerEnter(Collider* obj) {
    GameObject* other = obj->gameObject();
    const std::string& tag = other->tag();
    switch (ride::ClassifyBodyContact(tag, obj->kind() == ColliderKind::Box, Motorcycle_Controller::crash)) {
        case ride::BodyContact::Finish:
            Finish();
            break;
        case ride::BodyContact::Nothing:
            break;
        case ride::BodyContact::TreeAnimation: {
            Transform* parent = other->transform()->parent();
            if (!parent) FailNullRef("TreeAnimationTrigger parent");
            // The animation is on the parent, not on the trigger. Switching the trigger object off
            // afterwards keeps it from being entered again.
            ride::EnableAnimation(*parent->gameObject());
            other->SetActive(false);
            break;
        }
        case ride::BodyContact::Water: {
            RideLevel* level = RideLevel::Current();
            if (!level) break;
            // A collected checkpoint leads to the try-again panel instead of a failure. Unlike in
            // Crash, this does not depend on a rewarded video being available.
            if (GamePlayDesignState::isCheckPointCollected)
                level->TryAgainPanel(0.0f);
            else
                level->LevelFail(0.1f);
            break;
        }
        case ride::BodyContact::Signal:
            Signal(obj);
            break;
        case ride::BodyContact::GreenLight:
            if (RideLevel* level = RideLevel::Current()) ride::SetMaterial(*GreenLight, level->GreenSignal());
            break;
        case ride::BodyContact::ProbTrigger: {
            RideProp* prop = other->GetComponent<RideProp>();
            if (!prop) FailNullRef("ProbEnabler");
            prop->EnableProb();
            break;
        }
        case ride::BodyContact::Star:
            // A star that PickupTaken reports as taken is skipped, so a second contact with it
            // adds nothing.
            if (!ride::PickupTaken(*other)) StarPickup(obj, ride::StarIndex(tag));
            break;
        case ride::BodyContact::Crash:
            Crash();
            break;
    }
}

// Practice leaves before anything is stored. Otherwise the unlock, statistics and coins are
// written first and the result panel is filled last, so a scene without a RideLevel still pays
// out.
void BodyTrigger::Finish() {
    // A run that has failed (water, a crash before a respawn, a mine) is over: riding on to
    // the line pays nothing, unlocks nothing and counts nothing.
    if (!GamePlayDesignState::RunOpen()) {
        Log::Info("Finish ignored: this run has already failed");
        return;
    }
    // Once this is set, a later crash still plays its sounds, but Crash returns before it can fail
    // the level or count statistics.
    finish = true;
    Motorcycle_Controller::isControllable = false;
    StartCoroutine(EnableVictoryRiders());
    if (PracticeState::active) {
        // Practice pays nothing, unlocks nothing and counts nothing: the level stops its clock.
        if (RideLevel* level = RideLevel::Current()) {
            level->ObjectOf(LevelObject::map).SetActive(false);
            level->LevelComplete();
        }
        return;
    }

    // Both numbers read as 1 when nothing is stored yet.
    int n = stored::ReadInt(GameConstants::_selectedLevel, 1);
    int unlocked = stored::ReadInt(GameConstants::_unlockedLevel, 1);
    int next = ride::UnlockedAfterFinish(n, unlocked, GameConstants::maxLevel);
    if (next != unlocked) PlayerPrefs::SetInt(GameConstants::_unlockedLevel, next);

    RideLevel* level = RideLevel::Current();
    if (level) {
        level->ObjectOf(LevelObject::map).SetActive(false);
        level->LevelComplete();
    }

    int b = Motorcycle_Controller::bFlip, f = Motorcycle_Controller::fFlip;
    int s = Star;
    time = GamePlayDesignState::timeS;
    CountStatistics(b, f, time);

    // Used for the panel only; the amount paid comes from FinishReward, which is given the time
    // itself.
    int bonus = ride::TimeBonus(time);
    total = ride::FinishReward(n, b, f, time, s);
    // Coins add up over runs, while totalRewardInLevel is overwritten with the amount of this run.
    stored::AddToCounter(GameConstants::coins, total);
    PlayerPrefs::SetInt(GameConstants::totalRewardInLevel, total);

    if (!level) return;
    level->LabelOf(LevelLabel::BFCount).text = std::to_string(b);
    level->LabelOf(LevelLabel::FFCount).text = std::to_string(f);
    // Three back flips on level 4 show 10 * 3 = 30 and 50 * 4 = 200. These rates are written out
    // here, apart from FinishReward, so the lines match the total only while both use the same
    // rates.
    level->SetCountingTarget(LevelCount::FFScore, 10 * f);
    level->SetCountingTarget(LevelCount::BFScore, 10 * b);
    level->LabelOf(LevelLabel::coinsScore).text = std::to_string(s);
    level->SetCountingTarget(LevelCount::LevelCompleteScore, 50 * n);
    level->LabelOf(LevelLabel::LevelCompletedNumber).text = std::to_string(n);
    level->LabelOf(LevelLabel::timeScore).text = fmt::format("{:.0f}s", time);
    level->SetCountingTarget(LevelCount::timeBonus, bonus);
    level->SetCountingTarget(LevelCount::totalScore, total);

    GameObject* cam = GameObject::FindWithTag("MainCamera");
    if (!cam) FailNullRef("MainCamera");
    // Created under the camera's transform, so the fireworks move with the view.
    Instantiate(&level->ObjectOf(LevelObject::_fireWorksParticles), cam->transform());
}

// Runs as a coroutine, so Finish goes on with the rewards while this waits 0.1 s before swapping
// the bike parts and rigged rider for the victory rider.
Routine BodyTrigger::EnableVictoryRiders() {
    co_await Wait(0.1f);
    for (Ref<GameObject>* part :
         {&frontTyre, &backTyre, &bodyBike, &bodyhandleBike, &bodychainBike, &riderWithRig})
        (*part)->SetActive(false);
    victoryRider->SetActive(true);
}

void BodyTrigger::Signal(Collider* obj) {
    GamePlayDesignState::isCheckPointCollected = true;
    GameObject* other = obj->gameObject();
    if (Transform* first = other->transform()->childCount() > 0 ? other->transform()->GetChild(0) : nullptr) {
        ride::EnableAnimation(*first->gameObject());
        // A stored 0, which is also the default when nothing is saved, means vibration is on.
        if (PlayerPrefs::GetInt(GameConstants::vibration, 0) == 0) Handheld::Vibrate();
    }
    Vector3 pos = other->transform()->position();
    // Must come before the new position is stored below. The signal stays in the scene for 5 s,
    // and touching it again in that time finds the same position and does not repeat the voice.
    if (!(pos == GamePlayDesignState::checkPointsPosition))
        PlaySound::PlayEffect(PlaySound::voicOvers, PlaySound::instance->chkPointVo, 1.0f);
    GamePlayDesignState::checkPointsPosition = pos;
    if (RideLevel* level = RideLevel::Current()) {
        // The notice is found by its index, so reordering the HUD's children would show a
        // different object.
        Transform* notice = level->ObjectOf(LevelObject::HUD).transform()->GetChild(8);
        if (!notice) FailNullRef("HUD child 8");
        notice->gameObject()->SetActive(true);
        ride::FireTrigger(*notice->gameObject(), "isChk");
    }
    Object::Destroy(other, 5.0f);
}

void BodyTrigger::StarPickup(Collider* obj, int index) {
    GameObject* sources = GameObject::Find("AudioSources");
    Transform* first = sources ? sources->transform()->GetChild(0) : nullptr;
    if (!first) FailNullRef("AudioSources");
    Ref<AudioSource>(first->gameObject()->GetComponent<AudioSource>())->Play();
    // isStar records which star was taken, while Star counts them for the reward in Finish.
    GamePlayDesignState::isStar[index] = true;
    Object::Destroy(obj->gameObject());
    Star += 1;
}

void BodyTrigger::Crash() {
    // Lets one crash through until the flag is cleared. A mine raises the same flag itself, so a
    // body contact after it plays no crash sounds and adds no statistics here.
    if (Motorcycle_Controller::crash) return;
    Motorcycle_Controller::crash = true;
    bonesCrackSC->Play();
    hitSC->Play();
    oohCrowdSC->Play();
    if (finish) return;
    // A run that already failed had its statistics; practice has none.
    const bool counts = GamePlayDesignState::RunOpen() && !PracticeState::active;
    // The decision whether this crash counts was taken above, before these calls, because failing
    // the level may close the run and change what RunOpen answers.
    if (RideLevel* level = RideLevel::Current()) {
        // Practice offers no continue, so it does not ask the ad service for one.
        if (GamePlayDesignState::isCheckPointCollected && !PracticeState::active &&
            sdk::Mediation().IsRewardedVideoAvailable(kRewardedPlacement))
            level->TryAgainPanel(1.5f);
        else
            level->LevelFail(1.0f);
    }
    if (!counts) return;
    time = GamePlayDesignState::timeS;
    CountStatistics(Motorcycle_Controller::bFlip, Motorcycle_Controller::fFlip, time);
}

void BodyTrigger::CountStatistics(int backFlips, int frontFlips, float seconds) {
    stored::AddToCounter(GameConstants::_backFlips, backFlips);
    stored::AddToCounter(GameConstants::_frontFlips, frontFlips);
    // Only the time since the last count is added, so a run counted twice does not add its first
    // part again: with timeCounted at 20, a finish at 50 s adds 30.
    stored::AddToTotal(GameConstants::_timeSpent, seconds - timeCounted);
    timeCounted = seconds;
}

void BodyTrigger::DumpState(Value& out) const {
    out["finish"] = finish;
    out["Star"] = Star;
    out["total"] = total;
    out["time"] = time;
}

void BodyTrigger::Describe(TypeBuilder<BodyTrigger>& t) {
    using B = BodyTrigger;
    // Start replaces winText, crashText and GreenLight with objects looked up in the scene, so
    // values set through these fields do not last beyond it.
    t.field("bonesCrackSound", &B::bonesCrackSound)
        .field("hitSound", &B::hitSound)
        .field("oohCrowdSound", &B::oohCrowdSound)
        .field("winText", &B::winText)
        .field("crashText", &B::crashText)
        .field("winTextColor", &B::winTextColor)
        .field("crashTextColor", &B::crashTextColor)
        .field("GreenLight", &B::GreenLight)
        .field("riderWithRig", &B::riderWithRig)
        .field("victoryRider", &B::victoryRider)
        .field("frontTyre", &B::frontTyre)
        .field("backTyre", &B::backTyre)
        .field("bodyBike", &B::bodyBike)
        .field("bodyhandleBike", &B::bodyhandleBike)
        .field("bodychainBike", &B::bodychainBike)
        .field("total", &B::total)
        .field("time", &B::time);
}

}  // namespace sl
