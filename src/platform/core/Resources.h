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
    // The running engine's content folder, or where the game's content is found.
    static std::string ContentDir();
    // Where the content is, found from the executable so the game runs from any folder:
    // $STUNTLANE_CONTENT, then <exe>/content, <exe>/../content (a build folder in the
    // checkout), <exe>/../share/stuntlane (installed). The first holding layers.json wins;
    // when none does, <exe>/content, so the error that follows names a real place.
    static std::string LocateContent();
    // The folder the running executable is in; empty when it cannot be told.
    static std::string ExecutableDir();
};

}  // namespace sl
