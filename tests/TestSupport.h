#pragma once
// Small helpers shared by the tests: a temporary folder and a fresh headless engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace sl::test {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("stuntlane-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void Write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

inline std::string FixturePath(const std::string& rel) {
    return std::string(SL_SOURCE_DIR) + "/tests/fixtures/" + rel;
}

// A headless engine with the log captured quietly.
struct EngineFixture : ::testing::Test {
    EngineFixture() {
        Log::SetEcho(false);
        Log::Clear();
    }
    ~EngineFixture() override { Log::SetEcho(true); }
    Engine engine;
};

}  // namespace sl::test
