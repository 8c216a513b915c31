// The start of a level: set-up, enabling, the three kinds of entry into a run, the
// countdown, the clock, pause and the control buttons. The end of a run is in
// GamePlayOutcome.cpp.
#include "gameplay/GamePlayDesign.h"

#include <cmath>

#include "audio/PlaySound.h"
#include "gameplay/GameplayUtil.h"
#include "gameplay/GhostRun.h"
#include "gameplay/InstantReplay.h"
#include "gameplay/LetterTyping.h"
#include "gameplay/PracticeRun.h"
#include "gameplay/StarTimerBarHandler.h"
#include "platform/anim/Animation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/Application.h"
#include "platform/input/Input.h"
#include "platform/render/Material.h"
#include "platform/script/Registry.h"
#include "platform/script/Value.h"
#include "platform/sdk/AdMediation.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "ride/BodyTrigger.h"
#include "ride/CameraRigs.h"
#include "ride/Motorcycle_Controller.h"
#include "services/AdsUtility.h"
#include "services/CustomAnalytics.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

using gameplay::ChildAt;

Ref<GamePlayDesign> GamePlayDesign::instance;

GamePlayDesign* GamePlayDesign::Instance() {
    // The search runs only while the cached reference is empty. Awake normally fills it, so this
    // covers callers that come earlier than that.
    if (!instance) instance = FindObjectOfType<GamePlayDesign>();
    return instance.get();
}

namespace {

// The bike the control buttons steer: looked up afresh on every press, since a checkpoint
// respawn replaces it.
Motorcycle_Controller& PlayerBike() {
    GameObject* go = GameObject::FindWithTag("OurPlayer");
    Motorcycle_Controller* mc = go ? go->GetComponent<Motorcycle_Controller>() : nullptr;
    // A missing object and a missing component end in the same failure, so the button handlers can
    // use the returned reference without a check of their own.
    if (!mc) FailNullRef("Motorcycle_Controller on the object tagged \"OurPlayer\"");
    return *mc;
}

// A voice-over of the level's sound player on its voice source, at full volume. A scene
// without the player stays silent rather than stuck in its countdown.
void PlayVoice(AudioClipRef PlaySound::*clip) {
    PlaySound* ps = PlaySound::instance.get();
    if (ps && PlaySound::voicOvers) PlaySound::PlayEffect(PlaySound::voicOvers, ps->*clip, 1.0f);
}

}  // namespace

// ---- set-up on creation ----

void GamePlayDesign::Awake() {
    // Comes before the rest because the class-wide run state outlives a scene reload, and the
    // lines below and Start work from it.
    RunState::LevelLoaded();
    instance = this;

    // The level number counts from 1, which is also the value used when nothing is stored.
    // OnEnable and Start rely on this field, so it has to be read in Awake.
    selectedLevel = stored::ReadInt(GameConstants::_selectedLevel, 1);
    Debug::Log("selectedLevel" + std::to_string(selectedLevel));
    // The number of levels is taken from the scene itself: adding a child under LevelsToEnable
    // raises the stored total.
    PlayerPrefs::SetInt(GameConstants::totalLevels, LevelsToEnable->transform()->childCount());

    // Children count from 0, so level 3 switches on child 2. A testing level replaces only the
    // level object that is shown: the start point, the retry count and the played mark still go by
    // selectedLevel.
    int shown = (isTestingLevel ? levelToPlay : selectedLevel) - 1;
    ChildAt(*LevelsToEnable, shown, "GamePlayDesign.LevelsToEnable: no child for the level").SetActive(true);

    selectedBike = MainMenuState::CurrentBike;
    GameObject& bike =
        ChildAt(*BikesToEnable, selectedBike, "GamePlayDesign.BikesToEnable: no child for the bike");
    // The chosen bike is switched on here so that Start can find it by its tag. selectedBike is
    // used as a child index as it is, without the minus one that the level needs.
    bike.SetActive(true);
    _playerBike = &bike;
    Transform& start =
        gameplay::Item(startPoint, selectedLevel, "GamePlayDesign.startPoint: no entry for the level");
    // startPoint is indexed by the level number itself, so level 3 uses entry 3 and entry 0 is not
    // used by level 1. The bike is then taken out of BikesToEnable and stands at the root of the
    // scene.
    bike.transform()->set_position(start.position());
    bike.transform()->SetParent(nullptr, true);

    // Each level has its own retry key, and a level without a stored count shows 1.
    retryingCount = stored::ReadInt(GameConstants::RetryKey(selectedLevel), 1);
    retryCounter->text = std::to_string(retryingCount);
}

