#include "platform/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/LogFormat.h"

namespace sl {

std::string Resources::ContentDir() {
    if (Engine* e = Engine::Current()) return e->contentDir();
    return std::string(SL_SOURCE_DIR) + "/content";
}

std::optional<std::string> Resources::ContentPath(const std::string& relative) {
    std::filesystem::path p(relative);
    if (p.is_absolute()) return std::nullopt;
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
    for (const char* ext : {"", ".json", ".txt"}) {
        std::string text, err;
        std::string p = *base + ext;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec) && ReadFile(p, text, err)) return text;
    }
    return std::nullopt;
}

}  // namespace sl
