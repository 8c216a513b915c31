#include "platform/ui/Navigation.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TouchControls.h"

namespace sl {

namespace {

// A held direction moves once, then again after a pause, then steadily.
constexpr double kRepeatDelay = 0.4;
constexpr double kRepeatEvery = 0.15;
constexpr float kStickPush = 0.5f;  // how far the stick must lean to count as a direction
// Across the way counts this much more than along it: a widget straight ahead beats a
// nearer one off to the side.
constexpr float kAcrossWeight = 3.0f;

enum class Dir { None, Up, Down, Left, Right };

struct State {
    Ref<Selectable> focus;
    bool shown = false;  // the focus was drawn last frame
    Dir held = Dir::None;
    double nextRepeat = 0;
    double now = 0;
};

State& S() {
    static State s;
    return s;
}

bool FocusShows() {
    InputDevice d = Input::lastDevice();
    return d == InputDevice::Keyboard || d == InputDevice::Pad;
}

Vector2 CenterOf(const Selectable& s) {
    const RectTransform* rt = s.GetComponent<RectTransform>();
    return rt ? rt->screenCenter() : Vector2{};
}

std::vector<Selectable*> Candidates() {
    std::vector<Selectable*> out;
    for (Selectable* s : Selectable::All())
        if (Navigation::CanFocus(*s)) out.push_back(s);
    return out;
}

// The candidate nearest the screen's centre (ties: the upper, then the left one).
Selectable* Nearest(const std::vector<Selectable*>& cands) {
    Vector2 mid{float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f};
    Selectable* best = nullptr;
    float bestD = 0;
    Vector2 bestC;
    for (Selectable* s : cands) {
        Vector2 c = CenterOf(*s);
        Vector2 off = c - mid;
        float d = off.x * off.x + off.y * off.y;
        bool better = !best || d < bestD - 0.5f ||
                      (std::fabs(d - bestD) <= 0.5f && (c.y > bestC.y || (c.y == bestC.y && c.x < bestC.x)));
        if (better) best = s, bestD = d, bestC = c;
    }
    return best;
}

Vector2 Unit(Dir d) {
    switch (d) {
        case Dir::Up:
            return {0, 1};
        case Dir::Down:
            return {0, -1};
        case Dir::Left:
            return {-1, 0};
        case Dir::Right:
            return {1, 0};
        case Dir::None:
            break;
    }
    return {};
}

// The candidate the focus moves to from `from` in direction `d`, or nullptr at the edge.
Selectable* Step(const Selectable& from, Dir d, const std::vector<Selectable*>& cands) {
    Vector2 c = CenterOf(from), u = Unit(d);
    Selectable* best = nullptr;
    float bestScore = 0;
    Vector2 bestC;
    for (Selectable* s : cands) {
        if (s == &from) continue;
        Vector2 p = CenterOf(*s) - c;
        float along = p.x * u.x + p.y * u.y;
        if (along < 1) continue;  // beside or behind
        float across = std::fabs(p.x * u.y - p.y * u.x);
        float score = along + kAcrossWeight * across;
        Vector2 pc = CenterOf(*s);
        bool better =
            !best || score < bestScore - 0.5f ||
            (std::fabs(score - bestScore) <= 0.5f && (pc.x < bestC.x || (pc.x == bestC.x && pc.y > bestC.y)));
        if (better) best = s, bestScore = score, bestC = pc;
    }
    return best;
}

// The direction held this frame: arrow keys, then the d-pad, then the left stick.
Dir HeldDirection() {
    if (Input::GetKey(KeyCode::UpArrow)) return Dir::Up;
    if (Input::GetKey(KeyCode::DownArrow)) return Dir::Down;
    if (Input::GetKey(KeyCode::LeftArrow)) return Dir::Left;
    if (Input::GetKey(KeyCode::RightArrow)) return Dir::Right;
    if (Input::GetPadButton(PadButton::DpadUp)) return Dir::Up;
    if (Input::GetPadButton(PadButton::DpadDown)) return Dir::Down;
    if (Input::GetPadButton(PadButton::DpadLeft)) return Dir::Left;
    if (Input::GetPadButton(PadButton::DpadRight)) return Dir::Right;
    float x = Input::GetPadAxis(PadAxis::LeftX), y = Input::GetPadAxis(PadAxis::LeftY);
    if (std::fabs(x) < kStickPush && std::fabs(y) < kStickPush) return Dir::None;
    if (std::fabs(y) >= std::fabs(x)) return y > 0 ? Dir::Up : Dir::Down;
    return x > 0 ? Dir::Right : Dir::Left;
}

// This frame's move: a new direction at once, a held one on the repeat's beat. A direction
// already held when something to focus appears (the stick leaning the bike as the fail panel
// opens) waits until it is let go.
Dir MoveThisFrame(bool appeared) {
    State& s = S();
    Dir d = HeldDirection();
    if (d == Dir::None) {
        s.held = Dir::None;
        return Dir::None;
    }
    if (appeared) {
        s.held = d;
        s.nextRepeat = std::numeric_limits<double>::infinity();
        return Dir::None;
    }
    if (d != s.held) {
        s.held = d;
        s.nextRepeat = s.now + kRepeatDelay;
        return d;
    }
    if (s.now + 1e-9 < s.nextRepeat) return Dir::None;
    s.nextRepeat = s.now + kRepeatEvery;
    return d;
}

// A press of the widget, as a tap on it would do.
void Press(Selectable& sel) {
    PointerEvent e{-2, CenterOf(sel), {}};
    Ref<Selectable> keep(&sel);
    sel.OnPointerDown(e);
    if (Selectable* s = keep.get(); s && s->isActiveAndEnabled()) s->OnPointerUp(e);
    if (Selectable* s = keep.get(); s && s->isActiveAndEnabled()) s->OnPointerClick(e);
}

// A slider takes left and right as its value going down and up by a tenth (or one).
bool Nudge(Selectable& sel, Dir d) {
    auto* slider = dynamic_cast<Slider*>(&sel);
    if (!slider || (d != Dir::Left && d != Dir::Right)) return false;
    float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) / 10;
    slider->set_value(slider->value() + (d == Dir::Right ? step : -step));
    return true;
}

}  // namespace