// ---- enabling ----

void GamePlayDesign::OnEnable() {
    // The owner and the name together identify this subscription. OnDisable removes it with the
    // same pair, so a change to the name has to be made in both places, or the callback would stay
    // registered with a captured pointer to this controller.
    sdk::Mediation().rewardedVideoCompleted.Add(this, "RewardedVideoComplete",
                                                [this] { RewardedVideoComplete(); });

    // The played mark has one key for each level and is written only while it is still 0. A
    // practice ride leaves it untouched.
    std::string played = GameConstants::Key(GameConstants::levelPlayed, selectedLevel);
    if (!Practising() && PlayerPrefs::GetInt(played, 0) == 0) PlayerPrefs::SetInt(played, 1);

    // The follow camera is required: without it the level stops with a named failure here and not
    // with a camera that stands still.
    SmoothFollow* follow = mainCamera->GetComponent<SmoothFollow>();
    if (!follow) FailNullRef("SmoothFollow on GamePlayDesign.mainCamera");
    follow->set_enabled(true);
    EnableHeliCop();
    EnablePlayGpMusic();

    // The voice-over flags and threeTwoOneCalled are cleared together, so that a countdown begun
    // after this can start its sequence and speak each number once more.
    playedthreeVo = playedtwoVo = playedOneVo = playedGoVo = false;
    _timeBar->set_enabled(true);
    lvlcomplete = false;
    threeTwoOneCalled = false;
}

void GamePlayDesign::OnDisable() {
    sdk::Mediation().rewardedVideoCompleted.Remove(this, "RewardedVideoComplete");
}

// ---- the script starts: fresh, restart or continue ----

void GamePlayDesign::Start() {
    if (!Practising()) AdsUtility::hideBigBanner();  // practice leaves the ads alone
    Snow->SetActive(false);
    OriginalFlag->SetActive(true);
    // A pause sets the scale to 0, and the scale belongs to no scene object, so a level entered
    // from a paused one has to set it back.
    Time::timeScale = 1;

    // Needs the bike that Awake switched on. The position changes below and HoldBike all go
    // through this reference.
    Player = GameObject::FindWithTag("OurPlayer");
    if (Practising()) {
        // Practice: at rest on the chosen course checkpoint, on the riding plane, at once.
        // Standing on its flag marks it passed again, without the voice-over.
        Vector3 at = PracticeState::startPoint;
        // Only x and y come from the checkpoint. A point at (120, 8, 3) puts the bike at (120, 8,
        // 0).
        Player->transform()->set_position({at.x, at.y, 0});
        checkPointsPosition = at;
        StartTimer = -1;
        TimerText->text = "GO!";
        PlayVoice(&PlaySound::go);
        HUD->SetActive(true);
    } else if (isCheckPointCollected) {
        // Continue: back on the last course checkpoint, on the riding plane.
        Player->transform()->set_position({checkPointsPosition.x, checkPointsPosition.y, 0});
        // A value of -1 skips the countdown: Update goes straight to the clock branch and HoldBike
        // below gets false.
        StartTimer = -1;
    } else {
        // A fresh run counts down from 3. Update starts the sequence on the first frame that is
        // not part of a cut-scene.
        StartTimer = 3;
    }

    // The stored restart request works once: it is set back to 0 here, so the next load counts
    // down again. It is handled after the choice above because it replaces that StartTimer with
    // -1. Practice neither obeys the request nor uses it up.
    if (!Practising() && PlayerPrefs::GetInt(GameConstants::restart, 0) == 1) {
        checkPointsPosition = {-1, -1, -1};
        PlayerPrefs::SetInt(GameConstants::restart, 0);
        TimerText->text = "GO!";
        PlayVoice(&PlaySound::go);
        HUD->SetActive(true);
        StartTimer = -1;
    }
    // Runs after every branch has settled StartTimer: 3 holds the bike for the countdown, -1
    // leaves it free.
    HoldBike(StartTimer > 0);
    // Opens the gate in Update. Until this is set, neither the countdown nor the clock can run on
    // a half-prepared level.
    startUpdate = true;
    // The ghost of the best run rides with every run of a level (it needs the bike found above).
    if (!GetComponent<GhostRun>()) gameObject()->AddComponent<GhostRun>();
    // The splits of the ride and practice (after the ghost, whose best they go with).
    if (!GetComponent<PracticeRun>()) gameObject()->AddComponent<PracticeRun>();
    // The last seconds before a crash, from the ghost's samples, for the panels' "replay".
    if (!GetComponent<InstantReplay>()) gameObject()->AddComponent<InstantReplay>();
}

