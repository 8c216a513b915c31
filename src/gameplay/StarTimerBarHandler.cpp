/*
 * Drains a bar against the level's time budget and rates the finish by how much of it is left. The
 * first OnEnable copies the budgets from ReadFileData, derives the thresholds and markers, and
 * starts a one-second wait; after that Update eases the fill towards the share of time remaining.
 * CheckStarGained and StarPassed both read the current fill, the first to store a rating and the
 * second to set the icons. The level clock and the completion flag are statics of GamePlayDesign.
 */
#include "gameplay/StarTimerBarHandler.h"

#include <algorithm>
#include <cmath>

#include "gameplay/GamePlayDesign.h"
#include "gameplay/ReadFileData.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Time.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"
#include "state/GameConstants.h"
#include "state/StoredValues.h"

namespace sl {

namespace {
float At(const std::vector<float>& v, int i) {
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0.0f;
}
}  // namespace

// With no filler image the bar counts as full.
float StarTimerBarHandler::fill() const {
    return starTimerFiller ? starTimerFiller->fillAmount() : 1.0f;
}
void StarTimerBarHandler::set_fill(float f) {
    starTimerFiller->set_fillAmount(f);
}

void StarTimerBarHandler::Awake() {
    if (starTimerFiller) set_fill(1);
}

void StarTimerBarHandler::ReadLevelTimeFromFile() {
    // Filled with zeros first, so a missing or shorter table leaves the remaining levels without a
    // budget. The table is copied, not watched: ReadFileData has to be loaded before this runs.
    levelTimers.assign(GameConstants::maxLevel, 0.0f);
    ReadFileData* table = ReadFileData::sinstance_.get();
    if (!table) {
        Log::Warningf("{}: no level time table is loaded in this scene; no level has a star time",
                      ReadFileData::kPath);
        return;
    }
    for (int i = 0; i < GameConstants::maxLevel && size_t(i) < table->levelTimer.size(); ++i)
        levelTimers[size_t(i)] = float(table->levelTimer[size_t(i)]);
}

void StarTimerBarHandler::OnEnable() {
    // If the bar went off before its one-second wait was over, startTimerBar is still false and
    // the wait begins again in full.
    if (setUp_) {
        // Enabled again within the same scene (its object went off and on with the HUD):
        // go on from where the bar was instead of refilling it.
        if (!startTimerBar) StartCoroutine(StartBarAfterDelay());
        return;
    }
    setUp_ = true;
    ReadLevelTimeFromFile();
    set_fill(1);
    startTimerBar = false;
    selectedLevel = stored::ReadInt(GameConstants::_selectedLevel, 1) - 1;
    // An index outside a list reads as 0. For T that means no budget; for P it makes starlimit 1 -
    // T / T = 0, so all the thresholds fall to 0.
    float T = At(levelTimers, selectedLevel);
    float P = At(levelPerfectTimers, selectedLevel);
    hasBudget_ = std::isfinite(T) && T > 0;
    budget_ = hasBudget_ ? T : 0;

    // With T = 60 and P = 30, starlimit is 1 - 30 / 60 = 0.5: three stars need half the bar and
    // two need a quarter, and star3 and star2 stand at 245 and 122.5.
    starPos1 = 0;
    // P / T, written as the bar's designers think of it: the share of the budget that
    // the perfect time leaves over. With no budget, three stars need the full bar it keeps.
    starlimit = hasBudget_ ? 1 - (T - P) / T : 1.0f;
    starPos2 = starlimit * 0.5f;
    starPos3 = starlimit;
    // This marker has a fixed place, while the threshold for one star is a fill of 0.
    if (star1) star1->set_localPosition({kFirstMarkerX, 0, 0});
    if (star2) star2->set_localPosition({starlimit * 0.5f * kBarLength, 0, 0});
    if (star3) star3->set_localPosition({starlimit * kBarLength, 0, 0});
    StartCoroutine(StartBarAfterDelay());
}

Routine StarTimerBarHandler::StartBarAfterDelay() {
    co_await Wait(1.0f);
    startTimerBar = true;
}

float StarTimerBarHandler::EaseFill(float fill, float budget, float timeS, float dt) {
    // Written as a negation so that a NaN budget also leaves the fill alone.
    if (!(budget > 0)) return fill;
    // Once the clock passes the budget the target is negative, which lets the eased fill actually
    // get down to 0 instead of only nearing it.
    float target = (budget - timeS) / budget;
    // Covers a dt share of the gap, so the bar trails the clock: from 0.6 towards 0.5 with dt 0.1
    // it moves to 0.59. Capping dt at 1 makes a very long frame land on the target rather than
    // overshoot it.
    return fill + (target - fill) * std::min(dt, 1.0f);
}

void StarTimerBarHandler::Update() {
    // The fill stops moving once the level is complete, so a rating taken afterwards does not
    // depend on how long the finish screen has been up.
    if (!startTimerBar || GamePlayDesign::isLevelComplete || !hasBudget_) return;
    set_fill(EaseFill(fill(), budget_, GamePlayDesign::timeS, Time::deltaTime));
}

int StarTimerBarHandler::StarsForFill(float f, float pos1, float pos2, float pos3) {
    // Tested from the highest threshold down. Equality has to count here: without a budget both
    // the fill and pos3 are 1, and a strict comparison would give two stars.
    if (f >= pos3) return 3;
    if (f >= pos2) return 2;
    if (f > pos1) return 1;
    return 0;
}

int StarTimerBarHandler::CheckStarGained() {
    gaindStar = StarsForFill(fill(), starPos1, starPos2, starPos3);
    // Uses the selectedLevel and thresholds set by OnEnable, so that must have run first. The new
    // rating is written without comparing it with the stored one.
    PlayerPrefs::SetInt(GameConstants::Key(GameConstants::star, selectedLevel), gaindStar);
    return gaindStar;
}

void StarTimerBarHandler::StarPassed() {
    float f = fill();
    // The icons compare strictly, unlike the stored rating.
    int held = f > starPos3 ? 3 : f > starPos2 ? 2 : f > starPos1 ? 1 : 0;
    Image* icons[3] = {star1Image.get(), star2Image.get(), star3Image.get()};
    for (int i = 0; i < 3; ++i)
        if (icons[i]) icons[i]->sprite = i < held ? starActiveSprite : starDeactiveSprite;
}

void StarTimerBarHandler::DumpState(Value& out) const {
    out["budget"] = double(budget_);
    out["starlimit"] = double(starlimit);
    out["gaindStar"] = gaindStar;
}

void StarTimerBarHandler::Describe(TypeBuilder<StarTimerBarHandler>& t) {
    t.field("levelTimers", &StarTimerBarHandler::levelTimers)
        .field("levelPerfectTimers", &StarTimerBarHandler::levelPerfectTimers)
        .field("starTimerFiller", &StarTimerBarHandler::starTimerFiller)
        .field("star1", &StarTimerBarHandler::star1)
        .field("star2", &StarTimerBarHandler::star2)
        .field("star3", &StarTimerBarHandler::star3)
        .field("selectedLevel", &StarTimerBarHandler::selectedLevel)
        .field("starPos1", &StarTimerBarHandler::starPos1)
        .field("starPos2", &StarTimerBarHandler::starPos2)
        .field("starPos3", &StarTimerBarHandler::starPos3)
        .field("gaindStar", &StarTimerBarHandler::gaindStar)
        .field("star1Image", &StarTimerBarHandler::star1Image)
        .field("star2Image", &StarTimerBarHandler::star2Image)
        .field("star3Image", &StarTimerBarHandler::star3Image)
        .field("starActiveSprite", &StarTimerBarHandler::starActiveSprite)
        .field("starDeactiveSprite", &StarTimerBarHandler::starDeactiveSprite)
        .field("starlimit", &StarTimerBarHandler::starlimit)
        .field("startTimerBar", &StarTimerBarHandler::startTimerBar);
    t.method("CheckStarGained", &StarTimerBarHandler::CheckStarGained)
        .method("StarPassed", &StarTimerBarHandler::StarPassed)
        .method("ReadLevelTimeFromFile", &StarTimerBarHandler::ReadLevelTimeFromFile);
}

}  // namespace sl
