/*
 * Collects input events and turns them into a per-frame picture of keys, buttons, touches, axes
 * and tilt that scripts poll. The Inject functions for devices queue an event, and hand a text
 * copy to the recorder if one is set; BeginFrame then applies the queue. Held flags last until a
 * release, while down and up flags last one frame, so BeginFrame has to run once per frame before
 * the queries. The UI can take a press or a finger away from scripts afterwards. The state sits in
 * one record, apart from the recorder and the multi-touch switch.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/core/LogFormat.h"
#include "platform/core/Settle.h"
#include "platform/core/Time.h"

namespace sl {

bool Input::multiTouchEnabled = true;

namespace {

constexpr int kKeys = int(KeyCode::Count);
constexpr int kMouseButtons = 3;
// Unity-like axis feel for keys: units per second towards the target and back to rest.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;
constexpr float kMouseAxisScale = 0.1f;  // "Mouse X" per pixel of movement
// Reported when there is neither a tilt nor a sensor value. Its length is about 0.99, close to the
// 1 g of a device at rest.
constexpr Vector3 kRestTilt{0.0f, -0.5f, -0.85f};
constexpr int kPadButtons = int(PadButton::Count);
constexpr int kPadAxes = int(PadAxis::Count);
// Worn sticks rest off centre and triggers a little pulled: below these they read 0.
constexpr float kStickDeadZone = 0.25f;
constexpr float kTriggerDeadZone = 0.1f;
// How far a stick or trigger must go before it counts as the player picking up the pad.
constexpr float kPadWakeAxis = 0.5f;

// One record serves every kind of event, so which fields count depends on type. Axis and pad axis
// values travel in vec.x.
struct Event {
    enum Type {
        Key,
        TouchDown,
        TouchUp,
        TouchCancel,
        MouseButton,
        MouseMove,
        Axis,
        Tilt,
        Sensor,
        PadButtonEv,
        PadAxisEv,
        PadLost
    } type;
    explicit Event(Type t) : type(t) {}
    KeyCode key = KeyCode::None;
    bool down = false;
    int id = 0;  // finger, mouse button, pad button or pad axis
    Vector2 pos;
    std::string axis;
    Vector3 vec;
};

// lastPos is where the finger stood when the frame began; pos minus lastPos becomes the touch's
// delta. A withheld finger is shown to the UI but not to scripts.
struct Finger {
    int id;
    Vector2 pos, lastPos;
    TouchPhase phase;
    bool mouse;  // the mouse's touch
    bool withheld = false;
};

// The key and pad arrays are indexed directly by enum value, so codes must be checked before they
// get here.
struct State {
    std::vector<Event> queue;
    std::array<bool, kKeys> held{}, down{}, up{};
    std::array<bool, kKeys> consumed{};  // held, but the UI took the press
    std::array<bool, kPadButtons> padHeld{}, padDown{}, padUp{}, padConsumed{};
    std::array<float, kPadAxes> padAxes{};
    // The triggers pulled past their dead zone, as buttons: left, right.
    std::array<bool, 2> trigHeld{}, trigDown{}, trigUp{};
    bool backDown = false;
    InputDevice device = InputDevice::None;
    std::vector<Finger> fingers;   // in the order they went down
    std::vector<Touch> touches;    // what the scripts see this frame
    std::vector<Touch> uiTouches;  // the same with the withheld fingers
    Vector2 mouse, mouseLast;
    bool mouseMoved = false;
    std::array<bool, kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    std::map<std::string, float> sticks;
    std::map<std::string, float> smoothed;
    std::optional<Vector3> tilt, sensor;
    int frames = 0;
    std::function<void()> pump;
    bool (*pointerHandler)(const std::string&, bool) = nullptr;
};

// Built on first use, so it is ready however early something injects input.
State& S() {
    static State s;
    return s;
}

const std::pair<KeyCode, const char*> kNames[] = {
    {KeyCode::Space, "space"},
    {KeyCode::Return, "return"},
    {KeyCode::Escape, "escape"},
    {KeyCode::Backspace, "backspace"},
    {KeyCode::Tab, "tab"},
    {KeyCode::LeftShift, "left shift"},
    {KeyCode::RightShift, "right shift"},
    {KeyCode::LeftControl, "left ctrl"},
    {KeyCode::RightControl, "right ctrl"},
    {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},
    {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"},
    {KeyCode::F11, "f11"},
    {KeyCode::JoystickButton0, "joystick button 0"},
    {KeyCode::JoystickButton1, "joystick button 1"},
    {KeyCode::JoystickButton2, "joystick button 2"},
    {KeyCode::JoystickButton3, "joystick button 3"},
    {KeyCode::JoystickButton4, "joystick button 4"},
    {KeyCode::JoystickButton5, "joystick button 5"},
    {KeyCode::JoystickButton6, "joystick button 6"},
    {KeyCode::JoystickButton7, "joystick button 7"},
    {KeyCode::Mouse0, "mouse 0"},
};

const std::pair<PadButton, const char*> kPadNames[] = {
    {PadButton::A, "a"},
    {PadButton::B, "b"},
    {PadButton::X, "x"},
    {PadButton::Y, "y"},
    {PadButton::Back, "back"},
    {PadButton::Guide, "guide"},
    {PadButton::Start, "start"},
    {PadButton::LeftStick, "ls"},
    {PadButton::RightStick, "rs"},
    {PadButton::LeftShoulder, "lb"},
    {PadButton::RightShoulder, "rb"},
    {PadButton::DpadUp, "up"},
    {PadButton::DpadDown, "down"},
    {PadButton::DpadLeft, "left"},
    {PadButton::DpadRight, "right"},
};
const std::pair<PadAxis, const char*> kPadAxisNames[] = {
    {PadAxis::LeftX, "leftx"},   {PadAxis::LeftY, "lefty"},    {PadAxis::RightX, "rightx"},
    {PadAxis::RightY, "righty"}, {PadAxis::LeftTrigger, "lt"}, {PadAxis::RightTrigger, "rt"},
};

// The pad buttons that are the joystick buttons the game's scripts name, in their order.
constexpr PadButton kJoystickButtons[] = {PadButton::A,
                                          PadButton::B,
                                          PadButton::X,
                                          PadButton::Y,
                                          PadButton::LeftShoulder,
                                          PadButton::RightShoulder,
                                          PadButton::Back,
                                          PadButton::Start};

// Rejects 0 and Count as well as anything outside them, since the result guards array indexing.
bool Valid(KeyCode k) {
    return int(k) > 0 && int(k) < kKeys;
}

// Unlike key codes, 0 is a real pad button here.
bool ValidPad(PadButton b) {
    return int(b) >= 0 && int(b) < kPadButtons;
}

// The pad's state as the scripts see it: a press the UI took is not there.
bool PadHeld(PadButton b) {
    return S().padHeld[size_t(b)] && !S().padConsumed[size_t(b)];
}
bool PadDown(PadButton b) {
    return S().padDown[size_t(b)];
}
bool PadUp(PadButton b) {
    return S().padUp[size_t(b)];
}

// The pad button a key stands for, or Count.
PadButton PadFor(KeyCode k) {
    // Relies on the joystick key codes being consecutive: JoystickButton4 gives index 4, the left
    // shoulder.
    int i = int(k) - int(KeyCode::JoystickButton0);
    if (i < 0 || i >= int(std::size(kJoystickButtons))) return PadButton::Count;
    return kJoystickButtons[i];
}

// The trigger that also presses a joystick button: button 1 (the brake's) is the left
// trigger too, button 2 (the throttle's) the right one; -1 for the others.
int TriggerFor(KeyCode k) {
    if (k == KeyCode::JoystickButton1) return 0;
    if (k == KeyCode::JoystickButton2) return 1;
    return -1;
}

// Removes the dead zone and stretches the rest back to the full range, so the output starts at 0
// without a jump. With a zone of 0.1, an input of 0.55 gives 0.45 / 0.9 = 0.5. The sign is kept.
float DeadZoned(float v, float zone) {
    float m = std::fabs(v);
    if (m < zone) return 0;
    return std::copysign(std::min(1.0f, (m - zone) / (1 - zone)), v);
}

// A stick past its round dead zone, rescaled along its direction.
Vector2 StickOf(PadAxis x, PadAxis y) {
    Vector2 v{S().padAxes[size_t(x)], S().padAxes[size_t(y)]};
    float m = v.magnitude();
    // Also keeps a centred stick, with length 0, away from the division by m below.
    if (m < kStickDeadZone) return {};
    // Scales the length, not each axis, so the direction survives. A stick at (0.625, 0) has 0.375
    // / 0.75 = 0.5 as its new length, and k = 0.8 turns x into 0.5. A corner reading of (1, 1) is
    // cut to length 1, about 0.71 on each axis.
    float k = std::min(1.0f, (m - kStickDeadZone) / (1 - kStickDeadZone)) / m;
    return {v.x * k, v.y * k};
}

// A stick's axis depends on its partner too, because the dead zone is round: x at 0.2 reads 0
// alone, but not when y is pushed far.
float PadAxisValue(PadAxis a) {
    switch (a) {
        case PadAxis::LeftX:
            return StickOf(PadAxis::LeftX, PadAxis::LeftY).x;
        case PadAxis::LeftY:
            return StickOf(PadAxis::LeftX, PadAxis::LeftY).y;
        case PadAxis::RightX:
            return StickOf(PadAxis::RightX, PadAxis::RightY).x;
        case PadAxis::RightY:
            return StickOf(PadAxis::RightX, PadAxis::RightY).y;
        case PadAxis::LeftTrigger:
        case PadAxis::RightTrigger:
            // A negative trigger reading counts as released.
            return DeadZoned(std::max(0.0f, S().padAxes[size_t(a)]), kTriggerDeadZone);
        case PadAxis::Count:
            break;
    }
    return 0;
}

// The pad's part of the game's axes: the left stick or the d-pad leans, the triggers ride.
std::optional<float> PadAxisFor(const std::string& name) {
    if (name == "Horizontal") {
        float stick = PadAxisValue(PadAxis::LeftX);
        float dpad =
            (PadHeld(PadButton::DpadRight) ? 1.0f : 0.0f) - (PadHeld(PadButton::DpadLeft) ? 1.0f : 0.0f);
        // The d-pad wins only when it is strictly stronger. Left and right together cancel to 0
        // and leave the stick in charge.
        return std::fabs(dpad) > std::fabs(stick) ? dpad : stick;
    }
    // Both triggers pulled equally cancel out.
    if (name == "Vertical") return PadAxisValue(PadAxis::RightTrigger) - PadAxisValue(PadAxis::LeftTrigger);
    return std::nullopt;
}

// Keys that a pad button also presses.
bool IsBackKey(KeyCode k) {
    return k == KeyCode::Escape;
}

// A finger that is down (not lifted this frame).
Finger* FindFinger(int id) {
    // A lifted finger stays in the list until the next frame, and a new one may reuse its id, so
    // ended entries are passed over.
    for (auto& f : S().fingers)
        if (f.id == id && f.phase != TouchPhase::Ended && f.phase != TouchPhase::Canceled) return &f;
    return nullptr;
}

// Key or finger an event changes the state of, for the once-a-frame rule (-1: none).
int Resource(const Event& e) {
    // The offsets keep the groups apart in one list of numbers: finger 1 is 1001 and mouse button
    // 1 is 2001. This works while key codes and ids stay below 1000.
    switch (e.type) {
        case Event::Key:
            return int(e.key);
        case Event::TouchDown:
        case Event::TouchUp:
        case Event::TouchCancel:
            return 1000 + e.id;
        case Event::MouseButton:
            return 2000 + e.id;
        case Event::PadButtonEv:
            return 3000 + e.id;
        default:
            return -1;
    }
}

// Appends new fingers at the end, an order that BeginFrame relies on to tell this frame's fingers
// from older ones.
void TouchDown(int id, Vector2 pos, bool mouse) {
    State& s = S();
    if (Finger* f = FindFinger(id)) {
        f->pos = pos;  // already down: a move
        return;
    }
    s.fingers.push_back({id, pos, pos, TouchPhase::Began, mouse});
}

// Keeps the finger's last position, and ignores a finger that is not down. The entry itself is
// removed at the start of the next frame.
void TouchUp(int id, TouchPhase phase) {
    if (Finger* f = FindFinger(id)) f->phase = phase;
}

// Derives button edges from the analogue triggers by comparing the new state with the stored one.
// It has to run after every change to padAxes, or an edge would be missed.
void UpdateTriggers() {
    State& s = S();
    const PadAxis axes[2] = {PadAxis::LeftTrigger, PadAxis::RightTrigger};
    for (size_t i = 0; i < 2; ++i) {
        bool pulled = PadAxisValue(axes[i]) > 0;
        if (pulled == s.trigHeld[i]) continue;
        s.trigHeld[i] = pulled;
        (pulled ? s.trigDown : s.trigUp)[i] = true;
    }
}

// Applies one event; false when it must wait for the next frame because its key or finger
// already changed this frame.
bool Apply(const Event& e, std::vector<int>& changed) {
    // Works in two passes: the first finds out whether the event would flip a state, without
    // changing anything, and the second carries it out. A refused event therefore leaves no trace
    // and can be tried again next frame.
    State& s = S();
    int r = Resource(e);
    bool transition = false;
    switch (e.type) {
        case Event::Key:
            transition = s.held[size_t(e.key)] != e.down;
            break;
        case Event::TouchDown:
            transition = !FindFinger(e.id);
            break;
        case Event::TouchUp:
        case Event::TouchCancel:
            transition = FindFinger(e.id) != nullptr;
            break;
        case Event::MouseButton:
            transition = s.mouseHeld[size_t(e.id)] != e.down;
            break;
        case Event::PadButtonEv:
            transition = s.padHeld[size_t(e.id)] != e.down;
            break;
        default:
            break;
    }
    // If Space goes down and up between two frames, the press is applied now and the release is
    // refused until the next frame, so scripts get a full frame in which the key is held. Repeats
    // that change nothing are never refused.
    if (transition && std::find(changed.begin(), changed.end(), r) != changed.end()) return false;
    if (transition) changed.push_back(r);

    switch (e.type) {
        case Event::Key: {
            size_t k = size_t(e.key);
            if (s.held[k] == e.down) break;
            s.held[k] = e.down;
            // When the UI took the press, its release clears the consumed mark and reports no up
            // edge, so scripts never see a release without the press.
            if (e.down) {
                s.down[k] = true;
                s.device = InputDevice::Keyboard;
            } else if (!std::exchange(s.consumed[k], false)) {
                s.up[k] = true;
            }
            break;
        }
        case Event::PadButtonEv: {
            size_t b = size_t(e.id);
            if (s.padHeld[b] == e.down) break;
            s.padHeld[b] = e.down;
            if (e.down) {
                s.padDown[b] = true;
                s.device = InputDevice::Pad;
            } else if (!std::exchange(s.padConsumed[b], false)) {
                s.padUp[b] = true;
            }
            break;
        }
        case Event::PadAxisEv:
            s.padAxes[size_t(e.id)] = std::clamp(e.vec.x, -1.0f, 1.0f);
            // Measured after the dead zone is removed, so a stick pushed along one axis has to
            // reach about 0.625 raw, and a trigger about 0.55, before the pad becomes the last
            // device.
            if (std::fabs(PadAxisValue(PadAxis(e.id))) >= kPadWakeAxis) s.device = InputDevice::Pad;
            UpdateTriggers();
            break;
        case Event::PadLost:
            // Releases each held button as if it had been let go; those the UI had consumed come
            // up silently.
            for (size_t b = 0; b < size_t(kPadButtons); ++b) {
                if (s.padHeld[b] && !s.padConsumed[b]) s.padUp[b] = true;
                s.padHeld[b] = s.padConsumed[b] = false;
            }
            s.padAxes.fill(0);
            // Runs after the axes are zeroed, so a trigger that was pulled gets its up edge.
            UpdateTriggers();
            break;
        case Event::TouchDown:
            TouchDown(e.id, e.pos, false);
            s.device = InputDevice::Touch;
            break;
        case Event::TouchUp:
            TouchUp(e.id, TouchPhase::Ended);
            break;
        case Event::TouchCancel:
            TouchUp(e.id, TouchPhase::Canceled);
            break;
        case Event::MouseButton: {
            size_t b = size_t(e.id);
            // The pointer position is taken even when the button state turns out to be unchanged.
            s.mouse = e.pos;
            if (s.mouseHeld[b] != e.down) {
                s.mouseHeld[b] = e.down;
                (e.down ? s.mouseDown : s.mouseUp)[b] = true;
                // A mouse click counts as touch input, since the mouse stands in for a finger.
                if (e.down) s.device = InputDevice::Touch;
                // The left button lives three lives: mouse button 0, the key Mouse0 and a finger.
                // They are updated together here so that they cannot disagree within a frame.
                if (b == 0) {
                    size_t k = size_t(KeyCode::Mouse0);
                    s.held[k] = e.down;
                    (e.down ? s.down : s.up)[k] = true;
                    if (e.down)
                        TouchDown(Input::kMouseFinger, e.pos, true);
                    else
                        TouchUp(Input::kMouseFinger, TouchPhase::Ended);
                }
            }
            break;
        }
        case Event::MouseMove:
            s.mouse = e.pos;
            // The mouse drags its finger only while the left button is held, and only a finger the
            // mouse itself put down.
            if (s.mouseHeld[0])
                if (Finger* f = FindFinger(Input::kMouseFinger); f && f->mouse) f->pos = e.pos;
            break;
        case Event::Axis:
            // The value stays in force until another event names the same axis.
            s.sticks[e.axis] = std::clamp(e.vec.x, -1.0f, 1.0f);
            break;
        case Event::Tilt:
            // A tilt stays set until Reset, and it hides the sensor for that long.
            s.tilt = e.vec;
            break;
        case Event::Sensor:
            s.sensor = e.vec;
            break;
    }
    return true;
}

// Kept outside State, so Reset does not drop the recorder.
std::function<void(int, const std::string&)>& Recorder() {
    static std::function<void(int, const std::string&)> r;
    return r;
}

// One event as a line of text, floats in hex so a replay is bit-exact.
std::string Hex(float f) {
    return fmt::format("{:a}", f);
}
// The word and field order here must match what InjectRecorded parses. The axis name comes last
// because it may contain spaces.
std::string Serialize(const Event& e) {
    switch (e.type) {
        case Event::Key:
            return fmt::format("key {} {}", int(e.key), e.down ? 1 : 0);
        case Event::TouchDown:
        case Event::TouchUp:
            return fmt::format("touch {} {} {} {}", e.id, Hex(e.pos.x), Hex(e.pos.y),
                               e.type == Event::TouchDown ? 1 : 0);
        case Event::TouchCancel:
            return fmt::format("touchcancel {}", e.id);
        case Event::MouseButton:
            return fmt::format("mouse {} {} {} {}", e.id, Hex(e.pos.x), Hex(e.pos.y), e.down ? 1 : 0);
        case Event::MouseMove:
            return fmt::format("move {} {}", Hex(e.pos.x), Hex(e.pos.y));
        case Event::Axis:
            return fmt::format("axis {} {}", Hex(e.vec.x), e.axis);
        case Event::Tilt:
            return fmt::format("tilt {} {} {}", Hex(e.vec.x), Hex(e.vec.y), Hex(e.vec.z));
        case Event::Sensor:
            return fmt::format("sensor {} {} {}", Hex(e.vec.x), Hex(e.vec.y), Hex(e.vec.z));
        case Event::PadButtonEv:
            return fmt::format("padbutton {} {}", e.id, e.down ? 1 : 0);
        case Event::PadAxisEv:
            return fmt::format("padaxis {} {}", e.id, Hex(e.vec.x));
        case Event::PadLost:
            return "padlost";
    }
    return "";
}

// The number recorded is that of the last frame begun, so an event noted under 41 is first
// considered in frame 42. This also holds for events from the pump, which runs before the counter
// advances.
void Enqueue(Event e) {
    if (Recorder()) Recorder()(S().frames, Serialize(e));
    S().queue.push_back(std::move(e));
}

// Two keys for the same direction still give 1, and opposite directions cancel to 0.
float KeyAxis(KeyCode plus, KeyCode plusAlt, KeyCode minus, KeyCode minusAlt) {
    const State& s = S();
    float v = 0;
    if (s.held[size_t(plus)] || s.held[size_t(plusAlt)]) v += 1;
    if (s.held[size_t(minus)] || s.held[size_t(minusAlt)]) v -= 1;
    return v;
}

float Stick(const std::string& name) {
    auto it = S().sticks.find(name);
    return it == S().sticks.end() ? 0.0f : it->second;
}

Vector2 PointerDelta() {
    const State& s = S();
    // A moving mouse takes precedence; touches are looked at when it stood still this frame.
    if (s.mouseMoved) return s.mouse - s.mouseLast;
    // Touch screens drive the same axis with the first finger.
    if (!s.touches.empty()) return s.touches.front().deltaPosition;
    return {};
}

std::optional<float> KeyAxisFor(const std::string& name) {
    if (name == "Horizontal") return KeyAxis(KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A);
    if (name == "Vertical") return KeyAxis(KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S);
    return std::nullopt;
}

// A virtual button: its key and the pad button that also presses it (Count: none).
std::pair<KeyCode, PadButton> ButtonKeys(const std::string& name) {
    if (name == "Jump") return {KeyCode::Space, PadButton::A};
    if (name == "Submit") return {KeyCode::Return, PadButton::A};
    if (name == "Cancel") return {KeyCode::Escape, PadButton::B};
    if (name == "Nitro") return {KeyCode::N, PadButton::RightShoulder};
    if (name == "Fire1") return {KeyCode::LeftControl, PadButton::Count};
    return {KeyFromName(name), PadButton::Count};
}

}  // namespace

KeyCode KeyFromName(const std::string& name) {
    std::string n;
    // The cast is needed because tolower is undefined for negative char values.
    for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
    if (n.size() == 1) {
        if (n[0] >= 'a' && n[0] <= 'z') return KeyCode(int(KeyCode::A) + (n[0] - 'a'));
        if (n[0] >= '0' && n[0] <= '9') return KeyCode(int(KeyCode::Alpha0) + (n[0] - '0'));
    }
    if (n == "enter") return KeyCode::Return;
    if (n == "back" || n == "esc") return KeyCode::Escape;
    if (n == "up arrow") return KeyCode::UpArrow;
    if (n == "down arrow") return KeyCode::DownArrow;
    if (n == "left arrow") return KeyCode::LeftArrow;
    if (n == "right arrow") return KeyCode::RightArrow;
    if (n == "left control") return KeyCode::LeftControl;
    if (n == "right control") return KeyCode::RightControl;
    // "joystick 1 button 2": the game has one pad, so joystick 1 is any joystick.
    if (n.rfind("joystick 1 button ", 0) == 0) n = "joystick button " + n.substr(18);
    // By now "joystick 1 button 2" has become "joystick button 2", so one table serves both
    // spellings.
    for (auto& [k, s] : kNames)
        if (n == s) return k;
    return KeyCode::None;
}

PadButton PadButtonFromName(const std::string& name) {
    std::string n;
    for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
    if (n == "leftshoulder") return PadButton::LeftShoulder;
    if (n == "rightshoulder") return PadButton::RightShoulder;
    for (auto& [b, s] : kPadNames)
        if (n == s) return b;
    // Count means "no such button"; GetPadButton and its relatives reject it, so it may be passed
    // on unchecked.
    return PadButton::Count;
}

std::string PadButtonName(PadButton b) {
    for (auto& [pb, s] : kPadNames)
        if (pb == b) return s;
    return "none";
}

PadAxis PadAxisFromName(const std::string& name) {
    std::string n;
    for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
    if (n == "lefttrigger") return PadAxis::LeftTrigger;
    if (n == "righttrigger") return PadAxis::RightTrigger;
    for (auto& [a, s] : kPadAxisNames)
        if (n == s) return a;
    return PadAxis::Count;
}

std::string PadAxisName(PadAxis a) {
    for (auto& [pa, s] : kPadAxisNames)
        if (pa == a) return s;
    return "none";
}

std::string KeyName(KeyCode k) {
    // The reverse of KeyFromName for letters and digits: KeyCode::C gives "c". The fallback "none"
    // matches no key and reads back as KeyCode::None.
    if (k >= KeyCode::A && k <= KeyCode::Z) return std::string(1, char('a' + (int(k) - int(KeyCode::A))));
    if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9)
        return std::string(1, char('0' + (int(k) - int(KeyCode::Alpha0))));
    for (auto& [key, s] : kNames)
        if (key == k) return s;
    return "none";
}

// A key is held, went down or came up by itself or through the pad buttons that press it:
// a joystick button is its pad button; the back key is also the pad's Start and Back (and the
// UI's back, for one frame).
bool Input::GetKey(KeyCode k) {
    if (!Valid(k)) return false;
    const State& s = S();
    // A consumed key does not end the search, as a trigger or pad button may still be pressing the
    // same code.
    if (s.held[size_t(k)] && !s.consumed[size_t(k)]) return true;
    if (int t = TriggerFor(k); t >= 0 && s.trigHeld[size_t(t)]) return true;
    // For a joystick code the pad button has the last word; the back key rule below is for
    // ordinary keys.
    if (PadButton b = PadFor(k); b != PadButton::Count) return PadHeld(b);
    return IsBackKey(k) && (PadHeld(PadButton::Start) || PadHeld(PadButton::Back) || s.backDown);
}
bool Input::GetKeyDown(KeyCode k) {
    if (!Valid(k)) return false;
    const State& s = S();
    if (s.down[size_t(k)]) return true;
    if (int t = TriggerFor(k); t >= 0 && s.trigDown[size_t(t)]) return true;
    if (PadButton b = PadFor(k); b != PadButton::Count) return PadDown(b);
    return IsBackKey(k) && (PadDown(PadButton::Start) || PadDown(PadButton::Back) || s.backDown);
}
bool Input::GetKeyUp(KeyCode k) {
    if (!Valid(k)) return false;
    if (S().up[size_t(k)]) return true;
    if (int t = TriggerFor(k); t >= 0 && S().trigUp[size_t(t)]) return true;
    if (PadButton b = PadFor(k); b != PadButton::Count) return PadUp(b);
    // The UI's back press has no up edge, since it exists for a single frame.
    return IsBackKey(k) && (PadUp(PadButton::Start) || PadUp(PadButton::Back));
}

bool Input::GetButton(const std::string& name) {
    if (name == "Fire1" && GetMouseButton(0)) return true;
    auto [k, b] = ButtonKeys(name);
    // The Count test must come first, as PadHeld would index past its array with it.
    return GetKey(k) || (b != PadButton::Count && PadHeld(b));
}
bool Input::GetButtonDown(const std::string& name) {
    if (name == "Fire1" && GetMouseButtonDown(0)) return true;
    auto [k, b] = ButtonKeys(name);
    return GetKeyDown(k) || (b != PadButton::Count && PadDown(b));
}
bool Input::GetButtonUp(const std::string& name) {
    if (name == "Fire1" && GetMouseButtonUp(0)) return true;
    auto [k, b] = ButtonKeys(name);
    return GetKeyUp(k) || (b != PadButton::Count && PadUp(b));
}

bool Input::GetPadButton(PadButton b) {
    return ValidPad(b) && PadHeld(b);
}
bool Input::GetPadButtonDown(PadButton b) {
    return ValidPad(b) && PadDown(b);
}
bool Input::GetPadButtonUp(PadButton b) {
    return ValidPad(b) && PadUp(b);
}
float Input::GetPadAxis(PadAxis a) {
    return int(a) >= 0 && int(a) < kPadAxes ? PadAxisValue(a) : 0.0f;
}

InputDevice Input::lastDevice() {
    return S().device;
}

namespace {
// The stronger source wins, as when a pad and a keyboard are both plugged in.
float Stronger(float a, float b) {
    // A tie goes to the first argument, so opposing full inputs 1 and -1 give 1.
    return std::fabs(a) >= std::fabs(b) ? a : b;
}
}  // namespace

// Keys count at their full -1, 0 or 1, without easing. Mouse axes are movement for this frame: 20
// pixels give 2.
float Input::GetAxisRaw(const std::string& name) {
    if (name == "Mouse X") return PointerDelta().x * kMouseAxisScale;
    if (name == "Mouse Y") return PointerDelta().y * kMouseAxisScale;
    auto keys = KeyAxisFor(name);
    float stick = Stronger(Stick(name), PadAxisFor(name).value_or(0.0f));
    if (!keys) return stick;
    return Stronger(*keys, stick);
}

float Input::GetAxis(const std::string& name) {
    if (name == "Mouse X" || name == "Mouse Y") return GetAxisRaw(name);
    auto keys = KeyAxisFor(name);
    float stick = Stronger(Stick(name), PadAxisFor(name).value_or(0.0f));
    if (!keys) return stick;
    // Easing applies to the key part alone, since sticks are already gradual. Before the first
    // BeginFrame there is no eased value, which reads as 0.
    auto it = S().smoothed.find(name);
    float k = it == S().smoothed.end() ? 0.0f : it->second;
    return Stronger(k, stick);
}

bool Input::anyKey() {
    // The left mouse button is included through its Mouse0 key. A key the UI consumed still counts
    // as held here, while anyKeyDown loses it because Consume clears the down flag.
    for (bool h : S().held)
        if (h) return true;
    for (bool h : S().padHeld)
        if (h) return true;
    return false;
}

bool Input::anyKeyDown() {
    for (bool d : S().down)
        if (d) return true;
    for (bool d : S().padDown)
        if (d) return true;
    return false;
}

int Input::touchCount() {
    return int(S().touches.size());
}

// An index out of range gives a default Touch, so a script that looks past touchCount() gets no
// error.
Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    if (index < 0 || index >= int(t.size())) return {};
    return t[size_t(index)];
}

const std::vector<Touch>& Input::touches() {
    // The list behind this reference is rebuilt by BeginFrame and thinned by Withhold, so it
    // should not be kept across either.
    return S().touches;
}

const std::vector<Touch>& Input::uiTouches() {
    return S().uiTouches;
}

// Hides a finger from scripts until it is lifted. The mark covers later frames, and the erase
// covers the current one, whose list is already built; uiTouches keeps the finger.
void Input::Withhold(int fingerId) {
    State& s = S();
    for (Finger& f : s.fingers)
        if (f.id == fingerId) f.withheld = true;
    std::erase_if(s.touches, [fingerId](const Touch& t) { return t.fingerId == fingerId; });
}

// An injected tilt beats the real sensor, and the sensor beats the keys. With neither, the left
// arrow or A moves x from 0 to 0.5, and holding both directions brings it back to 0.
Vector3 Input::acceleration() {
    const State& s = S();
    if (s.tilt) return *s.tilt;
    if (s.sensor) return *s.sensor;
    Vector3 a = kRestTilt;
    if (s.held[size_t(KeyCode::LeftArrow)] || s.held[size_t(KeyCode::A)]) a.x += 0.5f;
    if (s.held[size_t(KeyCode::RightArrow)] || s.held[size_t(KeyCode::D)]) a.x -= 0.5f;
    return a;
}

bool Input::hasAccelerometer() {
    // Becomes true with the first sensor event applied, not when a sensor is opened.
    return S().sensor.has_value();
}

Vector3 Input::mousePosition() {
    return {S().mouse.x, S().mouse.y, 0};
}

bool Input::GetMouseButton(int b) {
    return b >= 0 && b < kMouseButtons && S().mouseHeld[size_t(b)];
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < kMouseButtons && S().mouseDown[size_t(b)];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < kMouseButtons && S().mouseUp[size_t(b)];
}

// Invalid codes are dropped before the queue, because Apply and the recorder take the code as it
// is.
void Input::InjectKey(KeyCode k, bool down) {
    if (!Valid(k)) return;
    Event e(Event::Key);
    e.key = k;
    e.down = down;
    Enqueue(e);
}

// A "down" for a finger that is already down moves it, so there is no separate move call. The
// position given with a lift is recorded but does not move the finger.
void Input::InjectTouch(int fingerId, Vector2 position, bool down) {
    Event e(down ? Event::TouchDown : Event::TouchUp);
    e.id = fingerId;
    e.pos = position;
    Enqueue(e);
}

void Input::InjectTouchCancel(int fingerId) {
    Event e(Event::TouchCancel);
    e.id = fingerId;
    Enqueue(e);
}

void Input::InjectMouse(Vector2 position, int button, bool down) {
    // Checked here because Apply uses the button as an array index.
    if (button < 0 || button >= kMouseButtons) return;
    Event e(Event::MouseButton);
    e.id = button;
    e.pos = position;
    e.down = down;
    Enqueue(e);
}

void Input::InjectMouseMove(Vector2 position) {
    Event e(Event::MouseMove);
    e.pos = position;
    Enqueue(e);
}

void Input::InjectAxis(const std::string& name, float value) {
    Event e(Event::Axis);
    e.axis = name;
    e.vec.x = value;
    Enqueue(e);
}

void Input::InjectPadButton(PadButton b, bool down) {
    if (!ValidPad(b)) return;
    Event e(Event::PadButtonEv);
    e.id = int(b);
    e.down = down;
    Enqueue(e);
}

void Input::InjectPadAxis(PadAxis a, float value) {
    // NaN has to be stopped at the door: std::clamp lets it through, and it would then stay in the
    // axis state.
    if (int(a) < 0 || int(a) >= kPadAxes || std::isnan(value)) return;
    Event e(Event::PadAxisEv);
    e.id = int(a);
    e.vec.x = value;
    Enqueue(e);
}

void Input::InjectPadLost() {
    Enqueue(Event(Event::PadLost));
}

void Input::Consume(KeyCode k) {
    State& s = S();
    // Works on a key that is held now; otherwise the mark would linger and swallow a later press.
    if (!Valid(k) || !s.held[size_t(k)]) return;
    s.consumed[size_t(k)] = true;
    // Removes the down edge for the rest of this frame. The consumed mark hides the hold and its
    // release afterwards.
    s.down[size_t(k)] = false;
}

void Input::ConsumePad(PadButton b) {
    State& s = S();
    if (!ValidPad(b) || !s.padHeld[size_t(b)]) return;
    s.padConsumed[size_t(b)] = true;
    s.padDown[size_t(b)] = false;
}

void Input::PressBackKey() {
    // Takes effect immediately without going through the queue, and is cleared by the next
    // BeginFrame.
    S().backDown = true;
}

void Input::InjectTilt(Vector3 acceleration) {
    Event e(Event::Tilt);
    e.vec = acceleration;
    Enqueue(e);
}

void Input::InjectSensorAcceleration(Vector3 acceleration) {
    Event e(Event::Sensor);
    e.vec = acceleration;
    Enqueue(e);
}

// Acts at once through the handler, not at the next frame. It is recorded even when no handler is
// set.
bool Input::InjectPointerOnObject(const std::string& objectName, bool down) {
    if (Recorder()) Recorder()(S().frames, fmt::format("pointer {} {}", down ? 1 : 0, objectName));
    if (!S().pointerHandler) {
        Log::Warningf("no UI system to press \"{}\"", objectName);
        return false;
    }
    return S().pointerHandler(objectName, down);
}

void Input::SetPointerOnObjectHandler(bool (*handler)(const std::string&, bool)) {
    S().pointerHandler = handler;
}

void Input::SetEventPump(std::function<void()> pump) {
    S().pump = std::move(pump);
}

// The order matters: fetch events, clear last frame's edges, settle the fingers, apply the queue,
// then build the touch lists and ease the key axes from the result.
void Input::BeginFrame() {
    State& s = S();
    // Runs before the queue is read, so events that have just arrived count in this frame.
    if (s.pump) s.pump();
    ++s.frames;
    s.down.fill(false);
    s.up.fill(false);
    s.padDown.fill(false);
    s.padUp.fill(false);
    s.trigDown.fill(false);
    s.trigUp.fill(false);
    s.backDown = false;
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    // Taken before any event is applied, so it holds last frame's position and the difference is
    // this frame's movement.
    s.mouseLast = s.mouse;
    // Fingers lifted last frame are gone now; the rest start the frame where they were.
    std::erase_if(s.fingers, [](const Finger& f) {
        return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled;
    });
    for (auto& f : s.fingers) {
        f.lastPos = f.pos;
        // Ends the Began or Moved phase after one frame; events below may change it again.
        f.phase = TouchPhase::Stationary;
    }
    // Fingers from this index on are the ones added during this frame.
    size_t fingersBefore = s.fingers.size();

    std::vector<int> changed;
    std::vector<Event> queue = std::exchange(s.queue, {});
    size_t i = 0;
    bool input = false;
    for (; i < queue.size(); ++i) {
        // Stops at the first event that must wait instead of skipping it, because later events may
        // depend on it. After a down, up, down of one key, the first is applied now, the second
        // next frame and the third the frame after.
        if (!Apply(queue[i], changed)) break;
        // A phone's sensor streams all the time: only a player's own input wakes the decoration.
        input = input || (queue[i].type != Event::Sensor && queue[i].type != Event::Tilt);
    }
    // What could not be applied waits, in order, ahead of anything queued meanwhile.
    if (i < queue.size()) {
        std::vector<Event> rest(queue.begin() + long(i), queue.end());
        rest.insert(rest.end(), s.queue.begin(), s.queue.end());
        s.queue = std::move(rest);
    }
    s.mouseMoved = s.mouse.x != s.mouseLast.x || s.mouse.y != s.mouseLast.y;
    if (input || !s.fingers.empty()) Settle::NoteInput();

    s.touches.clear();
    s.uiTouches.clear();
    for (size_t n = 0; n < s.fingers.size(); ++n) {
        Finger& f = s.fingers[n];
        if (n >= fingersBefore) {
            // A finger that landed and moved within one frame starts with a delta of 0 at its
            // latest position.
            f.lastPos = f.pos;
            if (f.phase == TouchPhase::Stationary) f.phase = TouchPhase::Began;
        } else if (f.phase == TouchPhase::Stationary && (f.pos.x != f.lastPos.x || f.pos.y != f.lastPos.y)) {
            f.phase = TouchPhase::Moved;
        }
        // With multi-touch off, the first finger in the list is reported and the others are
        // tracked unseen.
        if (!multiTouchEnabled && !s.uiTouches.empty()) continue;
        s.uiTouches.push_back({f.id, f.pos, f.pos - f.lastPos, f.phase});
        if (!f.withheld) s.touches.push_back(s.uiTouches.back());
    }

    // Key axes ease towards their target on real time, so a pause menu still steers.
    float dt = Time::unscaledDeltaTime;
    for (const char* name : {"Horizontal", "Vertical"}) {
        // The dereference is sound because KeyAxisFor knows both names in this list; a name added
        // here must be added there too.
        float target = *KeyAxisFor(name);
        float& v = s.smoothed[name];
        if (target != 0 && v != 0 && (target > 0) != (v > 0)) v = 0;  // reversing snaps through rest
        float rate = target != 0 ? kAxisSensitivity : kAxisGravity;
        // At 60 frames a second the step is 3 / 60 = 0.05, so a held key reaches 1 after about 20
        // frames. MoveTowards does not overshoot the target.
        v = Mathf::MoveTowards(v, target, rate * dt);
    }
}

int Input::frameCount() {
    return S().frames;
}

// Forgets all input and restarts the frame count, but keeps the pump and the pointer handler,
// which belong to whoever registered them. They are saved first because the assignment wipes the
// whole record.
void Input::Reset() {
    State& s = S();
    auto pump = std::move(s.pump);
    auto handler = s.pointerHandler;
    s = State{};
    s.pump = std::move(pump);
    s.pointerHandler = handler;
    multiTouchEnabled = true;
}

}  // namespace sl

namespace sl {

void Input::SetRecorder(std::function<void(int, const std::string&)> recorder) {
    Recorder() = std::move(recorder);
}

int Input::FramesBegun() {
    return S().frames;
}

// Reads back a line written by Serialize or InjectPointerOnObject. A line that does not parse
// returns false and injects nothing.
bool Input::InjectRecorded(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    // Reads a word and converts it with strtof, because stream extraction does not dependably
    // accept hexadecimal floats.
    auto f = [&](float& out) {
        std::string w;
        if (!(in >> w)) return false;
        char* end = nullptr;
        out = std::strtof(w.c_str(), &end);
        // The whole word must be a number, so "1.5x" is refused.
        return end && !*end;
    };
    int a = 0, b = 0;
    float x = 0, y = 0, z = 0;
    if (verb == "key" && in >> a >> b && a > 0 && a < int(KeyCode::Count)) {
        InjectKey(KeyCode(a), b != 0);
    } else if (verb == "touch" && in >> a && f(x) && f(y) && in >> b) {
        InjectTouch(a, {x, y}, b != 0);
    } else if (verb == "touchcancel" && in >> a) {
        InjectTouchCancel(a);
    } else if (verb == "mouse" && in >> a && f(x) && f(y) && in >> b) {
        InjectMouse({x, y}, a, b != 0);
    } else if (verb == "move" && f(x) && f(y)) {
        InjectMouseMove({x, y});
    } else if (verb == "axis" && f(x)) {
        std::string name;
        // Takes the rest of the line after the blanks, so names with spaces survive.
        std::getline(in >> std::ws, name);
        if (name.empty()) return false;
        InjectAxis(name, x);
    } else if ((verb == "tilt" || verb == "sensor") && f(x) && f(y) && f(z)) {
        if (verb == "tilt")
            InjectTilt({x, y, z});
        else
            InjectSensorAcceleration({x, y, z});
    } else if (verb == "padbutton" && in >> a >> b && a >= 0 && a < kPadButtons) {
        InjectPadButton(PadButton(a), b != 0);
    } else if (verb == "padaxis" && in >> a && a >= 0 && a < kPadAxes && f(x)) {
        InjectPadAxis(PadAxis(a), x);
    } else if (verb == "padlost") {
        InjectPadLost();
    } else if (verb == "pointer" && in >> a) {
        std::string name;
        std::getline(in >> std::ws, name);
        if (name.empty()) return false;
        // The handler's answer is not passed on: true means that the line was understood, not that
        // an object was pressed.
        InjectPointerOnObject(name, a != 0);
    } else {
        return false;
    }
    return true;
}

}  // namespace sl