// The bike stays where it stands until the countdown lets it go.
void GamePlayDesign::HoldBike(bool hold) {
    // Without a player, or with one that has no bike controller, there is nothing to hold and the
    // call passes quietly.
    if (!Player) return;
    if (auto* mc = Player->GetComponent<Motorcycle_Controller>()) mc->HoldAtStart(hold);
}

// ---- each frame ----

void GamePlayDesign::Update() {
    // The instant replay has the keys: the one that ends it does not pause or resume.
    if (InstantReplay* replay = GetComponent<InstantReplay>(); replay && replay->HoldsInput()) return;
    if (Input::GetKey(KeyCode::B)) HUD->SetActive(false);
    if (Input::GetKeyDown(KeyCode::Escape)) {
        if (LevelPausePanel->activeSelf() || LevelFailPanel->activeSelf() || LevelCompletePanel->activeSelf())
            LevelResume();
        else
            LevelPause();
    }
    // Stands before the startUpdate test and the early returns below, so a lost focus is also
    // noticed during a cut-scene or the countdown.
    PauseWhenFocusIsLost();
    if (!startUpdate) return;

    // Tested before the countdown, so a cut-scene at the start of the level keeps StartTimer at 3
    // and the sequence begins only once ResetPlayCutscene has cleared the flag.
    if (isPlayingCutScene) {
        TimerText->gameObject()->SetActive(false);
        return;
    }
    if (StartTimer > 0.5f) {
        if (!TimerText->gameObject()->activeSelf()) TimerText->gameObject()->SetActive(true);
        // Update comes through here on each frame of the countdown, and the flag keeps it from
        // starting a second sequence, which would take StartTimer down twice as fast.
        if (!threeTwoOneCalled) {
            threeTwoOneCalled = true;
            StartCoroutine(ThreeTwoOne());
        }
        return;
    }
    // The sequence passes through 0 between "1" and the release of the bike. At 0 neither this
    // branch nor the one above applies, so the clock stays still until StartTimer becomes -1.
    if (StartTimer < 0 && !lvlcomplete) {
        TimerText->gameObject()->SetActive(false);
        HUD->SetActive(true);
        if (!BodyTrigger::finish) AdvanceClock();
    }
}

// A window that loses its focus mid-ride pauses the ride, as the back key does: the player went
// elsewhere and comes back to the pause panel, not to a crash. Only the moment the focus goes
// counts, so resuming while the window is still unfocused is left to the player.
void GamePlayDesign::PauseWhenFocusIsLost() {
    bool focused = Application::isFocused();
    bool lost = hadFocus && !focused;
    // Updated before the early returns, so a loss that happens behind an open panel is used up
    // there and does not pause the ride later. hadFocus begins as true, which means a level that
    // loads in an unfocused window pauses on its first Update.
    hadFocus = focused;
    if (!lost || BodyTrigger::finish || Motorcycle_Controller::crashed) return;
    // The retry panel is the only one of the four that may be unset, so it alone is tested before
    // use.
    if (LevelPausePanel->activeSelf() || LevelFailPanel->activeSelf() || LevelCompletePanel->activeSelf() ||
        (LevelRetryPanel && LevelRetryPanel->activeSelf()))
        return;
    LevelPause();
}