bool Navigation::CanFocus(const Selectable& s) {
    if (!s.IsAlive() || !s.isActiveAndEnabled() || !s.navigable || !s.IsInteractable()) return false;
    for (const Transform* t = s.transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<TouchControls>()) return false;
    Vector2 c = CenterOf(s);
    if (c.x < 0 || c.y < 0 || c.x > float(Screen::width()) || c.y > float(Screen::height())) return false;
    return EventSystem::HandlerFor(EventSystem::RaycastTopmost(c)) == &s;
}

Selectable* Navigation::Focused() {
    const State& s = S();
    Selectable* f = s.focus.get();
    return s.shown && f && f->IsAlive() ? f : nullptr;
}

void Navigation::Process() {
    State& s = S();
    s.now += double(Time::unscaledDeltaTime);
    bool shows = FocusShows();
    bool wasShown = s.shown;
    Selectable* focus = s.focus.get();
    if (focus && !CanFocus(*focus)) focus = nullptr;
    std::vector<Selectable*> cands;
    bool haveCands = false;
    auto candidates = [&]() -> const std::vector<Selectable*>& {
        if (!haveCands) cands = Candidates(), haveCands = true;
        return cands;
    };
    bool appeared = false;
    if (!focus && shows) {
        focus = Nearest(candidates());
        appeared = focus != nullptr;
    }
    s.focus = focus;
    s.shown = shows && focus;
    Dir move = MoveThisFrame(appeared);
    if (!focus) return;  // nothing on screen to reach: keys and pad belong to the scripts

    // The pad's B is the back key wherever there is a menu to go back from.
    if (Input::GetPadButtonDown(PadButton::B)) {
        Input::ConsumePad(PadButton::B);
        Input::PressBackKey();
    }
    bool submit = Input::GetKeyDown(KeyCode::Return) || Input::GetPadButtonDown(PadButton::A);
    if (submit) {
        // The press is the menu's, not a jump of the bike behind the pause panel.
        Input::Consume(KeyCode::Return);
        Input::ConsumePad(PadButton::A);
    }
    if (!wasShown) return;  // the first press only shows where the focus is
    if (move != Dir::None && !Nudge(*focus, move))
        if (Selectable* next = Step(*focus, move, candidates())) s.focus = next;
    if (submit && !dynamic_cast<Slider*>(s.focus.get())) Press(*s.focus.get());
}

void Navigation::Reset() {
    S() = State{};
}

}  // namespace sl
