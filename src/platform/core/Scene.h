#pragma once
#include <string>

namespace sl {

// A loaded scene as scripts see it. Objects that survive loads live in a scene of their own.
struct Scene {
    std::string name;
    int buildIndex = -1;
    std::string path;
    bool isLoaded = false;
    bool persistent = false;  // the survivors' scene
};

// The progress of an asynchronous scene load, polled by scripts.
struct AsyncOperation {
    float progress = 0;  // 0..1, real stages of the load
    bool isDone = false;
    bool failed = false;
    bool allowSceneActivation = true;
};

}  // namespace sl