void GamePlayDesign::AdvanceClock() {
    // The exact time adds up in GameStartTimer and the other values are derived from it. At 75.4
    // seconds minutes is 1, seconds is 15, the label reads 01:15 and timeS is 75, without the
    // fraction.
    GameStartTimer += Time::deltaTime;
    minutes = int(std::floor(GameStartTimer / 60.0f));
    seconds = int(std::floor(GameStartTimer - 60.0f * float(minutes)));
    GameTimerText->text = fmt::format("{:02}:{:02}", minutes, seconds);
    timeS = float(60 * minutes + seconds);
}

// ---- countdown: real time, so a paused scale does not hold it ----

Routine GamePlayDesign::ThreeTwoOne() {
    // From 3 the loop shows and speaks 3, 2 and 1, each after a wait of one second, with
    // StartTimer lowered after each. At 0 it falls through: "GO!" comes 1.4 seconds later and the
    // release 0.5 after that, about 4.9 real seconds from the start in all.
    for (;;) {
        co_await WaitRealtime(1.0f);
        TimerText->text = gameplay::FixedNoDecimals(StartTimer);
        // The ranges for one, two and three do not overlap, so a pass speaks at most one number.
        // The flags keep a number from being spoken twice if a pass finds StartTimer in the same
        // range again.
        if (StartTimer >= 1 && StartTimer < 2 && !playedOneVo) {
            playedOneVo = true;
            PlayVoice(&PlaySound::one);
        }
        if (StartTimer >= 2 && StartTimer < 2.9f && !playedtwoVo) {
            playedtwoVo = true;
            PlayVoice(&PlaySound::two);
        }
        if (StartTimer >= 2.9f && !playedthreeVo) {
            playedthreeVo = true;
            PlayVoice(&PlaySound::three);
        }
        StartTimer -= 1;
        if (StartTimer >= 1) continue;  // the next run of the sequence

        co_await WaitRealtime(1.4f);
        TimerText->text = "GO!";
        PlayVoice(&PlaySound::go);
        co_await WaitRealtime(0.5f);
        // Set only after "GO!" has been on screen for half a second, since Update hides the label
        // as soon as StartTimer is negative.
        StartTimer = -1;
        HoldBike(false);  // the clock starts now, and so does the ride
        co_return;
    }
}

// ---- pause ----

void GamePlayDesign::LevelPause() {
    HUD->SetActive(false);
    LevelPausePanel->SetActive(true);
    if (PracticeRun* practice = PracticeRun::Find()) practice->DressPausePanel(false);
    CustomAnalytics::logDesignEvent("game_paused");
    // Scaled delays: the interstitial is asked for before the world freezes. Practice
    // asks for no adverts.
    if (!Practising()) Invoke("showPauseAds", 0.1f);
    // The freeze comes 0.1 seconds after the advert request. With the order reversed, a scale of 0
    // would stop the scaled delay and the request would not go out during the pause.
    Invoke("TimeScaleZero", 0.2f);
}

void GamePlayDesign::LevelResume() {
    HUD->SetActive(true);
    LevelPausePanel->SetActive(false);
    // Undoes TimeScaleZero, and with it the clock and the scaled waits move again.
    Time::timeScale = 1;
}

// This also stops the run clock without a flag of its own: Update still runs, but a scale of 0
// makes deltaTime 0 and AdvanceClock adds nothing.
void GamePlayDesign::TimeScaleZero() {
    Time::timeScale = 0;
}
void GamePlayDesign::showPauseAds() {
    AdsUtility::showAd(3);
}

// ---- control buttons ----

void GamePlayDesign::AccButton(bool use) {
    // The argument is the state of the button, true while pressed and false on release, and the
    // same holds for the three handlers below.
    PlayerBike().isAccBtn = use;
}
void GamePlayDesign::BrakeingButton(bool use) {
    PlayerBike().isBrakeBtn = use;
}
void GamePlayDesign::LeftButton(bool use) {
    PlayerBike().isLeftBtn = use;
}
void GamePlayDesign::RightButton(bool use) {
    PlayerBike().isRightBtn = use;
}
void GamePlayDesign::NosButton() {
    // Only raises the flag. There is no release call as with the four buttons above.
    PlayerBike().isNos = true;
}

