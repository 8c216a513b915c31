#pragma once
// The player's accessibility settings, each an int in the settings store (1 on; absent or any
// other value off), and the stored places of the on-screen ride buttons.
//
//   "ReducedMotion"  no shake of the view, a gentler camera follow, no bursts or flashes
//   "HazardCues"     mines, water edges and crumbling ground carry a pattern or a sign
//   "LargeText"      every label of the HUD and the panels drawn larger (as far as its box allows)
//   "Subtitles"      a caption line while a voice-over plays
//
// A ride button's place: "TouchX" + name and "TouchY" + name (floats, 0..1) put its centre
// across and up the screen's safe area, "TouchSize" + name (float, kMinSize..kMaxSize) scales
// its authored size; a button with no stored place keeps the scene's. "TouchMirror" (int 0/1)
// records that the layout was mirrored for the left hand.
#include <span>
#include <string>

namespace sl::access {

inline constexpr const char* kReducedMotion = "ReducedMotion";
inline constexpr const char* kHazardCues = "HazardCues";
inline constexpr const char* kLargeText = "LargeText";
inline constexpr const char* kSubtitles = "Subtitles";

// The switch under `key` is on.
bool On(const char* key);

// How much larger the labels are drawn with "LargeText" on.
inline constexpr float kLargeTextScale = 1.3f;
// The text scale the settings ask for: 1, or kLargeTextScale.
float TextScale();

namespace touch {

// The ride buttons a player can place, by the names of their objects in the HUD.
inline constexpr const char* kButtons[] = {"left", "right", "brake", "throttle", "JumpButton", "NosButton"};
bool IsRideButton(const std::string& name);

inline constexpr float kMinSize = 0.6f, kMaxSize = 1.6f;
inline constexpr const char* kMirror = "TouchMirror";

struct Place {
    float x = 0.5f, y = 0.5f;  // the centre, fractions of the safe area
    float size = 1;            // times the authored size
};

// The stored place of a button, if one was stored (values out of range are brought back in).
bool Read(const std::string& name, Place& out);
void Write(const std::string& name, Place p);
// Forgets every stored place and the mirror flag (the reset).
void Forget();
std::string KeyX(const std::string& name);
std::string KeyY(const std::string& name);
std::string KeySize(const std::string& name);

// `p` with its size held in range and its centre moved just far enough that a button of
// `halfW` x `halfH` (half its scaled size, as fractions of the safe area) lies inside the area.
// A button wider or taller than the area is centred on that axis.
Place Clamp(Place p, float halfW, float halfH);

}  // namespace touch

}  // namespace sl::access
