/*
 * Times the ride between checkpoints by watching the bike's x pass the flags, and turns each
 * section into a line of text with its gap to the best run. Start sorts the flags, and FindBody
 * sets where counting begins, again for each new bike. LateUpdate finds the crossings and passes
 * them to Passed, and the end of the ride to Finished. KeepAsBest writes the times to the store,
 * from which LoadBest takes them in a later run. The pause panel is dressed from the same splits
 * and from the furthest checkpoint reached.
 */
#include "gameplay/PracticeRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "gameplay/GamePlayDesign.h"
#include "gameplay/GhostRun.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Transform.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "state/GameConstants.h"
#include "state/RunState.h"

namespace sl {

// Static, so it outlives the scene's component. Progress made in practice is kept only here, not
// in the store. The index is the level number, 0 to 15.
std::array<int, 16> PracticeRun::reachedThisSession_{};

PracticeRun* PracticeRun::Find() {
    GamePlayDesign* gp = GamePlayDesign::Instance();
    return gp ? gp->GetComponent<PracticeRun>() : nullptr;
}

void PracticeRun::Start() {
    level_ = GamePlayDesign::Instance();
    if (!level_) return;
    levelNumber_ = level_->selectedLevel;
    practising_ = PracticeState::active;
    // A continue goes on from a checkpoint: its splits are not those of a whole run.
    whole_ = !practising_ && !GamePlayDesignState::isCheckPointCollected;

    for (GameObject* flag : GameObject::FindGameObjectsWithTag("signal"))
        checkpoints_.push_back(flag->transform()->position());
    // From here on an index is the order along the course, which the crossing loop and FindBody's
    // scan both rely on.
    std::sort(checkpoints_.begin(), checkpoints_.end(),
              [](const Vector3& a, const Vector3& b) { return a.x < b.x; });
    // -1 marks a checkpoint not passed; KeepAsBest looks for it.
    times_.assign(checkpoints_.size(), -1.0f);

    // Needs the sorted checkpoints to find the first one ahead.
    FindBody();
    if (GameObject* go = GameObject::Find("PracticeSplits")) {
        label_ = go->GetComponent<Text>();
        if (label_ && practising_)
            label_->text = fmt::format("Practice from checkpoint {}", PracticeState::from);
        go->SetActive(practising_);
    }
}

void PracticeRun::FindBody() {
    bike_ = level_->Player ? level_->Player.get() : level_->_playerBike.get();
    Transform* body = bike_ ? bike_->transform()->Find("body") : nullptr;
    // Without a "body" child the bike's root is followed instead.
    body_ = body ? body : (bike_ ? bike_->transform() : nullptr);
    // The old bike's last position must not be joined to the new one's, or the jump would count as
    // riding.
    haveLast_ = false;
    // The sections ahead begin at the first checkpoint past where this bike stands.
    float x = body_ ? body_->position().x : 0.0f;
    // The 0.01 lets a bike placed right on a flag count as past it. With flags at 50 and 120 and a
    // bike at 50, next_ and section_ become 1, and the first split reads "1 to 2" or, with no flag
    // after those, "2 to finish" once 120 is passed.
    next_ = 0;
    while (next_ < checkpoints_.size() && checkpoints_[next_].x <= x + 0.01f) ++next_;
    section_ = next_;
    sectionStart_ = level_->RunTime();
}

void PracticeRun::LoadBest() {
    std::string key = GameConstants::Key(GameConstants::ghostSplits, levelNumber_);
    // No stored splits is the normal state before a best run, so it logs nothing.
    if (!PlayerPrefs::HasKey(key)) return;
    auto ignore = [this](const std::string& why) {
        Log::Warningf(
            "Practice: the best splits of level {} cannot be used ({}); they are ignored until the "
            "next best finish",
            levelNumber_, why);
    };
    BestSplits splits;
    std::string error;
    if (!BestSplits::FromText(PlayerPrefs::GetString(key), splits, error)) return ignore(error);
    GhostRun* ghost = GetComponent<GhostRun>();
    if (!ghost || !ghost->hasBest()) {
        // An unreadable track has had its own line; splits without any track are strays.
        if (!PlayerPrefs::HasKey(GameConstants::Key(GameConstants::ghostTrack, levelNumber_)))
            ignore("no best run goes with them");
        return;
    }
    // Splits and track are stored under separate keys. The finish time in whole milliseconds is
    // what ties them together.
    if (BestSplits::Millis(ghost->best().time) != splits.finishMs)
        return ignore("they belong to another run than the best one");
    // With another number of checkpoints the sections would no longer line up by index.
    if (splits.checkpointMs.size() != checkpoints_.size())
        return ignore(fmt::format("{} checkpoints, the course has {}", splits.checkpointMs.size(),
                                  checkpoints_.size()));
    // Set only after every check has passed, so rejected splits never reach the labels.
    best_ = std::move(splits);
    hasBest_ = true;
}

void PracticeRun::LateUpdate() {
    if (!level_ || finished_) return;
    if (!loaded_) {
        loaded_ = true;  // after GhostRun's Start, which loads the track these belong to
        LoadBest();
    }
    GameObject* now = level_->Player ? level_->Player.get() : nullptr;
    // An empty Player is not taken for a change; the last known bike is kept.
    if (now && now != bike_) {
        // A bike respawned at a checkpoint: what follows is no longer one whole ride.
        whole_ = false;
        FindBody();
    }
    float t = level_->RunTime();
    switch (GamePlayDesign::runOutcome) {
        case RunOutcome::Completed:
            Finished(t);
            return;
        // Only a ride still going on reaches the code below. A fall drops the last position, so
        // nothing is interpolated across it.
        case RunOutcome::None:
            break;
        default:
            haveLast_ = false;
            return;
    }
    if (level_->Countdown() >= 0 || level_->PlayingCutScene() || !body_) return;
    float x = body_->position().x;
    if (!haveLast_) {
        // The first frame only sets a base. A flag already reached then gets the current time,
        // since x equals lastX_.
        lastX_ = x;
        lastT_ = t;
        haveLast_ = true;
    }
    // Each checkpoint is passed between two frames: its time is placed between them.
    while (next_ < checkpoints_.size() && x >= checkpoints_[next_].x) {
        float cx = checkpoints_[next_].x;
        // From x 48 at 10.00 s to 52 at 10.02 s, a flag at 50 gives u = 0.5 and the time 10.01. If
        // x has not grown, u is 1, which also avoids dividing by zero.
        float u = x > lastX_ ? std::clamp((cx - lastX_) / (x - lastX_), 0.0f, 1.0f) : 1.0f;
        Passed(next_, lastT_ + (t - lastT_) * u);
        ++next_;
    }
    lastX_ = x;
    lastT_ = t;
}

void PracticeRun::Passed(size_t checkpoint, float t) {
    times_[checkpoint] = t;
    // The count is one more than the index: passing flag 0 means one checkpoint reached.
    int count = int(checkpoint) + 1;
    // The cast turns a negative level into a huge number, so one test covers both ends of the
    // array.
    if (size_t(levelNumber_) < reachedThisSession_.size())
        reachedThisSession_[size_t(levelNumber_)] =
            std::max(reachedThisSession_[size_t(levelNumber_)], count);
    if (!practising_) {
        std::string key = GameConstants::Key(GameConstants::checkpointsReached, levelNumber_);
        // The stored count only rises; a shorter ride later does not lower it.
        if (PlayerPrefs::GetInt(key, 0) < count) PlayerPrefs::SetInt(key, count);
    }
    // The split is shown before section_ and sectionStart_ move on, as it belongs to the section
    // just ended.
    ShowSplit(section_, t - sectionStart_);
    section_ = checkpoint + 1;
    sectionStart_ = t;
}

void PracticeRun::Finished(float t) {
    // Stops LateUpdate from here on, so the last section is added once.
    finished_ = true;
    ShowSplit(section_, t - sectionStart_);
}

void PracticeRun::ShowSplit(size_t i, float seconds) {
    // -1 tells SplitText to leave the comparison out.
    float best = hasBest_ && i < best_.sections() ? best_.Section(i) : -1.0f;
    splitText_ = SplitText(i, checkpoints_.size() + 1, seconds, best);
    // Kept in every ride, but the pause panel shows the list only in practice.
    rideSplits_.push_back(splitText_);
    if (practising_ && label_) {
        label_->text = splitText_;
        label_->gameObject()->SetActive(true);
    }
}

std::string PracticeRun::SplitText(size_t i, size_t count, float seconds, float best) {
    // Section 0 starts at the start line, and section i at checkpoint i counted from 1. count is
    // the number of sections, one more than the checkpoints.
    std::string from = i == 0 ? "Start" : std::to_string(i);
    std::string to = i + 1 >= count ? "finish" : std::to_string(i + 1);
    long tenths = std::lround(double(seconds) * 10.0);
    std::string text = fmt::format("{} to {}: {:.1f} s", from, to, double(tenths) / 10.0);
    if (best < 0) return text;
    long bestTenths = std::lround(double(best) * 10.0);
    // Both times are rounded before subtracting so the line adds up. 12.34 s against 12.96 s reads
    // 12.3 and 13.0 with -0.7, where the raw difference would give -0.6.
    long d = tenths - bestTenths;  // the difference of the two figures shown
    std::string delta =
        d == 0 ? "level" : fmt::format("{}{:.1f}", d > 0 ? "+" : "-", double(std::labs(d)) / 10.0);
    return text + fmt::format(" (best {:.1f} s, {})", double(bestTenths) / 10.0, delta);
}

void PracticeRun::KeepAsBest(float finishTime) {
    std::string key = GameConstants::Key(GameConstants::ghostSplits, levelNumber_);
    // On a course without checkpoints all_of is true, and a whole ride stores just its finish
    // time.
    bool all = whole_ && std::all_of(times_.begin(), times_.end(), [](float t) { return t >= 0; });
    if (!all) {
        // The new best has no whole splits: old ones would belong to a track that is gone.
        if (PlayerPrefs::HasKey(key)) PlayerPrefs::DeleteKey(key);
        return;
    }
    BestSplits splits;
    splits.finishMs = BestSplits::Millis(finishTime);
    // The cap keeps a checkpoint time from ending up after the finish.
    for (float t : times_) splits.checkpointMs.push_back(std::min(BestSplits::Millis(t), splits.finishMs));
    PlayerPrefs::SetString(key, splits.ToText());
}

int PracticeRun::reached() const {
    int stored = PlayerPrefs::GetInt(GameConstants::Key(GameConstants::checkpointsReached, levelNumber_), 0);
    int session =
        size_t(levelNumber_) < reachedThisSession_.size() ? reachedThisSession_[size_t(levelNumber_)] : 0;
    // The clamp holds the result to the flags this course has, even if the store says more.
    return std::clamp(std::max(stored, session), 0, int(checkpoints_.size()));
}

GameObject* PracticeRun::PauseChild(const std::string& path) const {
    // Null stands for a missing panel or child; callers then skip that part.
    if (!level_ || !level_->LevelPausePanel) return nullptr;
    Transform* t = level_->LevelPausePanel->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

void PracticeRun::ShowStrip(bool show) {
    GameObject* strip = PauseChild("PracticeStrip");
    if (!strip) return;
    strip->SetActive(show);
    int n = int(checkpoints_.size()), reach = reached();
    for (int k = 1; k <= kStripButtons; ++k) {
        Transform* t = strip->transform()->Find("practiceFrom" + std::to_string(k));
        if (!t) continue;
        // Buttons beyond the course's checkpoints are hidden; those not yet reached stay visible
        // but cannot be pressed.
        t->gameObject()->SetActive(k <= n);
        // The level's checkpoints stand centred on the strip, a button's width and a gap apart.
        if (auto* rect = t->gameObject()->GetComponent<RectTransform>()) {
            // With three checkpoints the middle is 2, so the buttons stand at -1, 0 and +1
            // pitches; with four, at -1.5 to +1.5. Only x changes.
            Vector2 at = rect->anchoredPosition();
            rect->set_anchoredPosition(
                {(float(k) - float(std::min(n, kStripButtons) + 1) / 2.0f) * kStripPitch, at.y});
        }
        if (Button* b = t->gameObject()->GetComponent<Button>()) b->interactable = k <= reach;
    }
    // One of the two texts shows: the hint when nothing has been reached, otherwise the caption.
    if (Transform* none = strip->transform()->Find("PracticeNone")) none->gameObject()->SetActive(reach == 0);
    if (Transform* caption = strip->transform()->Find("Caption")) caption->gameObject()->SetActive(reach > 0);
}

void PracticeRun::DressPausePanel(bool rideOver) {
    if (GameObject* title = PauseChild("Board/Title"))
        if (Text* t = title->GetComponent<Text>()) t->text = practising_ ? "PRACTICE" : "PAUSED";
    if (GameObject* b = PauseChild("Board/practice")) b->SetActive(!practising_);
    if (GameObject* b = PauseChild("Board/practiceLeave")) b->SetActive(practising_);
    // A ride that is over has nothing to resume, so the button goes and, in practice, the list of
    // splits appears.
    if (GameObject* b = PauseChild("Board/LevelResume")) b->SetActive(!rideOver);
    if (GameObject* result = PauseChild("Board/PracticeResult")) {
        result->SetActive(practising_ && rideOver);
        std::string lines;
        // One split to a line, with the break placed before every line but the first.
        for (const std::string& split : rideSplits_) lines += (lines.empty() ? "" : "\n") + split;
        if (Text* t = result->GetComponent<Text>())
            t->text = lines.empty() ? "No checkpoint passed this time" : lines;
    }
    ShowStrip(practising_);
}

void PracticeRun::DumpState(Value& out) const {
    out["practiceActive"] = practising_;
    // Outside practice this reports 0 and not whatever PracticeState still holds.
    out["practiceFrom"] = practising_ ? PracticeState::from : 0;
    out["practiceSection"] = int(section_);
    out["practiceSplitText"] = splitText_;
    out["practiceReached"] = reached();
    out["practiceBestSplits"] = hasBest_;
}

void PracticeRun::Describe(TypeBuilder<PracticeRun>&) {}

}  // namespace sl
