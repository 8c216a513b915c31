/*
 * Captions voice clips by looking through the one-shots on PlaySound::voicOvers every frame. A
 * captioned clip other than the one shown replaces the words; otherwise they stay until their clip
 * has ended and minSeconds have passed. lastClip_ and shownAt_ carry this between frames.
 */
#include "gameplay/VoiceCaptions.h"

#include "audio/PlaySound.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "state/Accessibility.h"

namespace sl {

void VoiceCaptions::Start() {
    // The setting is read here once, not in Update.
    on = access::On(access::kSubtitles);
    Show("");
}

std::string VoiceCaptions::CaptionFor(const std::string& clipName) const {
    // Clips and captions pair up by index, so an entry beyond the shorter list has no caption.
    for (size_t i = 0; i < clips.size() && i < captions.size(); ++i)
        if (clips[i] == clipName) return captions[i];
    return "";
}

void VoiceCaptions::Update() {
    if (!on || !label) return;
    double now = Time::realtimeSinceStartupAsDouble;
    // A voice with words that is not the one shown replaces the caption.
    const AudioClip* newest = nullptr;
    bool current = false;  // the voice shown still plays
    if (AudioSource* src = PlaySound::voicOvers.get())
        for (const auto& shot : src->oneShots()) {
            if (!shot.clip) continue;
            if (shot.clip->id() == lastClip_)
                current = true;
            else if (!CaptionFor(shot.clip->name()).empty())
                newest = shot.clip.get();
        }
    if (newest) {
        lastClip_ = newest->id();
        shownAt_ = now;
        Show(CaptionFor(newest->name()));
    } else if (shownAt_ >= 0 && !current && now - shownAt_ >= minSeconds) {
        // The -1 keeps this branch from running again, and clearing lastClip_ lets the same clip
        // bring its caption back when replayed.
        shownAt_ = -1;
        lastClip_ = 0;
        Show("");
    }
}

void VoiceCaptions::Show(const std::string& words) {
    label->text = words;
    (plate ? plate.get() : label->gameObject())->SetActive(!words.empty());
}

void VoiceCaptions::Describe(TypeBuilder<VoiceCaptions>& t) {
    t.field("label", &VoiceCaptions::label)
        .field("plate", &VoiceCaptions::plate)
        .field("clips", &VoiceCaptions::clips)
        .field("captions", &VoiceCaptions::captions)
        .field("minSeconds", &VoiceCaptions::minSeconds);
}

}  // namespace sl
