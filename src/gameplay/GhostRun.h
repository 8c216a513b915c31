#pragma once
// The ghost of the level's best run. While the player rides, the bike's and rider's bodies
// are sampled 20 times a second; a finish faster than the level's best (or the first one)
// is kept in the store as the level's ghost track, with its time and the bike. The next run
// shows that ride as a see-through bike and rider, without physics or collisions, and at
// each course checkpoint and at the finish a small label over the bike tells the gap to it.
//
// Only a whole run from the start counts: a continue or a respawn at a checkpoint, a crash
// and a failed run never touch the stored track. A track that cannot be read is ignored with
// one log line and the next finish replaces it. The store key "ghost" (non-zero) turns the
// ghost off; runs are still recorded so the best stays current.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/PoseFigure.h"
#include "platform/store/PoseTrack.h"

namespace sl {

class GamePlayDesign;
class Text;
class TextMesh;
class Transform;
template <typename C>
class TypeBuilder;

class GhostRun : public Behaviour {
  public:
    static constexpr float kRate = 20;            // samples a second
    static constexpr float kLabelSeconds = 2.5f;  // how long a gap shows
    static constexpr Color kTint{0.55f, 0.8f, 1.0f, 0.35f};

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The ghost rides alongside in this run.
    bool active() const { return hasBest_ && showGhost_; }
    // The last gap: negative when the player is ahead of the ghost.
    float gap() const { return gap_; }
    const std::string& gapText() const { return gapText_; }
    const PoseTrack& best() const { return best_; }
    bool hasBest() const { return hasBest_; }
    // The ridden bike and its sampled bodies (paths below it, depths), in sample order.
    GameObject* bike() const { return bike_.get(); }
    const std::vector<std::string>& bodyPaths() const { return run_.bodies; }
    const std::vector<float>& bodyDepths() const { return run_.depth; }

    // Every 20 Hz sample of the ridden bike, whether or not this run can become the best
    // (the instant replay keeps the last seconds of them). A respawned bike is followed too.
    std::function<void(float time, const std::vector<PlanarPose>& poses)> onSample;
    // While the instant replay plays, the ghost shows this moment of the run and the gap
    // labels stay hidden; negative: the run's own clock.
    float replayAt = -1;
    // The clock the samples are taken by: the run's, from where a practice ride starts.
    float Clock() const;
    // "0.4 s ahead", "1.3 s behind", "level" within a twentieth.
    static std::string GapText(float gap);

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<GhostRun>& t);

  private:
    void LoadBest();
    void FindBodies();
    void Sample(float t);
    void Finish(float t);
    void ShowGhost(float t);
    void CheckGaps(float t);
    void ShowGap(float gap);
    void ShowLabels();

    GamePlayDesign* level_ = nullptr;
    int levelNumber_ = 0;
    bool showGhost_ = true;
    bool hasBest_ = false;
    PoseTrack best_;
    PoseFigure figure_;
    std::vector<PlanarPose> drawn_;

    // This run's recording.
    PoseTrack run_;
    bool recording_ = true;  // still a whole run from the start
    bool done_ = false;
    Ref<GameObject> bike_;
    std::vector<Ref<Transform>> bodies_;
    size_t frame_ = 0;  // the body the gaps measure
    std::vector<PlanarPose> previous_;
    float previousTime_ = 0;
    float nextSample_ = 0;
    float practiceOffset_ = 0;  // the ghost's time where a practice ride starts
    size_t samples_ = 0;

    std::vector<float> checkpoints_;  // their x, left to right
    size_t nextCheckpoint_ = 0;
    float gap_ = 0;
    std::string gapText_;
    float gapShownAt_ = -100;
    Ref<GameObject> label_;
    Ref<TextMesh> labelText_;
    Ref<Text> hudLabel_;  // "GhostGap" on the HUD, when the scene has one
};

}  // namespace sl
