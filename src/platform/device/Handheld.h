#pragma once
// Phone facilities on the desktop: vibration, and a stand-in for full-screen movies.
//
// Vibrate writes "Handheld.Vibrate" to the log and rumbles every open game controller
// that can (not headless).
//
// PlayFullScreenMovie does not decode video: it shows a title card (the product name on
// the background colour) for app.json's "movieSeconds" of real time, ended early by a tap,
// a click or Escape/Space/Return unless the mode is Hidden. It returns at once; the movie
// is over when isPlayingMovie() turns false, so a caller waits for it with
//     co_await WaitWhile([] { return Handheld::isPlayingMovie(); });
// Headless runs keep the same timeline (scripted taps end it the same way), so a recorded
// run replays exactly; a "movieSeconds" of 0 ends it at once.
//
// The card is a state that the renderer reads (movie()); the UI should swallow taps while
// it plays and call EndMovie.
#include <string>

#include "platform/core/Math.h"

namespace sl {

enum class FullScreenMovieControlMode { Full, Minimal, CancelOnInput, Hidden };
enum class FullScreenMovieScalingMode { None, AspectFit, AspectFill, Fill };

struct MovieCardState {
    bool playing = false;
    std::string path;   // the movie asked for
    std::string title;  // what the card shows
    Color background = Color::black();
    FullScreenMovieControlMode mode = FullScreenMovieControlMode::Full;
    float elapsed = 0;  // real seconds shown so far
    float length = 0;
};

class Handheld {
  public:
    static void Vibrate();
    static int vibrationCount();  // since the process started

    static bool PlayFullScreenMovie(
        const std::string& path, Color bgColor = Color::black(),
        FullScreenMovieControlMode controlMode = FullScreenMovieControlMode::Full,
        FullScreenMovieScalingMode scalingMode = FullScreenMovieScalingMode::AspectFit);
    static bool isPlayingMovie();
    static const MovieCardState& movie();
    // Ends the card now (a tap in any mode but Hidden).
    static void EndMovie();
};

}  // namespace sl
