/*
 * Turns a list of ad overlays into UI objects and keeps them matched to it. The first non-empty
 * list builds a persistent canvas with one hidden card per overlay kind; after that the same cards
 * are reused, and Sync only moves, relabels, shows or hides them. Button taps go to the mediation
 * object and change nothing here, so a card stays up until a later Sync gets a list without its
 * kind.
 */
#include "platform/sdk/AdOverlayView.h"

#include <algorithm>

#include "platform/core/SceneManager.h"
#include "platform/render/Screen.h"
#include "platform/sdk/MediationStandIn.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace sl::sdk {

namespace {

// Canvas units are pixels here, measured up from the bottom; overlays measure down from the top.
void Place(RectTransform* rt, const PixelRect& r, const PixelRect& parent) {
    // Anchors and pivot all sit at the parent's top-left corner, so the position is a plain offset
    // from it, with y negated because UI y grows upward. Both rectangles are in screen pixels: a
    // button at (130, 260) in a card at (100, 200) lands at (30, -60).
    rt->set_anchorMin({0, 1});
    rt->set_anchorMax({0, 1});
    rt->set_pivot({0, 1});
    rt->set_sizeDelta({r.width, r.height});
    rt->set_anchoredPosition({r.x - parent.x, -(r.y - parent.y)});
}

// `go` must already have its RectTransform, as the result is used unchecked.
void Stretch(GameObject* go) {
    auto* rt = go->GetComponent<RectTransform>();
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    rt->SetInsets({0, 0}, {0, 0});
}

// The font size is left to Sync, since it depends on the overlay's height.
Text* AddLabel(GameObject* parent, const char* name, Color color) {
    GameObject* go = GameObject::Create(name, parent->transform());
    go->AddComponent<RectTransform>();
    Stretch(go);
    auto* t = go->AddComponent<Text>();
    t->alignment = TextAnchor::MiddleCenter;
    t->fontStyle = FontStyle::Bold;
    t->color = color;
    return t;
}

// Truncates to whole units with a floor of 12: a 50-pixel banner at 0.22 gives 11, raised to 12.
int FontSize(float height, float share) {
    return std::max(12, int(height * share));
}

}  // namespace

// Needs root_ to be set. The card starts inactive, so building it shows nothing until Sync asks
// for its kind.
AdOverlayView::Card AdOverlayView::MakeCard(const char* name, Color color, Color textColor) {
    Card c;
    GameObject* go = GameObject::Create(name, root_->transform());
    go->AddComponent<RectTransform>();
    c.go = go;
    Image* img = go->AddComponent<Image>();
    img->color = color;
    img->cornerRadius = 6;
    c.image = img;
    c.label = AddLabel(go, "Label", textColor);
    go->SetActive(false);
    return c;
}

// The listener holds the mediation pointer and the action by value, not the card, so the mediation
// object must live as long as the button can be pressed.
void AdOverlayView::AddButton(Card& c, const char* name, void (*action)(MediationStandIn&)) {
    GameObject* go = GameObject::Create(name, c.go->transform());
    go->AddComponent<RectTransform>();
    Image* img = go->AddComponent<Image>();
    img->color = Color(0.95f, 0.95f, 0.95f, 0.9f);
    img->cornerRadius = 8;
    auto* b = go->AddComponent<Button>();
    MediationStandIn* m = &mediation_;
    b->onClick.AddListener([m, action] { action(*m); });
    c.button = go;
    c.buttonLabel = AddLabel(go, "Label", Color(0.1f, 0.1f, 0.1f, 1));
}

void AdOverlayView::Build() {
    GameObject* root = GameObject::Create("AdOverlays");
    SceneManager::DontDestroyOnLoad(root);
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    // One canvas unit per pixel is what lets Place use pixel rectangles unconverted.
    canvas->constantScale = 1;
    canvas->sortingOrder = kSortingOrder;
    // Must come before the first MakeCard, which parents its card to root_.
    root_ = root;
    using K = AdOverlay::Kind;
    cards_[int(K::Banner)] = MakeCard("AdBanner", Color(0.13f, 0.32f, 0.62f, 1), Color::white());
    cards_[int(K::BigBanner)] = MakeCard("AdBigBanner", Color(0.93f, 0.55f, 0.12f, 1), Color::white());
    cards_[int(K::Interstitial)] =
        MakeCard("AdInterstitial", Color(0.05f, 0.05f, 0.08f, 0.94f), Color::white());
    AddButton(cards_[int(K::Interstitial)], "AdCloseButton",
              [](MediationStandIn& m) { m.CloseInterstitial(); });
    // A reference into the array, so the progress bar and button added below land in the stored
    // card.
    Card& video = cards_[int(K::RewardedVideo)];
    video = MakeCard("AdRewardedVideo", Color(0.02f, 0.02f, 0.02f, 1), Color::white());
    GameObject* bar = GameObject::Create("AdVideoProgress", video.go->transform());
    auto* rt = bar->AddComponent<RectTransform>();
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 0});
    rt->set_pivot({0.5f, 0});
    // With anchors spanning the bottom edge, a width of 0 means the card's full width; the bar is
    // 10 pixels high.
    rt->set_sizeDelta({0, 10});
    rt->set_anchoredPosition({0, 0});
    Image* fill = bar->AddComponent<Image>();
    fill->color = Color(0.2f, 0.8f, 0.3f, 1);
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->raycastTarget = false;
    video.progress = fill;
    AddButton(video, "AdSkipButton", [](MediationStandIn& m) { m.SkipRewardedVideo(); });
}

// Two overlays of one kind share a card, so the later one in the list wins.
void AdOverlayView::Sync(const std::vector<AdOverlay>& overlays) {
    if (!root_) {
        if (overlays.empty()) return;
        Build();
    }
    const PixelRect screen{0, 0, float(Screen::width()), float(Screen::height())};
    bool shown[4] = {};
    for (const AdOverlay& o : overlays) {
        Card& c = cards_[int(o.kind)];
        if (!c.go) continue;
        shown[int(o.kind)] = true;
        if (!c.go->activeSelf()) c.go->SetActive(true);
        Place(c.go->GetComponent<RectTransform>(), o.rect, screen);
        if (c.label) {
            c.label->text = o.label;
            // Height is capped at a fifth of the screen so full-screen cards don't get huge text:
            // on a 1000-pixel screen, 200 * 0.22 gives 44.
            c.label->fontSize = FontSize(std::min(o.rect.height, screen.height * 0.2f), 0.22f);
        }
        // Banner cards have no button and skip this.
        if (c.button) {
            Place(c.button->GetComponent<RectTransform>(), o.button, o.rect);
            if (c.buttonLabel) {
                c.buttonLabel->text = o.buttonLabel;
                c.buttonLabel->fontSize = FontSize(o.button.height, 0.45f);
            }
        }
        if (c.progress && o.kind == AdOverlay::Kind::RewardedVideo) {
            const auto& p = mediation_.playback();
            // Elapsed 7.5 of 30 fills a quarter; a length of zero shows a full bar instead of
            // dividing by it.
            c.progress->set_fillAmount(p.length > 0 ? float(p.elapsed / p.length) : 1.0f);
        }
    }
    for (int k = 0; k < 4; ++k)
        if (!shown[k] && cards_[k].go && cards_[k].go->activeSelf()) cards_[k].go->SetActive(false);
}

}  // namespace sl::sdk