void GamePlayDesign::JumpButton() {
    if (!nowJump) return;  // still locked out from the last jump
    // The bike is looked up before the lock is set, so a failed lookup does not leave the jump
    // button locked with no routine to free it.
    Motorcycle_Controller& bike = PlayerBike();
    nowJump = false;
    bike.isJump = true;
    StartCoroutine(JumpLockOut());
}

Routine GamePlayDesign::JumpLockOut() {
    // With the default delay of 2, presses in the two seconds after a jump are ignored and not
    // queued.
    co_await Wait(delayInjump);
    nowJump = true;
}

// ---- labels, cut-scene, helicopter, music ----

namespace {
// The count is added to the text already in the label and does not replace it: "x" and "2" give
// "x2", and a further "3" without a reset gives "x23". A label without an Animation just changes
// its text.
void AppendAndPop(Text& label, const std::string& count) {
    label.text += count;
    if (Animation* a = label.GetComponent<Animation>()) a->Play("popTextAnimation");
}
}  // namespace

void GamePlayDesign::SetFrontFlipTextCounter(std::string count) {
    AppendAndPop(*frontflipText, count);
}
void GamePlayDesign::SetBackFlipTextCounter(std::string count) {
    AppendAndPop(*backflipText, count);
}

void GamePlayDesign::ResetPlayCutscene() {
    // Lets Update go on to the countdown or the clock on its next frame. The music then starts
    // from its beginning, even if it was already playing.
    isPlayingCutScene = false;
    EnablePlayGpMusic();
    cutsceneSounds->SetActive(false);
    EnableHeliCop();
}

void GamePlayDesign::EnableHeliCop() {
    // Level 1 uses entry 0. A list that is too short and an empty entry both mean that the level
    // has no helicopter, which is not treated as an error.
    int i = selectedLevel - 1;
    if (i >= 0 && size_t(i) < helicopters.size() && helicopters[size_t(i)])
        helicopters[size_t(i)]->SetActive(true);
}

void GamePlayDesign::EnablePlayGpMusic() {
    // Unlike a helicopter the music is required, so a missing source is reported by name.
    AudioSource* music = gpsound->GetComponent<AudioSource>();
    if (!music) FailNullRef("AudioSource on GamePlayDesign.gpsound");
    music->set_enabled(true);
    music->Stop();  // from the beginning
    music->Play();
}

// ---- what the ride reaches ----

GameObject* GamePlayDesign::FindObject(LevelObject which) const {
    // The result is null when the scene left that field unset, so callers have to allow for null
    // even with a valid key.
    switch (which) {
        case LevelObject::HUD:
            return HUD.get();
        case LevelObject::map:
            return map.get();
        case LevelObject::mainCamera:
            return mainCamera.get();
        case LevelObject::_fireWorksParticles:
            return _fireWorksParticles.get();
        case LevelObject::backflipParticle:
            return backflipParticle.get();
        case LevelObject::frontflipParticle:
            return frontflipParticle.get();
        case LevelObject::LevelFailPanel:
            return LevelFailPanel.get();
        case LevelObject::LevelRetryPanel:
            return LevelRetryPanel.get();
    }
    // Reached only by a value outside the cases above. A new LevelObject needs its own case, or it
    // ends here as null.
    return nullptr;
}

// Works as FindObject does: an unset label and an unknown key both come back as null.
Text* GamePlayDesign::FindLabel(LevelLabel which) const {
    switch (which) {
        case LevelLabel::backflipText:
            return backflipText.get();
        case LevelLabel::frontflipText:
            return frontflipText.get();
        case LevelLabel::BFCount:
            return BFCount.get();
        case LevelLabel::FFCount:
            return FFCount.get();
        case LevelLabel::coinsScore:
            return coinsScore.get();
        case LevelLabel::LevelCompletedNumber:
            return LevelCompletedNumber.get();
        case LevelLabel::timeScore:
            return timeScore.get();
        case LevelLabel::TimerText:
            return TimerText.get();
    }
    return nullptr;
}

