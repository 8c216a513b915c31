/*
 * Finds the content folder and reads files from it. LoadText builds a path through ContentPath,
 * which takes the running engine's folder or else the result of LocateContent, then returns the
 * first candidate file that ReadFile accepts. ReadFile explains a failure in its error text, while
 * the path lookups give an empty optional.
 */
#include "platform/core/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"

namespace sl {

std::string Resources::ContentDir() {
    if (Engine* e = Engine::Current()) return e->contentDir();
    return LocateContent();
}

std::string Resources::ExecutableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::string Resources::LocateContent() {
#ifdef __EMSCRIPTEN__
    return "/content";  // packed into the page's data file there
#else
    // The search runs once, on the first call, so a later change to the environment variable or
    // the folders has no effect.
    static const std::string found = [] {
        const char* env = std::getenv("STUNTLANE_CONTENT");
        if (env && *env) return std::string(env);
        std::filesystem::path exe = ExecutableDir();
        if (exe.empty()) exe = std::filesystem::current_path();
        std::error_code ec;
        for (const char* rel : {"content", "../content", "../share/stuntlane"}) {
            // Joined and tidied as text, without touching the disk: /a/build with ../content gives
            // /a/content.
            std::filesystem::path dir = (exe / rel).lexically_normal();
            if (std::filesystem::is_regular_file(dir / "layers.json", ec)) return dir.string();
        }
        return (exe / "content").string();
    }();
    return found;
#endif
}

std::optional<std::string> Resources::ContentPath(const std::string& relative) {
    std::filesystem::path p(relative);
    if (p.is_absolute()) return std::nullopt;
    // Compared part by part, so a/../b is refused while a..b/c passes.
    for (auto& part : p)
        if (part == "..") return std::nullopt;
    return ContentDir() + "/" + relative;
}

bool Resources::ReadFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": no such file";
        return false;
    }
    auto size = std::filesystem::file_size(path, ec);
    // Checked before reading, so an oversized file costs no memory; out is written only on
    // success.
    if (ec || size > maxBytes) {
        error = path + ": " + (ec ? ec.message() : "larger than " + std::to_string(maxBytes) + " bytes");
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    auto base = ContentPath("resources/" + path);
    if (!base) {
        Log::Errorf("resource \"{}\": not a path inside the content folder", path);
        return std::nullopt;
    }
    // The exact name wins over the added extensions. A candidate that cannot be read is passed
    // over for the next, and its error text is dropped.
    for (const char* ext : {"", ".json", ".txt"}) {
        std::string text, err;
        std::string p = *base + ext;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec) && ReadFile(p, text, err)) return text;
    }
    return std::nullopt;
}

}  // namespace sl
