/*
 * Samples the poses of the bike's bodies during a run, stores the fastest completed run of each
 * level as text in PlayerPrefs, and plays it back as a tinted figure beside the rider. Start
 * collects the bodies and checkpoints and loads the stored run; LateUpdate then moves the figure,
 * samples the bike, reports the time gap at checkpoints and hands over to Finish when the run
 * completes. Once Start has set recording_, it is only ever cleared, so a run that is disqualified
 * stays so. frame_ picks the body whose position stands for the whole bike.
 */
#include "gameplay/GhostRun.h"

#include <algorithm>
#include <cmath>

#include "gameplay/Checkpoint.h"
#include "gameplay/GamePlayDesign.h"
#include "gameplay/PracticeRun.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/script/Registry.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "state/GameConstants.h"

namespace sl {
namespace {

// A body's path below the bike's root ("rider/hips").
std::string PathBelow(const Transform* t, const Transform* root) {
    std::string path;
    // Climbs towards the root, putting each parent's name in front; the root itself gives an empty
    // path.
    for (; t && t != root; t = t->parent())
        path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    return path;
}

PlanarPose PoseOf(const Transform& t) {
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    // For a turn about z, q.z and q.w are the sine and cosine of half the angle, hence the
    // doubling: 90 degrees gives 0.707 for both, atan2 gives pi/4, and the result is pi/2.
    return {p.x, p.y, 2.0f * std::atan2(q.z, q.w)};  // the bodies turn about z only
}

}  // namespace

void GhostRun::Start() {
    level_ = GamePlayDesign::Instance();
    if (!level_) return;
    levelNumber_ = level_->selectedLevel;
    // A missing setting and a stored 0 both show the ghost; other values hide it.
    showGhost_ = PlayerPrefs::GetInt(GameConstants::ghost, 0) == 0;
    // A continue goes on from a checkpoint: not a whole run.
    recording_ = !GamePlayDesign::isCheckPointCollected && !PracticeState::active;
    // Has to follow the line that sets recording_, which it may clear, and precede LoadBest, which
    // uses frame_ and bike_.
    FindBodies();
    for (Checkpoint* point : FindObjectsOfType<Checkpoint>())
        checkpoints_.push_back(point->transform()->position().x);
    // CheckGaps walks this list once from left to right, so it must ascend.
    std::sort(checkpoints_.begin(), checkpoints_.end());
    if (level_->HUD)
        if (Transform* t = level_->HUD->transform()->Find("GhostGap"))
            hudLabel_ = t->gameObject()->GetComponent<Text>();
    if (hudLabel_) hudLabel_->gameObject()->SetActive(false);
    LoadBest();
}

void GhostRun::LoadBest() {
    std::string key = GameConstants::Key(GameConstants::ghostTrack, levelNumber_);
    if (!PlayerPrefs::HasKey(key)) return;
    std::string error;
    if (!PoseTrack::FromText(PlayerPrefs::GetString(key), best_, error) || best_.bodies.empty()) {
        Log::Warningf(
            "Ghost: the best run of level {} cannot be read ({}); it is ignored until the next finish",
            levelNumber_, error.empty() ? "no bodies" : error);
        best_ = PoseTrack{};
        return;
    }
    hasBest_ = true;
    // Practice starts at a checkpoint: the ghost goes on from where it passed it.
    if (PracticeState::active && !best_.bodies.empty())
        practiceOffset_ = std::max(
            0.0f, best_.TimeAtX(std::min(frame_, best_.bodies.size() - 1), PracticeState::startPoint.x));
    // Only the figure is skipped: hasBest_ and practiceOffset_ are set by now, because Finish and
    // the clock use them with the ghost hidden too.
    if (!showGhost_) return;
    // The ghost's bike as the scene holds it (its container keeps every bike), else the one ridden.
    GameObject* source = nullptr;
    if (level_->BikesToEnable) {
        Transform* bikes = level_->BikesToEnable->transform();
        if (best_.bike >= 0 && best_.bike < bikes->childCount())
            source = bikes->GetChild(best_.bike)->gameObject();
    }
    if (!source) source = bike_.get();
    if (source) figure_.Build(*source, best_.bodies, kTint, "Ghost");
    ShowGhost(0);
}

// Starts an empty track for the current bike. run_.bodies, run_.depth and bodies_ are filled
// together, so one index means the same body in all three.
void GhostRun::FindBodies() {
    bike_ = level_->Player ? level_->Player.get() : level_->_playerBike.get();
    run_ = PoseTrack{};
    run_.rate = kRate;
    run_.bike = level_->selectedBike;
    bodies_.clear();
    if (!bike_) {
        recording_ = false;
        return;
    }
    for (Rigidbody* body : bike_->GetComponentsInChildren<Rigidbody>(true)) {
        Transform* t = body->gameObject()->transform();
        std::string path = PathBelow(t, bike_->transform());
        // Read before the push, so it is the index this body is about to get: with two bodies
        // listed already, frame_ becomes 2.
        if (path == "body") frame_ = bodies_.size();
        run_.bodies.push_back(path);
        // A pose holds only x, y and an angle, so z is kept once per body and given back in
        // ShowGhost.
        run_.depth.push_back(t->position().z);
        bodies_.push_back(t);
    }
    if (bodies_.empty()) recording_ = false;
}

void GhostRun::LateUpdate() {
    if (!level_ || done_) return;
    bool riding = level_->Countdown() < 0 && !level_->PlayingCutScene();
    float t = (riding ? level_->RunTime() : 0.0f) + practiceOffset_;
    ShowGhost(replayAt >= 0 ? replayAt : t);

    switch (GamePlayDesign::runOutcome) {
        case RunOutcome::Completed:
            Finish(t);
            return;
        case RunOutcome::None:
            break;
        default:
            // StartRunFromCheckpoint can set the outcome back to None, but recording_ stays false
            // for the rest of the run.
            recording_ = false;  // a crash or a fall: this run keeps nothing
            break;
    }
    // A bike respawned at a checkpoint is not the one the run started with: it is still
    // sampled for the replay, but the run can no longer be the best.
    GameObject* now = level_->Player ? level_->Player.get() : nullptr;
    if (now != bike_.get()) {
        recording_ = false;
        if (now) {
            FindBodies();
            recording_ = false;
            // Otherwise the next Sample would blend the old bike's last poses into the new bike's
            // first ones.
            previous_.clear();
        }
    }
    if (riding && (recording_ || onSample)) Sample(t);
    if (riding) CheckGaps(t);
    ShowLabels();
}

float GhostRun::Clock() const {
    return (level_ ? level_->RunTime() : 0.0f) + practiceOffset_;
}

void GhostRun::ShowLabels() {
    bool show = replayAt < 0 && Time::time - gapShownAt_ < kLabelSeconds;
    if (hudLabel_ && hudLabel_->gameObject()->activeSelf() != show) hudLabel_->gameObject()->SetActive(show);
    if (!label_) return;
    // With the tracked body gone, only the label over the bike is hidden; the HUD label still runs
    // its time.
    bool over = show && bike_ && !bodies_.empty() && bodies_[frame_];
    label_->SetActive(over);
    if (over) label_->transform()->set_position(bodies_[frame_]->position() + Vector3{0, 1.6f, 0});
}

void GhostRun::Sample(float t) {
    std::vector<PlanarPose> now;
    now.reserve(bodies_.size());
    for (const Ref<Transform>& body : bodies_) {
        if (!body) {
            recording_ = false;
            previous_.clear();
            return;
        }
        now.push_back(PoseOf(*body));
    }
    if (previous_.empty()) {
        previous_ = now;
        previousTime_ = 0;
        if (samples_ > 0 || t > 1 / kRate) {  // after a gap (a respawned bike, practice): from now on
            previousTime_ = t;
            // Rounding up puts the next sample at or after t, so the gap is not filled in. At a
            // rate of 20, t = 3.02 gives 61 samples and a next time of 3.05.
            samples_ = size_t(std::ceil(t * kRate));
            nextSample_ = float(samples_) / kRate;
        }
    }
    // Samples fall between frames: each one is placed between the frames around it.
    std::vector<PlanarPose> at(now.size());
    // A long frame can yield several samples and a short one none. With frames at 1.00 and 1.06, a
    // sample due at 1.03 gets u = 0.5.
    while (nextSample_ <= t) {
        float span = t - previousTime_;
        float u = span > 0 ? std::clamp((nextSample_ - previousTime_) / span, 0.0f, 1.0f) : 1.0f;
        for (size_t i = 0; i < now.size(); ++i) {
            const PlanarPose& a = previous_[i];
            const PlanarPose& b = now[i];
            // The remainder takes the shorter way round: from 3.1 to -3.1 is a turn of about
            // +0.08, not -6.2.
            at[i] = {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u,
                     a.angle + std::remainder(b.angle - a.angle, 6.2831853f) * u};
        }
        if (recording_) run_.Add(at);
        if (onSample) onSample(nextSample_, at);
        // Worked out from the count, so rounding errors do not add up as they would by adding a
        // step each time.
        nextSample_ = float(++samples_) / kRate;
    }
    previous_ = std::move(now);
    previousTime_ = t;
}

void GhostRun::Finish(float t) {
    done_ = true;
    if (hasBest_) ShowGap(t - best_.time);
    if (!recording_ || run_.sampleCount() < 2) return;
    // A tie keeps the stored run.
    if (hasBest_ && !(t < best_.time)) return;
    run_.time = t;
    std::string text = run_.ToText();
    PlayerPrefs::SetString(GameConstants::Key(GameConstants::ghostTrack, levelNumber_), text);
    if (PracticeRun* splits = GetComponent<PracticeRun>()) splits->KeepAsBest(t);  // same frame, same commit
    Log::Infof("Ghost: a new best run of level {} in {:.2f} s ({} samples, {} bytes)", levelNumber_, t,
               run_.sampleCount(), text.size());
}

void GhostRun::ShowGhost(float t) {
    if (!figure_.built()) return;
    best_.PosesAt(t, drawn_);
    for (size_t i = 0; i < drawn_.size(); ++i)
        figure_.Pose(i, drawn_[i].x, drawn_[i].y, i < best_.depth.size() ? best_.depth[i] : 0.0f,
                     drawn_[i].angle);
}

void GhostRun::CheckGaps(float t) {
    if (bodies_.empty() || !bodies_[frame_]) return;
    float x = bodies_[frame_]->position().x;
    // A fast frame may pass several checkpoints. The index only moves forward, so riding back and
    // over one again reports nothing.
    while (nextCheckpoint_ < checkpoints_.size() && x >= checkpoints_[nextCheckpoint_]) {
        float ghostAt =
            hasBest_ ? best_.TimeAtX(std::min(frame_, best_.bodies.size() - 1), checkpoints_[nextCheckpoint_])
                     : -1;
        // A negative time from the track means there is nothing to compare with, and the
        // checkpoint is passed silently.
        if (ghostAt >= 0) ShowGap(t - ghostAt);
        ++nextCheckpoint_;
    }
}

std::string GhostRun::GapText(float gap) {
    // Rounded before the sign is read: -0.26 becomes "0.3 s ahead", while 0.04 and -0.04 both
    // become "level".
    float tenths = std::round(gap * 10.0f) / 10.0f;
    if (tenths == 0.0f) return "level";
    return fmt::format("{:.1f} s {}", std::fabs(tenths), tenths < 0 ? "ahead" : "behind");
}

void GhostRun::ShowGap(float gap) {
    if (!showGhost_) return;
    gap_ = gap;
    gapText_ = GapText(gap);
    gapShownAt_ = Time::time;
    if (!label_) {
        label_ = GameObject::Create("GhostGap");
        labelText_ = label_->AddComponent<TextMesh>();
        labelText_->characterSize = 0.45f;
        labelText_->fontStyle = FontStyle::Bold;
    }
    labelText_->text = gapText_;
    // The colour goes by the unrounded gap, so -0.04 reads "level" in the colour for ahead.
    labelText_->color = gap < 0 ? Color{0.45f, 1.0f, 0.45f, 1} : Color{1.0f, 0.55f, 0.4f, 1};
    if (hudLabel_) {
        hudLabel_->text = "Ghost: " + gapText_;
        hudLabel_->color = labelText_->color;
    }
    if (bike_ && !bodies_.empty() && bodies_[frame_])
        label_->transform()->set_position(bodies_[frame_]->position() + Vector3{0, 1.6f, 0});
    // Finish relies on this call, since LateUpdate returns right after it and does no more work
    // from then on.
    ShowLabels();
}

// The figure and the floating label were created here at run time, so they are removed here; the
// HUD label belongs to the scene and is left alone.
void GhostRun::OnDestroy() {
    figure_.Destroy();
    if (label_) Object::Destroy(label_.get());
}

// The gap values are the last ones shown and outlast the labels. The best time is that of the
// loaded run, 0 without one, and a run just stored does not change it.
void GhostRun::DumpState(Value& out) const {
    out["ghostActive"] = active();
    out["ghostGapText"] = gapText_;
    out["ghostGap"] = double(gap_);
    out["ghostBestTime"] = double(hasBest_ ? best_.time : 0.0f);
    out["ghostRecording"] = recording_;
    out["ghostSamples"] = int(run_.sampleCount());
}

void GhostRun::Describe(TypeBuilder<GhostRun>&) {}

}  // namespace sl
