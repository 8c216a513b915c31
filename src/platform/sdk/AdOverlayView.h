#pragma once
// Draws what the ad stand-ins show with UI widgets on a canvas of its own, above every
// other canvas (so its cards also take the taps meant for the game's buttons under them):
// the banner strip, the big banner, the interstitial card with its close button and the
// rewarded video with its progress bar and skip button. The objects are made the first
// time something is shown and survive scene loads. Their names ("AdCloseButton",
// "AdSkipButton") are what scenario scripts press.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/sdk/StandIn.h"

namespace sl {
class Image;
class Text;
class RectTransform;
}  // namespace sl

namespace sl::sdk {

class MediationStandIn;

class AdOverlayView {
  public:
    static constexpr int kSortingOrder = 30000;

    explicit AdOverlayView(MediationStandIn& mediation) : mediation_(mediation) {}
    // Shows exactly `overlays` (pixels from the top-left corner of the screen).
    void Sync(const std::vector<AdOverlay>& overlays);
    GameObject* root() const { return root_.get(); }

  private:
    struct Card {
        Ref<GameObject> go;
        Ref<Image> image;
        Ref<Text> label;
        Ref<GameObject> button;
        Ref<Text> buttonLabel;
        Ref<Image> progress;  // rewarded video only
    };
    void Build();
    Card MakeCard(const char* name, Color color, Color textColor);
    void AddButton(Card& c, const char* name, void (*action)(MediationStandIn&));
    MediationStandIn& mediation_;
    Ref<GameObject> root_;
    Card cards_[4];  // by AdOverlay::Kind
};

}  // namespace sl::sdk
