/*
 * Lets the player drag and scale the ride buttons, working on the live objects and storing each
 * result as a place relative to the safe area. Awake records the scene's layout, OnEnable lays the
 * stored places over it, Update turns one finger's touches into moves or scalings, and LateUpdate
 * fits the frame, handle and label to the outcome. The selected button is remembered by name and
 * looked up again at each use, so a button that disappears is simply not found.
 */
#include "menus/TouchLayoutEditor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/Value.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/store/SettingsStore.h"
#include "ride/RideButtons.h"

namespace sl {

namespace touch = access::touch;

// Must run before ApplyStored moves anything, or a reset would return to the player's layout
// instead of the scene's. Only children that have a RectTransform and a ride button's name are
// recorded.
void TouchLayoutEditor::Awake() {
    // The scene's layout, to go back to on a reset.
    authored_.clear();
    if (!buttons) return;
    Transform* t = buttons->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* go = t->GetChild(i)->gameObject();
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt || !touch::IsRideButton(go->name())) continue;
        authored_.push_back({go->name(), rt->anchorMin(), rt->anchorMax(), rt->pivot(),
                             rt->anchoredPosition(), go->transform()->localScale()});
    }
}

void TouchLayoutEditor::OnEnable() {
    drag_ = Drag::None;
    finger_ = -1;
    ApplyStored();
    ShowMirror();
}

// An inactive button counts as absent, so callers leave it alone.
RectTransform* TouchLayoutEditor::Button(const std::string& name) const {
    if (!buttons || name.empty()) return nullptr;
    Transform* t = buttons->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* go = t->GetChild(i)->gameObject();
        if (go->name() == name && go->activeSelf()) return go->GetComponent<RectTransform>();
    }
    return nullptr;
}

RectTransform* TouchLayoutEditor::ButtonAt(Vector2 screen) const {
    if (!buttons) return nullptr;
    Transform* t = buttons->transform();
    for (int i = t->childCount() - 1; i >= 0; --i) {  // the one drawn on top first
        GameObject* go = t->GetChild(i)->gameObject();
        auto* rt = go->GetComponent<RectTransform>();
        if (rt && go->activeSelf() && touch::IsRideButton(go->name()) && rt->ContainsScreenPoint(screen))
            return rt;
    }
    return nullptr;
}

// What gets stored is the place Put returns, not the one asked for, so the store agrees with where
// the button really ended up. Callers pass false for store while a drag is still going on or when
// the place came from the store.
void TouchLayoutEditor::Place(RectTransform& b, touch::Place p, bool store) {
    p = ridebuttons::Put(b, p);
    if (store) touch::Write(b.gameObject()->name(), p);
}

void TouchLayoutEditor::ApplyStored() {
    // Recorded here so that Update applies the places once per screen change and not on every
    // frame.
    screenRevision_ = Screen::revision();
    for (const Authored& a : authored_) {
        touch::Place p;
        if (RectTransform* b = Button(a.name); b && touch::Read(a.name, p)) Place(*b, p, false);
    }
}

