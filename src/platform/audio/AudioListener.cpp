/*
 * Keeps the process-wide pause and master volume, and a list of enabled listeners in the order
 * they were enabled, from which Current picks the first active one.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "platform/core/Value.h"

namespace sl {

bool AudioListener::pause = false;
float AudioListener::volume = 1.0f;

namespace {
std::vector<AudioListener*>& Listeners() {
    static std::vector<AudioListener*> list;
    return list;
}
}  // namespace

// Covers a listener freed without OnDisable; erasing one that is already gone does nothing.
AudioListener::~AudioListener() {
    std::erase(Listeners(), this);
}

AudioListener* AudioListener::Current() {
    for (AudioListener* l : Listeners())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

void AudioListener::OnEnable() {
    auto& list = Listeners();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void AudioListener::OnDisable() {
    std::erase(Listeners(), this);
}

void AudioListener::DumpState(Value& out) const {
    out["pause"] = pause;
}

}  // namespace sl
