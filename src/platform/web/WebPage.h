#pragma once
// The browser build's reach into its page (page.js): what the rest of platform/ calls where the
// desktop would use the file system, the window system or a program. Only compiled into the
// browser build; each caller's seam sits under #ifdef __EMSCRIPTEN__.
#include <string>

namespace sl::web {

// A store commit wrote something: the page saves the files to IndexedDB soon (a few saves a
// second at most; at once when the page is hidden).
void StoreChanged();

// Once a frame from the input pump: the back gesture becomes the back key (Escape), the motion
// sensor's reading the accelerometer, and a new canvas size (a turn, a resize, full screen) goes
// to Screen. True when the canvas size changed (the frame must be drawn again).
bool PumpPage();

// The canvas's size in device pixels, as the page has set it (SDL knows only the size it was
// made with).
void CanvasSize(int& width, int& height);

// How often the page's animation frames run the game: each one (0, 0), every n-th for a longer
// minimum period, and with nothing to draw (idleWait > 0) about that often until the next input,
// which wakes it at once.
void PaceFrames(double minPeriod, double idleWait);

// A link the game has checked (http, https, mailto), opened in a new tab.
bool OpenLink(const std::string& url);

void Vibrate(int milliseconds);

// The player's files: a text offered as a download; a file picker, whose choice the page keeps
// until TakePickedFile collects it (a frame or more later); the page's question and notice.
void DownloadText(const std::string& fileName, const std::string& text);
void PickTextFile();
bool TakePickedFile(std::string& fileName, std::string& text);
bool Ask(const std::string& question);
void Tell(const std::string& message);

}  // namespace sl::web
