#pragma once
// Subtitles for the voice-overs: with the player's "Subtitles" switch on, the caption line
// (`label`, hidden otherwise) shows the words of the voice that plays on the voice-over source
// ("Three!", "Checkpoint!", "Wow!"...), from the moment it starts until it has ended and at
// least `minSeconds` have passed, so a short call can still be read. Clips not in the table
// (the typing tick) show nothing.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"
#include "platform/ui/Text.h"

namespace sl {

class VoiceCaptions : public Behaviour {
  public:
    Ref<Text> label;
    Ref<GameObject> plate;              // shown with the words (the label's own object when not set)
    std::vector<std::string> clips;     // clip names, "vo_three"
    std::vector<std::string> captions;  // their words, in the same order
    float minSeconds = 1.2f;
    bool on = false;

    void Start() override;
    void Update() override;
    // The words of a clip, or "" when it has none.
    std::string CaptionFor(const std::string& clipName) const;
    static void Describe(TypeBuilder<VoiceCaptions>& t);

  private:
    void Show(const std::string& words);
    uint64_t lastClip_ = 0;  // the voice shown, by the clip's id
    double shownAt_ = -1;    // real time it came up; -1: nothing shown
};

}  // namespace sl
