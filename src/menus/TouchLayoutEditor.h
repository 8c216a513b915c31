#pragma once
// The touch layout screen, opened from the settings: the ride buttons as they stand in a level,
// each of which the player drags to a new place; the selected one shows a handle at its corner
// that scales it when dragged (and the bigger / smaller buttons do the same a step at a time).
// "mirror" swaps the layout for the left hand, "reset" goes back to the scene's layout. Every
// place is stored as it is let go (state/Accessibility.h) and is held inside the screen's safe
// area, the same way the HUD puts the buttons when a level starts.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/Accessibility.h"

namespace sl {

class TouchLayoutEditor : public Behaviour {
  public:
    static constexpr float kSizeStep = 0.1f;

    Ref<RectTransform> buttons;    // full screen; its children named as ride buttons are edited
    Ref<RectTransform> handle;     // the scale handle, shown at the selected button's corner
    Ref<RectTransform> selection;  // a frame round the selected button
    Ref<RectTransform> safeFrame;  // drawn over the safe area
    Ref<Text> selectedLabel;
    Ref<Text> mirrorLabel;
    std::vector<std::string> names;  // the words for the buttons, in the order of access::touch::kButtons
    std::string selected;            // the button being edited; "" before the first touch

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void DumpState(Value& out) const override;

    void Open();
    void Close();
    void Mirror();
    void ResetLayout();
    void Grow() { Resize(kSizeStep); }
    void Shrink() { Resize(-kSizeStep); }

    static void Describe(TypeBuilder<TouchLayoutEditor>& t);

  private:
    struct Authored {
        std::string name;
        Vector2 anchorMin, anchorMax, pivot, position;
        Vector3 scale;
    };
    enum class Drag { None, Move, Scale };

    RectTransform* Button(const std::string& name) const;
    RectTransform* ButtonAt(Vector2 screen) const;
    void Place(RectTransform& b, access::touch::Place p, bool store);
    void Resize(float step);
    void ApplyStored();
    void ShowMirror();

    std::vector<Authored> authored_;
    Drag drag_ = Drag::None;
    int finger_ = -1;
    Vector2 grabOffset_;  // from the finger to the button's centre, frame units
    float grabDistance_ = 1, grabSize_ = 1;
    uint64_t screenRevision_ = 0;
};

}  // namespace sl
