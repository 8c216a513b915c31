#pragma once
// Text and files of the game's content by path. "Files/local_level_time" is read from
// content/resources/Files/local_level_time(.json|.txt).
#include <optional>
#include <string>

namespace sl {

class Resources {
  public:
    // A text resource by its path under content/resources (with or without extension).
    static std::optional<std::string> LoadText(const std::string& path);
    // Any file; false with "<path>: <why>" on failure. Files larger than maxBytes are refused.
    static bool ReadFile(const std::string& path, std::string& out, std::string& error,
                         size_t maxBytes = 64u << 20);
    // A path under the content folder, refusing ".." and absolute paths.
    static std::optional<std::string> ContentPath(const std::string& relative);
    static std::string ContentDir();
};

}  // namespace sl
