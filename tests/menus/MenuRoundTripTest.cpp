// A fresh store's first trip, run by the game binary headless with a scenario script:
// career, the first card, the level ridden by the autopilot, "next", and back in the menu
// with card 2 open and the level's coins shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "platform/script/Value.h"

namespace sl {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The object of the dump that carries `key` (a component's dumped state), or nullptr.
const Value* ObjectWith(const Value& dump, const std::string& key) {
    const Value* objects = dump.find("objects");
    if (!objects || !objects->isObject()) return nullptr;
    for (auto& [path, o] : objects->asObject())
        if (o.find(key)) return &o;
    return nullptr;
}

TEST(MenusRoundTripTest, FreshStoreThroughTheFirstLevelAndBack) {
    test::TempDir dir;
    std::string content = std::string(SL_SOURCE_DIR) + "/content";
    // Until the game's menu scene carries the menu's scripts, the trip runs through the
    // menu fixture with the rest of the game's content.
    if (ReadAll(content + "/scenes/MainMenu.json").find("\"type\": \"MainMenu\"") == std::string::npos) {
        std::string copy = dir.file("content");
        std::filesystem::copy(content, copy, std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(test::FixturePath("menus/content/scenes/MainMenu.json"),
                                   copy + "/scenes/MainMenu.json",
                                   std::filesystem::copy_options::overwrite_existing);
        content = copy;
    }
    dir.Write("trip.txt",
              "0.5 tap career\n"
              // The autopilot's ride depends on where in the 1/60 s frame and 1/100 s
              // physics step cycle the level starts; taps at 1.5 and 1.534 s crash it on
              // level 1, 1.517 s finishes (as a --level start does).
              "1.517 tap LevelCard1\n"
              // The finish comes at about 33.9 s; the complete panel opens 2 s later and
              // the autopilot ends the program 4 s after the finish unless we leave.
              "37.3 tap next\n"
              "39 quit\n");
    std::string dump = dir.file("dump.json");
    std::string cmd = std::string("ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ") + SL_BINARY +
                      " --headless --quiet --autopilot --content " + content + " --data " + dir.file("data") +
                      " --script " + dir.file("trip.txt") + " --dump-state " + dump + " > " +
                      dir.file("out") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << ReadAll(dir.file("out"));
    Value d;
    std::string err;
    ASSERT_TRUE(Value::Parse(ReadAll(dump), d, err)) << err;
    ASSERT_TRUE(d.find("scene") && d.find("scene")->isString());
    EXPECT_EQ(d.find("scene")->asString(), "MainMenu");
    const Value& prefs = *d.find("prefs");
    ASSERT_TRUE(prefs.find("UnlockedLevel"));
    EXPECT_EQ(prefs.find("UnlockedLevel")->find("value")->asNumber(), 2);
    ASSERT_TRUE(prefs.find("coins"));
    double coins = prefs.find("coins")->find("value")->asNumber();
    EXPECT_GT(coins, 0);
    const Value* menu = ObjectWith(d, "cardsOpen");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->find("cardsOpen")->asNumber(), 2);
    EXPECT_EQ(menu->find("coinsShown")->asString(), std::to_string(int(coins)));
}

}  // namespace
}  // namespace sl
