#pragma once
// Facts about the application and the few things it asks of the desktop: open a link, quit.
//
// The facts come from content/config/app.json (read on first use; every entry optional):
//   {"identifier": "com.stuntlane.game", "productName": "Stuntlane", "platform": "Linux",
//    "version": "1.0", "urlOpener": "xdg-open", "movieSeconds": 3, "toastSeconds": 2,
//    "vibrationMilliseconds": 400}
//
// Links: only http, https and mailto are opened, and only well-formed ones (no spaces or
// control characters). The link goes to the opener as one argument of a fork and exec,
// never through a shell, so nothing in it is ever run. Anything else is refused with a
// log line. A headless engine only logs the link. Every link handed on (or logged) is
// kept in OpenedURLs for tests and tools.
#include <string>
#include <vector>

namespace sl {

struct AppSettings {
    std::string identifier = "com.stuntlane.game";
    std::string productName = "Stuntlane";
    std::string platform = "Linux";
    std::string version = "1.0";
    std::string urlOpener = "xdg-open";
    float movieSeconds = 3.0f;  // how long the stand-in of a full-screen movie shows
    float toastSeconds = 2.0f;
    int vibrationMilliseconds = 400;
};

class Application {
  public:
    static const std::string& identifier() { return settings().identifier; }
    static const std::string& productName() { return settings().productName; }
    static const std::string& platform() { return settings().platform; }
    static const std::string& version() { return settings().version; }

    // True when the link was handed to the opener (or, headless, logged).
    static bool OpenURL(const std::string& url);
    // Whether OpenURL would take it; `why` says what is wrong when not.
    static bool IsOpenableURL(const std::string& url, std::string* why = nullptr);
    static const std::vector<std::string>& OpenedURLs();
    static void ClearOpenedURLs();

    // Asks the engine to stop after this frame.
    static void Quit();

    // Whether the game's window has the keyboard focus (always, headless): the window's
    // events set it, and tests do.
    static bool isFocused();
    static void SetFocused(bool focused);

    // Files the player picks and saves through the browser (the browser build only; elsewhere
    // canCarryFiles is false and the calls do nothing): a text offered as a download, a file
    // picker whose choice arrives in a later frame (TakePickedFile), and the page's own
    // question and notice boxes. Headless, Ask answers what SetAnswerForTests says (no) and
    // both keep their text in LastMessage.
    static bool canCarryFiles();
    static void SaveTextFile(const std::string& fileName, const std::string& text);
    static void PickTextFile();
    static bool TakePickedFile(std::string& fileName, std::string& text);
    static bool Ask(const std::string& question);
    static void Tell(const std::string& message);
    static void SetAnswerForTests(bool yes);
    static const std::string& LastMessage();

    static const AppSettings& settings();
    // Reads content/config/app.json again (the current engine's content folder).
    static void ReloadSettings();
    // Replaces the settings (tests: another opener, a shorter movie).
    static void OverrideSettings(const AppSettings& s);
};

}  // namespace sl