void TouchLayoutEditor::Update() {
    if (!buttons) return;
    if (Screen::revision() != screenRevision_) ApplyStored();
    const RectTransform& frame = *buttons;
    for (const Touch& f : Input::touches()) {
        Vector2 at;
        if (!frame.ScreenToLocal(f.position, at)) continue;
        // A new touch is taken only while no drag is running, so a second finger cannot steal the
        // button or change the selection.
        if (f.phase == TouchPhase::Began && drag_ == Drag::None) {
            RectTransform* sel = Button(selected);
            // The handle is tested before the buttons because it sits on the selected button's
            // corner, where ButtonAt would otherwise start a move.
            if (sel && handle && handle->gameObject()->activeSelf() &&
                handle->ContainsScreenPoint(f.position)) {
                Vector2 c;
                frame.ScreenToLocal(sel->screenCenter(), c);
                // At least 1, since the scaling below divides by it and a grab right at the centre
                // would give zero.
                grabDistance_ = std::max(1.0f, (at - c).magnitude());
                grabSize_ = sel->transform()->localScale().x;
                drag_ = Drag::Scale;
            } else if (RectTransform* b = ButtonAt(f.position)) {
                selected = b->gameObject()->name();
                // the button in hand is drawn over the others, under its handle
                Transform* t = buttons->transform();
                b->transform()->SetSiblingIndex(t->childCount() - 1);
                // Comes after the button's own move to the end, so the handle finishes last and is
                // drawn on top.
                if (handle) handle->transform()->SetSiblingIndex(t->childCount() - 1);
                Vector2 c;
                frame.ScreenToLocal(b->screenCenter(), c);
                // Keeps the button from jumping to the finger. Grabbed at x 100 with its centre at
                // 110, the offset is 10, and a finger at 150 puts the centre at 160.
                grabOffset_ = c - at;
                drag_ = Drag::Move;
            } else {
                continue;
            }
            finger_ = f.fingerId;
            continue;
        }
        if (f.fingerId != finger_ || drag_ == Drag::None) continue;
        RectTransform* b = Button(selected);
        // The button can vanish or be deactivated in mid-drag; dropping the drag frees the editor
        // for the next touch.
        if (!b) {
            drag_ = Drag::None;
            continue;
        }
        bool done = f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
        touch::Place p = ridebuttons::PlaceOf(*b);
        if (drag_ == Drag::Move) {
            Rect safe = ridebuttons::SafeAreaIn(frame);
            Vector2 c = at + grabOffset_;
            // Places are fractions of the safe area: with the area starting at x 100 and 800 wide,
            // a centre at 500 gives 0.5.
            p.x = (c.x - safe.x) / safe.width;
            p.y = (c.y - safe.y) / safe.height;
        } else {
            Vector2 c;
            frame.ScreenToLocal(b->screenCenter(), c);
            // Size grows with the finger's distance from the centre: grabbed 50 units away at size
            // 1, a finger at 75 gives 1.5. It starts from the size at the grab, so rounding does
            // not build up from frame to frame.
            p.size = grabSize_ * (at - c).magnitude() / grabDistance_;
        }
        // Stored only when the finger lifts or the touch is cancelled; the frames before that just
        // show the position.
        Place(*b, p, done);
        if (done) {
            drag_ = Drag::None;
            finger_ = -1;
        }
    }
}

// Runs after Update, so the decorations match where the button stands in this same frame.
void TouchLayoutEditor::LateUpdate() {
    RectTransform* sel = Button(selected);
    if (selectedLabel) {
        std::string word;
        for (size_t i = 0; i < std::size(touch::kButtons) && i < names.size(); ++i)
            if (selected == touch::kButtons[i]) word = names[i];
        selectedLabel->text = word;
    }
    // The frame and the handle follow the selected button (they sit in the same full-screen frame).
    auto follow = [&](RectTransform* r, bool corner) {
        if (!r) return;
        r->gameObject()->SetActive(sel != nullptr);
        if (!sel || !buttons) return;
        Vector2 corners[4];
        sel->GetScreenCorners(corners);
        Vector2 lo, hi;
        buttons->ScreenToLocal(corners[0], lo);
        buttons->ScreenToLocal(corners[2], hi);
        Rect own = buttons->rect();
        r->set_anchorMin({0, 0});
        r->set_anchorMax({0, 0});
        r->set_pivot({0.5f, 0.5f});
        if (corner) {
            // The anchors are at the frame's lower corner while ScreenToLocal gives local
            // coordinates, hence the subtraction: if the frame starts at x -400, a corner at local
            // 100 goes to 500.
            r->set_anchoredPosition(hi - own.min());
        } else {
            r->set_anchoredPosition((lo + hi) * 0.5f - own.min());
            // With the pivot in the middle, the extra 24 units leave a margin of 12 on each side.
            r->set_sizeDelta(hi - lo + Vector2(24, 24));
        }
    };
    follow(selection.get(), false);
    follow(handle.get(), true);
    if (safeFrame && buttons) {
        Rect safe = ridebuttons::SafeAreaIn(*buttons);
        Rect own = buttons->rect();
        safeFrame->set_anchorMin({0, 0});
        safeFrame->set_anchorMax({0, 0});
        safeFrame->set_pivot({0, 0});
        safeFrame->set_anchoredPosition(safe.min() - own.min());
        safeFrame->set_sizeDelta(safe.size());
    }
}

