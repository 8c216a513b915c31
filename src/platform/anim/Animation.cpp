/*
 * Plays named clips through a ClipPlayer, which holds the playback states while the component
 * holds the clips. The clip list is public and may be changed from outside, so the calls that
 * start, look up or advance a clip first run SyncStates to match states to clips. Enabled
 * components enter a shared list, from which the animation system takes a snapshot each frame and
 * calls Advance.
 */
#include "platform/anim/Animation.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Settle.h"

namespace sl {

namespace {
// Holds plain pointers, which stay valid because OnDisable takes each one out again. As a local
// static, it is created on first use.
std::vector<Animation*>& List() {
    static std::vector<Animation*> v;
    return v;
}
}  // namespace

std::vector<Ref<Animation>> Animation::Enabled() {
    return {List().begin(), List().end()};
}

// All clips are cleared first and then set again from the list, so a state whose clip was removed
// keeps a null pointer and not a stale one.
void Animation::SyncStates() {
    // The list may have been replaced by a script: states follow it by clip name.
    for (auto& s : player_.states()) s.clip = nullptr;
    for (auto& c : clips.clips) player_.Add(c->name, c.get());
}

bool Animation::Play() {
    SyncStates();
    // The chosen default wins even if its name is not in the list; the first clip is used only
    // when no name is set.
    if (!clip.empty()) return Play(clip);
    if (clips.clips.empty()) return false;
    return Play(clips.clips.front()->name);
}

bool Animation::Play(const std::string& name) {
    SyncStates();
    if (player_.Play(name)) return true;
    Log::Warningf("\"{}\" has no animation clip \"{}\"", gameObject()->path(), name);
    return false;
}

bool Animation::CrossFade(const std::string& name, float fadeLength) {
    SyncStates();
    if (player_.CrossFade(name, fadeLength)) return true;
    Log::Warningf("\"{}\" has no animation clip \"{}\"", gameObject()->path(), name);
    return false;
}

void Animation::Stop() {
    player_.Stop();
}
void Animation::Stop(const std::string& name) {
    player_.Stop(name);
}
bool Animation::IsPlaying(const std::string& name) const {
    return player_.IsPlaying(name);
}
bool Animation::isPlaying() const {
    return player_.isPlaying();
}

AnimationState* Animation::state(const std::string& name) {
    SyncStates();
    return player_.Find(name);
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> c) {
    clips.clips.erase(std::remove_if(clips.clips.begin(), clips.clips.end(),
                                     [&](const auto& o) { return o->name == c->name; }),
                      clips.clips.end());
    // The raw pointer is taken before the move below empties c; the list then owns the clip and
    // keeps it alive for the player.
    player_.Add(c->name, c.get());
    clips.clips.push_back(std::move(c));
}

void Animation::Advance(float dt) {
    SyncStates();
    // A clip that repeats for ever is decoration: it holds still while the scene is settled.
    if (Settle::settled() && player_.loopsForever()) return;
    // When nothing is playing the player is not updated.
    if (player_.isPlaying()) player_.Update(gameObject(), dt);
}

void Animation::OnLoaded() {
    SyncStates();
}

void Animation::OnEnable() {
    List().push_back(this);
    // An empty list is skipped here.
    if (playAutomatically && !clips.clips.empty()) Play();
}

void Animation::OnDisable() {
    // Without this the shared list would keep a pointer to a component that may be about to be
    // destroyed.
    std::erase(List(), this);
    player_.Stop();
}

void Animation::Describe(TypeBuilder<Animation>& t) {
    // Play and Stop are overloaded, so the registry gets the private single-purpose wrappers.
    // CrossFade goes through one as well because a method pointer loses the default argument; a
    // fade called by name takes 0.3.
    t.field("clips", &Animation::clips)
        .field("clip", &Animation::clip)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("unscaledTime", &Animation::unscaledTime)
        .method("Play", &Animation::PlayByName)
        .method("CrossFade", &Animation::CrossFadeByName)
        .method("Stop", &Animation::StopAll);
}

}  // namespace sl
