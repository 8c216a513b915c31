#pragma once
// Practice from a course checkpoint, and the split times of every ride.
//
// Each ride notes the clock as the bike passes each of the level's course checkpoints (the
// flags tagged "signal") and the finish. A normal ride remembers, in the store, how many of
// them the player has reached in the level ("CheckpointsReached" + N); any ride, practice
// too, adds to what this session has reached. Those are the checkpoints the pause panel's
// practice strip offers.
//
// A practice ride starts at rest on the chosen checkpoint with the clock at 0, and at each
// checkpoint after it, and at the finish, a label shows the section just ridden against the
// same section of the best run ("1 to 2: 8.4 s (best 8.1 s, +0.3)"). The best run's splits
// are kept with its ghost: GhostRun calls KeepAsBest when it stores a new best track, in the
// same frame. Practice never writes them: they are the splits of one whole run, the one the
// ghost shows, so the gaps and the splits tell the same story (and practice writes nothing
// at all).
#include <array>
#include <string>
#include <vector>

#include "gameplay/BestSplits.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace sl {

class GamePlayDesign;
class Text;
class Transform;
template <typename C>
class TypeBuilder;

class PracticeRun : public Behaviour {
  public:
    static constexpr int kStripButtons = 4;       // the strip's checkpoint buttons ("practiceFrom1".."4")
    static constexpr float kStripPitch = 190.0f;  // canvas units from one to the next

    void Start() override;
    void LateUpdate() override;

    static PracticeRun* Find();

    // The level's course checkpoints, in course order.
    const std::vector<Vector3>& checkpoints() const { return checkpoints_; }
    // How many of them, counted from the first, the player has reached in this level.
    int reached() const;
    bool practising() const { return practising_; }
    // The section being ridden: 0 from the start, k from checkpoint k.
    size_t section() const { return section_; }
    const std::string& splitText() const { return splitText_; }
    bool hasBest() const { return hasBest_; }
    const BestSplits& best() const { return best_; }

    // This run is the level's new best, finished at `finishTime`: its splits replace the
    // best ones (or, when they are not whole, the old ones go, so no stale splits remain).
    void KeepAsBest(float finishTime);

    // The pause panel's practice strip, shown or hidden, its buttons set for this level.
    void ShowStrip(bool show);
    // The pause panel as practice wants it (its title, its buttons).
    void DressPausePanel(bool rideOver);

    // "1 to 2: 8.4 s (best 8.1 s, +0.3)": section `i` of `count`, ridden in `seconds`,
    // against `best` seconds (negative: no best).
    static std::string SplitText(size_t i, size_t count, float seconds, float best);

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<PracticeRun>& t);

  private:
    void LoadBest();
    void FindBody();
    void Passed(size_t checkpoint, float t);
    void Finished(float t);
    void ShowSplit(size_t i, float seconds);
    GameObject* PauseChild(const std::string& path) const;

    GamePlayDesign* level_ = nullptr;
    int levelNumber_ = 0;
    bool practising_ = false;
    bool whole_ = false;  // this ride began at the start: its splits can be kept
    std::vector<Vector3> checkpoints_;
    std::vector<float> times_;  // the clock at each checkpoint passed in this ride
    size_t next_ = 0;           // the next checkpoint to pass
    size_t section_ = 0;
    float sectionStart_ = 0;  // the clock where the section began
    bool finished_ = false;
    bool loaded_ = false;
    GameObject* bike_ = nullptr;
    Ref<Transform> body_;
    float lastX_ = 0, lastT_ = 0;
    bool haveLast_ = false;

    bool hasBest_ = false;
    BestSplits best_;
    std::string splitText_;
    std::vector<std::string> rideSplits_;  // every split of this ride
    Ref<Text> label_;

    // Checkpoints reached per level in this session, practice included.
    static std::array<int, 16> reachedThisSession_;
};

}  // namespace sl
