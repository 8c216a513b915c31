/*
 * Records a sliding window of rider poses and camera placements during the ride and plays it back
 * over the frozen scene. Samples reach Keep through the ghost's callback, while the KeepCamera
 * coroutine adds the camera at the end of a frame; both are stamped with the ghost's clock, so one
 * time looks up both. Update notes the moment of a crash, which freezes the two buffers and makes
 * Play possible. During playback Update moves at_ forward and LateUpdate turns it into a figure
 * pose and a camera pose. Play saves what it changes, and End with the Update after it puts that
 * back.
 */
#include "gameplay/InstantReplay.h"

#include <algorithm>
#include <cmath>

#include "gameplay/GamePlayDesign.h"
#include "gameplay/GhostRun.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/script/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "ride/CameraRigs.h"
#include "ride/Motorcycle_Controller.h"
#include "services/BigBannerAd.h"

namespace sl {
namespace {

// The panels' "replay" buttons: objects of that name anywhere below the panel.
void FindReplayButtons(Transform* t, std::vector<Button*>& out) {
    // The root itself is tested too, and a match does not stop the descent.
    if (t->gameObject()->name() == "replay")
        if (Button* b = t->gameObject()->GetComponent<Button>()) out.push_back(b);
    for (Transform* child : t->children()) FindReplayButtons(child, out);
}

}  // namespace

// The camera the view is drawn from: the ride's damped 2D camera, which follows the rig on
// the level's main camera object, or else the main camera.
Transform* InstantReplay::View() const {
    // Reads level_ without a test in the last line, so callers check it first. The result can be
    // null.
    if (SmoothCamera2D* smooth = SmoothCamera2D::instance.get()) return smooth->transform();
    if (Camera* main = Camera::main()) return main->transform();
    if (!Camera::allCameras().empty()) return Camera::allCameras().front()->transform();
    return level_->mainCamera ? level_->mainCamera->transform() : nullptr;
}

void InstantReplay::Start() {
    level_ = GamePlayDesign::Instance();
    ghost_ = GetComponent<GhostRun>();
    // A null level_ is the off switch: Update, Play and KeepCamera test it and then do nothing.
    if (!ghost_) level_ = nullptr;  // nothing to keep
    if (!level_) return;
    // The callback holds a bare this, so OnDestroy has to clear it.
    ghost_->onSample = [this](float t, const std::vector<PlanarPose>& poses) { Keep(t, poses); };
    // The caption is looked up beside the HUD, not inside it: FadePanels turns the HUD's group
    // invisible, and a caption below it would vanish too.
    if (level_->HUD && level_->HUD->transform()->parent())
        if (Transform* t = level_->HUD->transform()->parent()->Find("ReplayCaption"))
            caption_ = t->gameObject();
    StartCoroutine(KeepCamera());
    ShowReplayButtons();
}

// ---- keeping the last seconds ----

void InstantReplay::Keep(float t, const std::vector<PlanarPose>& poses) {
    if (playing_ || poses.empty()) return;
    // Dropping samples from here on freezes the ring. Otherwise a wreck lying still would push the
    // ride out of it.
    if (crashAt_ >= 0 && t > crashAt_ + kAfter) return;
    if (poses.size() != bodies_) {  // another bike (a respawn): start again
        bodies_ = poses.size();
        // Four seconds at 20 Hz are 80 steps, which need 81 samples to have both ends.
        capacity_ = size_t(std::lround(kSeconds * kRate)) + 1;
        times_.assign(capacity_, 0);
        poses_.assign(capacity_ * bodies_, {});
        head_ = count_ = 0;
    }
    // In a full ring this slot is the oldest one: with capacity 81 and head_ 5, (5 + 81) % 81 is
    // 5. It is overwritten and head_ moves on to 6, so count_ stays at 81.
    size_t slot = (head_ + count_) % capacity_;
    if (count_ == capacity_) {
        head_ = (head_ + 1) % capacity_;
    } else {
        ++count_;
    }
    times_[slot] = t;
    // Poses lie flat, bodies_ to a slot. The size check above guarantees that exactly one slot is
    // filled.
    std::copy(poses.begin(), poses.end(), poses_.begin() + std::ptrdiff_t(slot * bodies_));
}

// The camera as it was drawn, after each frame.
Routine InstantReplay::KeepCamera() {
    for (;;) {
        // Waiting for the end of the frame lets the camera rigs finish moving first, so the stored
        // pose is the one on screen.
        co_await EndOfFrame();
        const Transform* cam = level_ && ghost_ ? View() : nullptr;
        if (playing_ || !cam || level_->Countdown() >= 0) continue;
        float t = ghost_->Clock();
        // The extra tenth of a second lets the camera track reach past the last kept body sample,
        // so the end of the replay has a camera pose on both sides.
        if (crashAt_ >= 0 && t > crashAt_ + kAfter + 0.1f) continue;
        // Times must rise strictly. Frames in which the clock stands still add nothing, and
        // neighbours in the queue have a span above zero to divide by.
        if (!camera_.empty() && camera_.back().t >= t) continue;
        // The trim below reaches back 5 s, a little more than the replay needs. It looks at the
        // second entry, so one entry from before the limit can stay to blend from: at t = 30 the
        // front goes only while the second is earlier than 25.
        camera_.push_back({t, cam->position(), cam->rotation()});
        while (camera_.size() > 2 && camera_[1].t < t - kSeconds - kAfter - 0.5f) camera_.pop_front();
    }
}

void InstantReplay::Clear() {
    // The buffers and bodies_ stay as they are. With count_ at zero the old contents are never
    // read, and the next sample of the same bike reuses the space.
    head_ = count_ = 0;
    camera_.clear();
    crashAt_ = -1;
}

bool InstantReplay::available() const {
    // Two samples are the least that give a stretch of time to play.
    return crashAt_ >= 0 && count_ >= 2 && GamePlayDesign::runOutcome != RunOutcome::Completed;
}

float InstantReplay::from() const {
    if (count_ == 0) return 0;
    // The newest sample sits count_ - 1 places after head_, wrapped round the ring.
    float last = times_[(head_ + count_ - 1) % capacity_];
    // With a crash at 12.3 and samples up to 12.8, the stretch ends at 12.8 and starts at 8.8.
    // After a crash at 2.0 in a ride sampled from 0, it starts at 0 and lasts 2.5 s, because
    // nothing older exists.
    float end = crashAt_ >= 0 ? std::min(last, crashAt_ + kAfter) : last;
    return std::max(times_[head_], end - kSeconds);
}

float InstantReplay::length() const {
    if (count_ < 2) return 0;
    float last = times_[(head_ + count_ - 1) % capacity_];
    return std::max(0.0f, std::min(last, crashAt_ >= 0 ? crashAt_ + kAfter : last) - from());
}

// ---- each frame ----

void InstantReplay::Update() {
    if (!level_) return;
    RunOutcome outcome = GamePlayDesign::runOutcome;
    if (outcome == RunOutcome::None && crashAt_ >= 0) Clear();  // back on the bike: a new stretch
    // The time is taken once. A later change between Failed and Retrying finds crashAt_ set and
    // leaves it alone.
    if ((outcome == RunOutcome::Failed || outcome == RunOutcome::Retrying) && crashAt_ < 0)
        crashAt_ = ghost_->Clock();

    if (controllerDue_) {  // a frame after the tap that ended the replay, which it must not see
        controllerDue_ = false;
        // A reference can be empty by now if its object was destroyed during the replay.
        for (Ref<Behaviour>& b : paused_)
            if (b) b->set_enabled(true);
        paused_.clear();
    }
    if (!playing_) {
        ShowReplayButtons();
        return;
    }
    // The press that started the replay is still down in its first frame and would end it at once.
    if (Time::frameCount > startFrame_ && Tapped()) {
        End();
        return;
    }
    // Play sets the time scale to 0, so only unscaled time advances here. at_ counts ride seconds:
    // a four-second stretch takes eight real ones.
    at_ += Time::unscaledDeltaTime * kSpeed;
    if (at_ >= length()) End();
}

void InstantReplay::LateUpdate() {
    if (!playing_) return;
    float t = from() + std::min(at_, length());
    PoseAt(t);
    // The ghost is moved to the same moment, so it stands where it was beside the bike then.
    ghost_->replayAt = t;
    CameraPose cam;
    // Without any kept camera frame the view stays where it is and only the figure moves.
    if (view_ && CameraAt(t, cam)) {
        view_->set_position(cam.position);
        view_->set_rotation(cam.rotation);
    }
}

bool InstantReplay::Tapped() const {
    if (Input::anyKeyDown() || Input::GetMouseButtonDown(0)) return true;
    for (const Touch& touch : Input::uiTouches())
        if (touch.phase == TouchPhase::Began) return true;
    return false;
}

bool InstantReplay::HoldsInput() const {
    return playing_ || endFrame_ == Time::frameCount;
}

void InstantReplay::ShowReplayButtons() {
    bool can = available();
    for (GameObject* panel : {level_->LevelFailPanel.get(), level_->LevelRetryPanel.get()}) {
        // Panels are searched anew on each call, so one that has just opened gets the right button
        // state without registering anywhere.
        if (!panel || !panel->activeInHierarchy()) continue;
        std::vector<Button*> buttons;
        FindReplayButtons(panel->transform(), buttons);
        for (Button* b : buttons) b->interactable = can;
    }
}

// ---- the poses between two samples ----

void InstantReplay::PoseAt(float t) {
    if (count_ == 0) return;
    size_t i = 0;  // the last sample at or before t
    while (i + 1 < count_ && times_[(head_ + i + 1) % capacity_] <= t) ++i;
    // At the last sample b equals a; the span is then zero and u stays 0, which holds the final
    // pose.
    size_t a = (head_ + i) % capacity_, b = (head_ + std::min(i + 1, count_ - 1)) % capacity_;
    float span = times_[b] - times_[a];
    // For samples at 8.80 and 8.85, t = 8.82 gives u = 0.4.
    float u = span > 0 ? std::clamp((t - times_[a]) / span, 0.0f, 1.0f) : 0.0f;
    const std::vector<float>& depth = ghost_->bodyDepths();
    for (size_t k = 0; k < bodies_; ++k) {
        const PlanarPose& p = poses_[a * bodies_ + k];
        const PlanarPose& q = poses_[b * bodies_ + k];
        // The remainder folds the turn into half a circle either way. From 3.0 to -3.0 rad the
        // plain difference is -6.0, nearly a full spin back; folded it is about 0.28, the short
        // way on.
        float angle = p.angle + std::remainder(q.angle - p.angle, 6.2831853f) * u;
        figure_.Pose(k, p.x + (q.x - p.x) * u, p.y + (q.y - p.y) * u, k < depth.size() ? depth[k] : 0.0f,
                     angle);
    }
}

bool InstantReplay::CameraAt(float t, CameraPose& out) const {
    // Same search and blend as PoseAt, on the camera's own times. A t before the first entry gives
    // the first pose.
    if (camera_.empty()) return false;
    size_t i = 0;
    while (i + 1 < camera_.size() && camera_[i + 1].t <= t) ++i;
    const CameraPose& a = camera_[i];
    const CameraPose& b = camera_[std::min(i + 1, camera_.size() - 1)];
    float span = b.t - a.t;
    float u = span > 0 ? std::clamp((t - a.t) / span, 0.0f, 1.0f) : 0.0f;
    out = {t, Vector3::Lerp(a.position, b.position, u), Quaternion::Slerp(a.rotation, b.rotation, u)};
    return true;
}

// ---- playing and ending ----

void InstantReplay::Play() {
    if (playing_ || !level_ || !available() || !ghost_->bike()) return;
    GameObject* bike = ghost_->bike();
    // The paths are in sample order, so figure part k belongs to pose k of a slot.
    figure_.Build(*bike, ghost_->bodyPaths(), Color{1, 1, 1, 1}, "Replay");
    // With nothing to draw, leave before the bike is hidden or time is stopped.
    if (figure_.rendererCount() == 0) {
        figure_.Destroy();
        return;
    }
    // Only renderers that are on are noted; End would otherwise switch on parts that were meant to
    // be hidden.
    for (MeshRenderer* r : bike->GetComponentsInChildren<MeshRenderer>())
        if (r->enabled()) {
            r->set_enabled(false);
            hidden_.push_back(r);
        }
    // Nothing but the replay moves the camera, and the crashed bike reads no keys.
    if (controllerDue_) controllerDue_ = false;  // still held from the last replay
    // The behaviours must be on again before the loop below, which skips those that are off. They
    // would drop out of paused_ and stay off after this replay.
    for (Ref<Behaviour>& b : paused_)
        if (b) b->set_enabled(true);
    paused_.clear();
    view_ = View();
    GameObject* rig = level_->mainCamera ? level_->mainCamera.get() : nullptr;
    Behaviour* held[] = {rig ? rig->GetComponent<SmoothFollow>() : nullptr,
                         rig ? rig->GetComponent<CameraFollow2D>() : nullptr,
                         view_ ? view_->gameObject()->GetComponent<SmoothCamera2D>() : nullptr,
                         bike->GetComponent<Motorcycle_Controller>()};
    for (Behaviour* b : held)
        if (b && b->enabled()) {
            b->set_enabled(false);
            paused_.push_back(b);
        }
    if (view_) {
        // The rigs are off until after End, so nothing else would bring the camera back to this
        // place.
        cameraPosition_ = view_->position();
        cameraRotation_ = view_->rotation();
    }
    FadePanels(true);
    if (caption_) caption_->SetActive(true);
    if (BigBannerAd* banner = BigBannerAd::Instance()) banner->SetOnScreen(false);
    timeScale_ = Time::timeScale;
    Time::timeScale = 0;
    // These fields come before the LateUpdate call, which returns at once unless playing_ is set
    // and reads at_.
    playing_ = true;
    at_ = 0;
    startFrame_ = Time::frameCount;
    LateUpdate();  // the first pose at once, before this frame is drawn
}

void InstantReplay::End() {
    if (!playing_) return;
    playing_ = false;
    endFrame_ = Time::frameCount;
    Time::timeScale = timeScale_;
    FadePanels(false);
    if (caption_) caption_->SetActive(false);
    if (BigBannerAd* banner = BigBannerAd::Instance()) banner->SetOnScreen(true);
    for (Ref<MeshRenderer>& r : hidden_)
        if (r) r->set_enabled(true);
    hidden_.clear();
    figure_.Destroy();
    ghost_->replayAt = -1;
    if (view_) {
        view_->set_position(cameraPosition_);
        view_->set_rotation(cameraRotation_);
    }
    // paused_ is left filled on purpose: Update switches its behaviours on again later.
    controllerDue_ = true;
}

void InstantReplay::FadePanels(bool fade) {
    if (!fade) {
        for (Faded& f : faded_) {
            if (!f.panel) continue;
            CanvasGroup* g = f.panel->GetComponent<CanvasGroup>();
            if (!g) continue;
            g->alpha = f.alpha;
            g->interactable = f.interactable;
            g->blocksRaycasts = f.blocksRaycasts;
            // A group that FadePanels added itself is removed, so the panel ends up with the
            // components it had.
            if (!f.hadGroup) Object::Destroy(g);
        }
        faded_.clear();
        return;
    }
    // The HUD too: a replay is not the ride, and its buttons must not be pressed.
    for (GameObject* panel :
         {level_->LevelFailPanel.get(), level_->LevelRetryPanel.get(), level_->HUD.get()}) {
        // Panels that are switched off are not on screen and get no entry in faded_.
        if (!panel || !panel->activeSelf()) continue;
        CanvasGroup* g = panel->GetComponent<CanvasGroup>();
        bool had = g != nullptr;
        if (!g) g = panel->AddComponent<CanvasGroup>();
        // The values are saved before they are overwritten, together with whether the group was
        // there already.
        faded_.push_back({panel, g->alpha, g->interactable, g->blocksRaycasts, had});
        g->alpha = 0;
        g->interactable = false;
        g->blocksRaycasts = false;
    }
}

void InstantReplay::OnDestroy() {
    // The time scale is global and outlives this object; left at 0 it would freeze whatever comes
    // next.
    if (playing_) Time::timeScale = timeScale_;
    figure_.Destroy();
    if (ghost_) ghost_->onSample = nullptr;
}

void InstantReplay::DumpState(Value& out) const {
    out["replayActive"] = playing_;
    // at_ is reset by Play, not by End, so this keeps the last replay's position afterwards.
    out["replayTime"] = double(at_);
    out["replayLength"] = double(length());
    out["replayAvailable"] = available();
}

void InstantReplay::Describe(TypeBuilder<InstantReplay>& t) {
    t.method("Play", &InstantReplay::Play).method("End", &InstantReplay::End);
}

}  // namespace sl
