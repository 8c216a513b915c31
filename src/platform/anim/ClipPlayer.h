#pragma once
// Plays clips on an object: a set of states (clip, time, speed, weight), cross-fades
// between them, samples the blend onto the object and its children, and calls the clips'
// events once each time the play head passes them. Shared by Animation and Animator.
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/GameObject.h"

namespace sl {

struct AnimationState {
    std::string name;
    const AnimationClip* clip = nullptr;
    float time = 0;  // seconds since it started (not wrapped)
    float speed = 1;
    float weight = 0;
    bool enabled = false;  // playing
    float fadeTarget = 0;
    float fadeRate = 0;  // weight per second towards fadeTarget; 0: none
    bool fresh = false;  // events at the very start still due
    float length() const { return clip ? clip->length : 0; }
    float normalizedTime() const { return length() > 0 ? time / length() : 1.0f; }
};

class ClipPlayer {
  public:
    AnimationState* Add(const std::string& name, const AnimationClip* clip);
    AnimationState* Find(const std::string& name);
    const AnimationState* Find(const std::string& name) const;
    std::vector<AnimationState>& states() { return states_; }
    // Clips that play once stay on their last frame instead of stopping (animator states).
    bool holdAtEnd = false;

    // Starts `name` at full weight, stopping the others. A state already playing goes on
    // from where it is unless `restart`.
    bool Play(const std::string& name, bool restart = false);
    // Fades `name` in over `seconds` while the others fade out (and stop when faded).
    bool CrossFade(const std::string& name, float seconds, bool restart = false);
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    // Playing, and only clips that repeat for ever (Loop, PingPong), none fading.
    bool loopsForever() const;

    // Advances by dt, writes the blended pose on `root` and its children, and calls events
    // on the components of `root`. The object may be switched off or destroyed by an event:
    // then the rest of the step is skipped.
    void Update(GameObject* root, float dt);

  private:
    void Sample(GameObject* root);
    void FireEvents(GameObject* root, AnimationState& s, float from, float to, bool inclusiveStart);
    std::vector<AnimationState> states_;
};

// Time inside a clip of `length` for a play head at `t` seconds.
float WrapTime(WrapMode mode, float t, float length);

}  // namespace sl
