/*
 * Holds the application's settings and carries out what the game asks of its surroundings: opening
 * links, quitting, passing text files, asking and telling. Settings are read at first use and kept
 * until reloaded or overridden. OpenURL checks a link, records it, then logs it, gives it to the
 * browser page or starts the opener program, depending on the engine and the build. The state is
 * process-wide and has no locks, so calls belong on one thread.
 */
#include "platform/device/Application.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <type_traits>

#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"
#include "platform/core/Value.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"
#endif

namespace sl {

namespace {

constexpr size_t kMaxUrlLength = 8192;

// Empty until the settings are first needed, which is how settings() knows to read the file.
std::optional<AppSettings>& Loaded() {
    static std::optional<AppSettings> s;
    return s;
}

std::vector<std::string>& Opened() {
    static std::vector<std::string> v;
    return v;
}

// Starts from the struct's defaults and returns them on any failure: quietly when the file is
// missing or unreadable, with a warning when its content is no JSON object.
AppSettings ReadSettings() {
    AppSettings s;
    auto path = Resources::ContentPath("config/app.json");
    std::string text, error;
    if (!path || !Resources::ReadFile(*path, text, error, 1u << 20)) return s;  // defaults serve
    Value v;
    if (!Value::Parse(text, v, error) || !v.isObject()) {
        Log::Warningf("config/app.json: {}; using the built-in application settings",
                      error.empty() ? "not an object" : error);
        return s;
    }
    auto str = [&](const char* key, std::string& out) {
        if (const Value* e = v.find(key); e && e->isString() && !e->asString().empty()) out = e->asString();
    };
    // A negative or non-number entry keeps the default. The value is cast to the field's own type,
    // so 400.9 becomes 400 for an int field.
    auto num = [&](const char* key, auto& out) {
        if (const Value* e = v.find(key); e && e->isNumber() && e->asNumber() >= 0)
            out = static_cast<std::remove_reference_t<decltype(out)>>(e->asNumber());
    };
    str("identifier", s.identifier);
    str("productName", s.productName);
    str("platform", s.platform);
    str("version", s.version);
    str("urlOpener", s.urlOpener);
    num("movieSeconds", s.movieSeconds);
    num("toastSeconds", s.toastSeconds);
    num("vibrationMilliseconds", s.vibrationMilliseconds);
    return s;
}

// For the log: a refused link may carry anything.
std::string Printable(const std::string& s) {
    std::string out;
    // A line break in a link would otherwise split the log line. The bytes are unsigned so that
    // those of UTF-8 text, above 0x7f, don't count as negative and turn into "?".
    for (unsigned char c : s.substr(0, 200)) out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    if (s.size() > 200) out += "...";
    return out;
}

// Searches PATH much as execvp will. It is done before launching because a failed exec happens in
// the grandchild, whose exit status nobody collects.
bool FindExecutable(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The opener runs detached (a grandchild adopted by init), so no child is left to reap.
bool Launch(const std::string& opener, const std::string& url) {
    // Everything the children need is made before fork: after it only async-signal-safe calls.
    std::string a0 = opener, a1 = url;
    // execvp wants pointers to writable characters, hence the copies of the two strings.
    char* argv[] = {a0.data(), a1.data(), nullptr};
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t grandchild = fork();
        // The child's exit code reports only whether the second fork worked. _exit skips the exit
        // handlers and stdio buffers copied from the game, which must not run or be flushed twice.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        // A session of its own keeps the terminal's signals, such as Ctrl+C, away from the opener.
        setsid();
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
            // If a standard descriptor was closed, open may have returned 0, 1 or 2; closing that
            // one would undo the redirection.
            if (devnull > 2) close(devnull);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, so it is tried again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Reloading and overriding assign into the same object, so a reference held by a caller stays
// valid and shows the new values.
const AppSettings& Application::settings() {
    auto& s = Loaded();
    if (!s) s = ReadSettings();
    return *s;
}

void Application::ReloadSettings() {
    Loaded() = ReadSettings();
}

void Application::OverrideSettings(const AppSettings& s) {
    Loaded() = s;
}

bool Application::IsOpenableURL(const std::string& url, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.empty()) return fail("the link is empty");
    if (url.size() > kMaxUrlLength) return fail("the link is too long");
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return fail("the link has spaces or control characters");
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return fail("the link has no scheme");
    std::string scheme;
    // A first colon that comes after a slash, as in "a/b:c", fails here, since "/" is not allowed
    // in a scheme. Lower-casing lets "HTTPS" match below.
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return fail("the link has no scheme");
        scheme += char(std::tolower(c));
    }
    std::string rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        // A rest of just "//" is too short, and "///x" has an empty host; both are refused.
        if (rest.rfind("//", 0) != 0 || rest.size() < 3 || rest[2] == '/')
            return fail("a web link needs a host after \"//\"");
        return true;
    }
    if (scheme == "mailto") {
        if (rest.empty()) return fail("a mail link needs an address");
        return true;
    }
    return fail("only http, https and mailto links are opened");
}

bool Application::OpenURL(const std::string& url) {
    std::string why;
    if (!IsOpenableURL(url, &why)) {
        Log::Warningf("Application.OpenURL refused \"{}\": {}", Printable(url), why);
        return false;
    }
    // Recorded before the attempt, so a link that passed the check is listed even if opening it
    // then fails.
    Opened().push_back(url);
    Engine* e = Engine::Current();
    // Having no engine counts as headless.
    if (!e || e->options().headless) {
        Log::Infof("Application.OpenURL {} (headless: not opened)", url);
        return true;
    }
#ifdef __EMSCRIPTEN__
    if (!web::OpenLink(url)) return false;
    Log::Infof("Application.OpenURL {}", url);
    return true;
#endif
    const std::string& opener = settings().urlOpener;
    if (!FindExecutable(opener)) {
        Log::Warningf("Application.OpenURL {}: there is no \"{}\" to open it with", url, opener);
        return false;
    }
    if (!Launch(opener, url)) {
        Log::Warningf("Application.OpenURL {}: \"{}\" could not be started", url, opener);
        return false;
    }
    Log::Infof("Application.OpenURL {}", url);
    return true;
}

const std::vector<std::string>& Application::OpenedURLs() {
    return Opened();
}

void Application::ClearOpenedURLs() {
    Opened().clear();
}

void Application::Quit() {
    Log::Info("Application.Quit");
    if (Engine* e = Engine::Current()) e->Quit();
}

namespace {
bool focused = true;
bool testAnswer = false;
std::string lastMessage;
}  // namespace

bool Application::canCarryFiles() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return false;
#endif
}