void TouchLayoutEditor::Resize(float step) {
    RectTransform* b = Button(selected);
    if (!b) return;
    touch::Place p = ridebuttons::PlaceOf(*b);
    // Rounded to hundredths so repeated steps do not drift: 0.9999 plus 0.1 becomes 1.1, not
    // 1.0999.
    p.size = std::round((p.size + step) * 100) / 100;
    Place(*b, p, true);
}

void TouchLayoutEditor::Mirror() {
    // Mirrored across, with the two lean buttons swapped back so lean back stays on the left of
    // lean forward.
    std::vector<std::pair<std::string, touch::Place>> places;
    // All places are read before any button moves, so the swap below works on one consistent
    // layout.
    for (const Authored& a : authored_)
        if (RectTransform* b = Button(a.name)) places.emplace_back(a.name, ridebuttons::PlaceOf(*b));
    for (auto& [name, p] : places) p.x = 1 - p.x;
    auto find = [&](const char* n) {
        auto it = std::find_if(places.begin(), places.end(), [n](const auto& e) { return e.first == n; });
        return it == places.end() ? nullptr : &it->second;
    };
    // With left at 0.1 and right at 0.25, mirroring gives 0.9 and 0.75, and the swap then puts
    // left at 0.75 and right at 0.9. Sizes are not swapped and stay with their own buttons.
    if (touch::Place* l = find("left"), *r = find("right"); l && r) {
        std::swap(l->x, r->x);
        std::swap(l->y, r->y);
    }
    for (auto& [name, p] : places)
        if (RectTransform* b = Button(name)) Place(*b, p, true);
    // The flag only records which hand is shown; the places themselves were mirrored from the
    // current layout, so a second press turns both back.
    PlayerPrefs::SetInt(touch::kMirror, PlayerPrefs::GetInt(touch::kMirror, 0) == 1 ? 0 : 1);
    ShowMirror();
}

void TouchLayoutEditor::ResetLayout() {
    touch::Forget();
    for (const Authored& a : authored_) {
        RectTransform* b = Button(a.name);
        // The recorded values are set directly and not through Place, which would write them to
        // the store that was just cleared.
        if (!b) continue;
        b->set_anchorMin(a.anchorMin);
        b->set_anchorMax(a.anchorMax);
        b->set_pivot(a.pivot);
        b->set_anchoredPosition(a.position);
        b->transform()->set_localScale(a.scale);
    }
    // Ends a drag in progress, so a finger still held down cannot move the button again and store
    // a new place.
    drag_ = Drag::None;
    ShowMirror();
}

void TouchLayoutEditor::ShowMirror() {
    if (mirrorLabel)
        mirrorLabel->text = PlayerPrefs::GetInt(touch::kMirror, 0) == 1 ? "LEFT HAND: ON" : "LEFT HAND: OFF";
}

void TouchLayoutEditor::Open() {
    gameObject()->SetActive(true);
}

void TouchLayoutEditor::Close() {
    gameObject()->SetActive(false);
}

void TouchLayoutEditor::DumpState(Value& out) const {
    out["selected"] = selected;
    out["dragging"] = drag_ != Drag::None;
}

void TouchLayoutEditor::Describe(TypeBuilder<TouchLayoutEditor>& t) {
    t.field("buttons", &TouchLayoutEditor::buttons)
        .field("handle", &TouchLayoutEditor::handle)
        .field("selection", &TouchLayoutEditor::selection)
        .field("safeFrame", &TouchLayoutEditor::safeFrame)
        .field("selectedLabel", &TouchLayoutEditor::selectedLabel)
        .field("mirrorLabel", &TouchLayoutEditor::mirrorLabel)
        .field("names", &TouchLayoutEditor::names)
        .method("Open", &TouchLayoutEditor::Open)
        .method("Close", &TouchLayoutEditor::Close)
        .method("Mirror", &TouchLayoutEditor::Mirror)
        .method("ResetLayout", &TouchLayoutEditor::ResetLayout)
        .method("Grow", &TouchLayoutEditor::Grow)
        .method("Shrink", &TouchLayoutEditor::Shrink);
}

}  // namespace sl