// Hands the final number to the LetterTyping on the chosen label and leaves the label's own text
// alone. An unset label or a missing LetterTyping is a failure here, where FindLabel would return
// null.
void GamePlayDesign::SetCountingTarget(LevelCount which, int value) {
    Text* label = nullptr;
    switch (which) {
        case LevelCount::FFScore:
            label = FFScore.get();
            break;
        case LevelCount::BFScore:
            label = BFScore.get();
            break;
        case LevelCount::LevelCompleteScore:
            label = LevelCompleteScore.get();
            break;
        case LevelCount::timeBonus:
            label = timeBonus.get();
            break;
        case LevelCount::totalScore:
            label = totalScore.get();
            break;
    }
    // An unknown key leaves label null too, so it is caught by this same test.
    if (!label) FailNullRef((std::string("GamePlayDesign.") + FieldName(which)).c_str());
    LetterTyping* countUp = label->GetComponent<LetterTyping>();
    if (!countUp) FailNullRef("LetterTyping");
    countUp->orginalValue = std::to_string(value);
}

// ---- dump ----

void GamePlayDesign::DumpState(Value& out) const {
    // Indexed by the number of runOutcome, so the names must keep the order of RunOutcome, and a
    // new outcome needs a name here before it is dumped.
    const char* names[] = {"none", "retrying", "completed", "failed"};
    out["outcome"] = names[int(runOutcome)];
    out["StartTimer"] = double(StartTimer);
    out["GameStartTimer"] = double(GameStartTimer);
    out["timeS"] = double(timeS);
    out["selectedLevel"] = selectedLevel;
    out["lvlcomplete"] = lvlcomplete;
    out["isCheckPointCollected"] = isCheckPointCollected;
    out["nowJump"] = nowJump;
}

// ---- declared fields and methods ----

