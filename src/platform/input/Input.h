#pragma once
// Keys, axes, touches, the accelerometer and the back key, as the scripts read them.
// Real devices (SDL events) and scripted input (scenario files, replays, tests) enter
// through the same Inject* calls, queued and applied at the start of the next frame, so
// a recorded run replays exactly.
//
// Within one frame every key, pad button and finger changes state at most once: a press and
// a release queued for the same frame are seen in two frames (down, then up), so a tap is
// never lost.
// The mouse is also the touch with finger id 0 while its left button is held. Without a
// device sensor the accelerometer is emulated on the keyboard: at rest (0, -0.5, -0.85) g,
// the left arrow or A adds +0.5 g to x and the right arrow or D adds -0.5 g; a scripted
// tilt replaces both until Reset.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace sl {

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F11,
    JoystickButton0,
    JoystickButton1,
    JoystickButton2,
    JoystickButton3,
    JoystickButton4,
    JoystickButton5,
    JoystickButton6,
    JoystickButton7,
    Mouse0,
    Count
};

// "space", "escape", "r", "up", "left", "joystick button 0", ... ; KeyCode::None when unknown.
KeyCode KeyFromName(const std::string& name);
std::string KeyName(KeyCode k);

// A game pad's controls, laid out as SDL's game controller (an Xbox-style pad). The game
// reads them through the names it already knows: the pad's buttons are "joystick button 0"
// to 7 (A, B, X, Y, LB, RB, Back, Start), and the left trigger also holds button 1 and the
// right one button 2 (the ride's brake and throttle buttons, so both can be held at once);
// its left stick and d-pad are the "Horizontal" axis, its triggers the "Vertical" axis (right
// minus left); A is the "Jump" and "Submit" button, B "Cancel", RB "Nitro", and Start and
// Back the back key (Escape).
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

// "a", "b", "x", "y", "back", "guide", "start", "ls", "rs", "lb", "rb", "up", "down", "left",
// "right"; Count when unknown.
PadButton PadButtonFromName(const std::string& name);
std::string PadButtonName(PadButton b);
// "leftx", "lefty", "rightx", "righty", "lt", "rt"; Count when unknown.
PadAxis PadAxisFromName(const std::string& name);
std::string PadAxisName(PadAxis a);

// What the player last pressed with: a finger or the mouse, the keyboard, or a pad.
enum class InputDevice { None, Touch, Keyboard, Pad };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // pixels, origin bottom-left like the UI
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    static constexpr int kMouseFinger = 0;  // the mouse's touch, and the scenario's "touch"

    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);  // true for exactly the frame it went down
    static bool GetKeyUp(KeyCode k);
    // Virtual buttons: "Jump" (space, pad A), "Submit" (return, pad A), "Cancel" (escape,
    // pad B), "Nitro" (N, pad RB), "Fire1" (left control, left mouse button); any key name
    // works too.
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    static float GetAxis(const std::string& name);  // "Horizontal", "Vertical", "Mouse X", "Mouse Y"
    static float GetAxisRaw(const std::string& name);
    // The pad itself. Sticks read -1..1 (up is +), triggers 0..1, both past their dead zones
    // (a round one for each stick, rescaled so full tilt still reads 1).
    static bool GetPadButton(PadButton b);
    static bool GetPadButtonDown(PadButton b);
    static bool GetPadButtonUp(PadButton b);
    static float GetPadAxis(PadAxis a);
    static InputDevice lastDevice();
    static bool anyKey();
    static bool anyKeyDown();
    static int touchCount();
    static Touch GetTouch(int index);  // index 0..touchCount()-1; a default Touch otherwise
    static const std::vector<Touch>& touches();
    // A finger that came down on something of the device's (an ad) or while the game was held:
    // the scripts stop seeing it until it lifts. The UI's routing still sees it (uiTouches), so
    // the ad's own buttons work.
    static void Withhold(int fingerId);
    static const std::vector<Touch>& uiTouches();
    static bool multiTouchEnabled;  // false: only the first finger down is reported
    static Vector3 acceleration();
    static bool hasAccelerometer();  // a device sensor (not the keyboard stand-in)
    static Vector3 mousePosition();
    static bool GetMouseButton(int b);
    static bool GetMouseButtonDown(int b);
    static bool GetMouseButtonUp(int b);

    // Scripted and device input, applied at the start of the next frame.
    static void InjectKey(KeyCode k, bool down);
    static void InjectTouch(int fingerId, Vector2 position, bool down);  // down=false lifts it
    static void InjectTouchCancel(int fingerId);
    static void InjectMouse(Vector2 position, int button, bool down);
    static void InjectMouseMove(Vector2 position);
    static void InjectAxis(const std::string& name, float value);  // a named axis, as set
    static void InjectPadButton(PadButton b, bool down);
    static void InjectPadAxis(PadAxis a, float value);  // raw: sticks -1..1 (up +), triggers 0..1
    static void InjectPadLost();                        // unplugged: every control back to rest
    static void InjectTilt(Vector3 acceleration);
    // The device sensor's reading (the window system feeds it); hides the keyboard stand-in.
    static void InjectSensorAcceleration(Vector3 acceleration);
    // A press or release on the UI object of that name (scenario "press", "release", "tap").
    // Returns false when no such object can take it; the UI system installs the handler.
    static bool InjectPointerOnObject(const std::string& objectName, bool down);
    static void SetPointerOnObjectHandler(bool (*handler)(const std::string&, bool));

    // The UI's calls, between BeginFrame and the scripts. A press the UI used (a focused button
    // clicked with Return or pad A) is hidden from the scripts until it is released; the back
    // key pressed for this frame (a pad's B over a menu).
    static void Consume(KeyCode k);
    static void ConsumePad(PadButton b);
    static void PressBackKey();

    // Called first thing in BeginFrame, before the queue is applied: the window system
    // polls its device events here.
    static void SetEventPump(std::function<void()> pump);

    // Recording and replaying runs: every injected event as one line of text with the number
    // of input frames begun before it (it takes effect in the next one).
    static void SetRecorder(std::function<void(int frame, const std::string& line)> recorder);
    static bool InjectRecorded(const std::string& line);  // false when the line is no event
    static int FramesBegun();

    // The frame loop's input system calls this first in the frame.
    static void BeginFrame();
    static int frameCount();  // BeginFrame calls since the last Reset
    // Forgets all state and queued input (not the event pump nor the pointer handler).
    static void Reset();
};

}  // namespace sl
