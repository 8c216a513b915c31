#pragma once
// The instant replay of a crash or a fall: the fail and retry panels' "replay" shows the last
// four seconds of the ride before it again, at half speed, from the camera the player had.
//
// The ride keeps them anyway: the ghost's 20 Hz samples of the bike's bodies (GhostRun's
// onSample) go into a ring of the last four seconds, and the camera as drawn goes into a ring
// of its own each frame. Keeping stops half a second after the crash, so the impact shows.
//
// The replay is drawn by a render-only copy of the bike and rider (PoseFigure, solid) while
// the wreck's own renderers are hidden. The wreck's bodies are never moved, so nothing can
// touch a trigger or wake a joint, and after the replay the scene is exactly as it was. While
// it plays the time scale is 0 (the clock, the retry countdown, the panels' delayed calls and
// their timed sequences stand still), the panels are faded out and take no taps, and the bike
// controller reads no keys; a tap or a key ends it and the panel comes back as it was.
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/PoseFigure.h"
#include "platform/store/PoseTrack.h"

namespace sl {

class GamePlayDesign;
class GhostRun;
class MeshRenderer;
class Transform;
template <typename C>
class TypeBuilder;

class InstantReplay : public Behaviour {
  public:
    static constexpr float kSeconds = 4;   // the stretch it shows
    static constexpr float kAfter = 0.5f;  // of it after the crash
    static constexpr float kSpeed = 0.5f;  // slow motion
    static constexpr float kRate = 20;     // the samples it is given, a second

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The panels' "replay": plays when there is a crash to show.
    void Play();
    // Back to the panel.
    void End();

    bool playing() const { return playing_; }
    // A crash or a fall has been kept and can be played.
    bool available() const;
    // True while the replay has the keys and taps: playing, or ended by one this frame.
    bool HoldsInput() const;
    // Seconds of the ride kept for the replay, and how far into them it is.
    float length() const;
    float at() const { return at_; }

    void DumpState(Value& out) const override;
    static void Describe(TypeBuilder<InstantReplay>& t);

  private:
    struct CameraPose {
        float t;
        Vector3 position;
        Quaternion rotation;
    };
    struct Faded {
        Ref<GameObject> panel;
        float alpha;
        bool interactable, blocksRaycasts, hadGroup;
    };

    void Keep(float t, const std::vector<PlanarPose>& poses);
    Routine KeepCamera();
    void Clear();
    float from() const;  // the kept stretch's first moment, run time
    void PoseAt(float t);
    bool CameraAt(float t, CameraPose& out) const;
    bool Tapped() const;
    Transform* View() const;
    void FadePanels(bool fade);
    void ShowReplayButtons();

    GamePlayDesign* level_ = nullptr;
    Ref<GhostRun> ghost_;

    // The ring of samples: capacity_ samples of bodies_ poses each, the oldest at head_.
    size_t bodies_ = 0, capacity_ = 0, head_ = 0, count_ = 0;
    std::vector<float> times_;
    std::vector<PlanarPose> poses_;
    std::deque<CameraPose> camera_;
    float crashAt_ = -1;  // run time of the crash or fall, negative while riding on

    bool playing_ = false;
    float at_ = 0;  // seconds of the ride into the replay
    int startFrame_ = -1, endFrame_ = -1;
    bool controllerDue_ = false;  // the bike controller is given the keys back next frame
    float timeScale_ = 1;
    PoseFigure figure_;
    std::vector<PlanarPose> drawn_;
    std::vector<Ref<MeshRenderer>> hidden_;
    std::vector<Ref<Behaviour>> paused_;  // the camera rigs and the bike controller
    std::vector<Faded> faded_;
    Ref<GameObject> caption_;  // "REPLAY", over it
    Ref<Transform> view_;      // the camera it moves
    Vector3 cameraPosition_;
    Quaternion cameraRotation_;
};

}  // namespace sl