void Application::SaveTextFile(const std::string& fileName, const std::string& text) {
#ifdef __EMSCRIPTEN__
    web::DownloadText(fileName, text);
#else
    (void)fileName, (void)text;
#endif
}

void Application::PickTextFile() {
#ifdef __EMSCRIPTEN__
    web::PickTextFile();
#endif
}

// Outside the browser this returns false and leaves both outputs untouched.
bool Application::TakePickedFile(std::string& fileName, std::string& text) {
#ifdef __EMSCRIPTEN__
    return web::TakePickedFile(fileName, text);
#else
    (void)fileName, (void)text;
    return false;
#endif
}

bool Application::Ask(const std::string& question) {
    // Ask and Tell share this text, so the later call replaces the earlier one's, in the browser
    // build too.
    lastMessage = question;
#ifdef __EMSCRIPTEN__
    return web::Ask(question);
#else
    Log::Infof("Application.Ask: {}", question);
    // No one is asked here: the answer is no until a test sets another.
    return testAnswer;
#endif
}

void Application::Tell(const std::string& message) {
    lastMessage = message;
#ifdef __EMSCRIPTEN__
    web::Tell(message);
#else
    Log::Infof("Application.Tell: {}", message);
#endif
}

void Application::SetAnswerForTests(bool yes) {
    testAnswer = yes;
}

const std::string& Application::LastMessage() {
    return lastMessage;
}

// Starts out true, so a run without window events counts as focused.
bool Application::isFocused() {
    return focused;
}

void Application::SetFocused(bool on) {
    focused = on;
}

}  // namespace sl