void GamePlayDesign::Describe(TypeBuilder<GamePlayDesign>& t) {
    using G = GamePlayDesign;
    // The names are plain strings, separate from the members they stand for. Renaming a member
    // does not rename its entry, and data that uses the old string depends on it staying the same.
    t.field("StartTimer", &G::StartTimer)
        .field("GameStartTimer", &G::GameStartTimer)
        .field("loading_text", &G::loading_text)
        .field("minutes", &G::minutes)
        .field("seconds", &G::seconds)
        .field("TimerText", &G::TimerText)
        .field("GameTimerText", &G::GameTimerText)
        .field("SignalLightGreen", &G::SignalLightGreen)
        .field("HUD", &G::HUD)
        .field("lvlCompleteStars", &G::lvlCompleteStars)
        .field("LevelsToEnable", &G::LevelsToEnable)
        .field("BikesToEnable", &G::BikesToEnable)
        .field("Player", &G::Player)
        .field("LevelFailPanel", &G::LevelFailPanel)
        .field("LevelCompletePanel", &G::LevelCompletePanel)
        .field("LevelPausePanel", &G::LevelPausePanel)
        .field("LevelRetryPanel", &G::LevelRetryPanel)
        .field("LevelCompleteScore", &G::LevelCompleteScore)
        .field("LevelCompletedNumber", &G::LevelCompletedNumber)
        .field("BFScore", &G::BFScore)
        .field("FFScore", &G::FFScore)
        .field("BFCount", &G::BFCount)
        .field("FFCount", &G::FFCount)
        .field("coinsScore", &G::coinsScore)
        .field("timeScore", &G::timeScore)
        .field("timeBonus", &G::timeBonus)
        .field("totalScore", &G::totalScore)
        .field("Snow", &G::Snow)
        .field("OriginalFlag", &G::OriginalFlag)
        .field("ContAndrewardVideoButton", &G::ContAndrewardVideoButton)
        .field("_fireWorksParticles", &G::_fireWorksParticles)
        .field("levelToPlay", &G::levelToPlay)
        .field("isTestingLevel", &G::isTestingLevel)
        .field("endingParticles", &G::endingParticles)
        .field("_playerBike", &G::_playerBike)
        .field("isPlayingCutScene", &G::isPlayingCutScene)
        .field("mainCamera", &G::mainCamera)
        .field("selectedBike", &G::selectedBike)
        .field("selectedLevel", &G::selectedLevel)
        .field("backflipParticle", &G::backflipParticle)
        .field("frontflipParticle", &G::frontflipParticle)
        .field("rewardTypeDoubleCoins", &G::rewardTypeDoubleCoins)
        .field("doublecoinsButton", &G::doublecoinsButton)
        .field("playedthreeVo", &G::playedthreeVo)
        .field("playedtwoVo", &G::playedtwoVo)
        .field("playedOneVo", &G::playedOneVo)
        .field("playedGoVo", &G::playedGoVo)
        .field("startUpdate", &G::startUpdate)
        .field("threeTwoOneCalled", &G::threeTwoOneCalled)
        .field("_starTimerBarHandler", &G::_starTimerBarHandler)
        .field("map", &G::map)
        .field("_timeBar", &G::_timeBar)
        .field("retryingCount", &G::retryingCount)
        .field("retryCounter", &G::retryCounter)
        .field("lvlcomplete", &G::lvlcomplete)
        .field("gpsound", &G::gpsound)
        .field("cutsceneSounds", &G::cutsceneSounds)
        .field("frontflipText", &G::frontflipText)
        .field("backflipText", &G::backflipText)
        .field("helicopters", &G::helicopters)
        .field("promtDialog", &G::promtDialog)
        .field("hintText", &G::hintText)
        .field("hints", &G::hints)
        .field("startPoint", &G::startPoint)
        .field("delayInjump", &G::delayInjump)
        .field("nowJump", &G::nowJump);
    // LevelPause passes "showPauseAds" and "TimeScaleZero" to Invoke as strings, so renaming
    // either method means changing the string there as well as the entry here.
    t.method("AccButton", &G::AccButton)
        .method("BrakeingButton", &G::BrakeingButton)
        .method("LeftButton", &G::LeftButton)
        .method("RightButton", &G::RightButton)
        .method("JumpButton", &G::JumpButton)
        .method("NosButton", &G::NosButton)
        .method("LevelPause", &G::LevelPause)
        .method("LevelResume", &G::LevelResume)
        .method("TimeScaleZero", &G::TimeScaleZero)
        .method("showPauseAds", &G::showPauseAds)
        .method("SetFrontFlipTextCounter", &G::SetFrontFlipTextCounter)
        .method("SetBackFlipTextCounter", &G::SetBackFlipTextCounter)
        .method("ResetPlayCutscene", &G::ResetPlayCutscene)
        .method("EnableHeliCop", &G::EnableHeliCop)
        .method("EnablePlayGpMusic", &G::EnablePlayGpMusic)
        .method("LevelComplete", &G::LevelComplete)
        .method("AssignNullToCamera", &G::AssignNullToCamera)
        .method("Complete", &G::Complete)
        .method("LevelCompleteAds", &G::LevelCompleteAds)
        .method("LevelFail", &G::LevelFail)
        .method("Fail", &G::Fail)
        .method("LevelFailedAds", &G::LevelFailedAds)
        .method("TryAgainPanel", &G::TryAgainPanel)
        .method("RetryPanel", &G::RetryPanel)
        .method("ShowHints", &G::ShowHints)
        .method("startPrinting", &G::startPrinting)
        .method("GameButtonDesign", &G::GameButtonDesign)
        .method("ContinueLevelBySpendingCoins", &G::ContinueLevelBySpendingCoins)
        .method("RewardedVideoComplete", &G::RewardedVideoComplete)
        .method("RewardedVideo", &G::RewardedVideo)
        .method("reward", &G::reward)
        .method("rewardFail", &G::rewardFail)
        .method("RateUS", &G::RateUS)
        .method("ShowAds", &G::ShowAds)
        .method("ShowPracticePanel", &G::ShowPracticePanel);
}

}  // namespace sl
