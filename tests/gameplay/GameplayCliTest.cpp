// The whole level from the command line: the autopilot rides level 1 of the shipped
// gameplay scene to the complete panel, which pays the reward it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "platform/core/Resources.h"
#include "platform/core/Value.h"

namespace sl {
namespace {

TEST(GameplayCliTest, AutopilotReachesTheCompletePanel) {
    test::TempDir dir;
    std::string dump = dir.file("out.json");
    std::string cmd = std::string("ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '") + SL_BINARY +
                      "' --headless --level 1 --autopilot --quiet --data '" + dir.str() + "' --dump-state '" +
                      dump + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string text, error;
    ASSERT_TRUE(Resources::ReadFile(dump, text, error)) << error;
    Value state;
    ASSERT_TRUE(Value::Parse(text, state, error)) << error;

    const Value* prefs = state.find("prefs");
    ASSERT_TRUE(prefs);
    auto pref = [&](const char* key) {
        const Value* p = prefs->find(key);
        return p ? int(p->find("value")->asNumber()) : -1;
    };
    EXPECT_EQ(pref("UnlockedLevel"), 2);

    bool panel = false;
    std::string total;
    for (auto& [path, obj] : state.find("objects")->asObject()) {
        if (path.ends_with("/LevelCompletePanel") || path == "LevelCompletePanel")
            panel = obj.find("activeInHierarchy")->asBool();
        if (path.find("LevelCompletePanel/") != std::string::npos && path.ends_with("/TotalScore"))
            if (const Value* t = obj.find("text")) total = t->asString();
    }
    EXPECT_TRUE(panel) << "the complete panel is open";
    ASSERT_FALSE(total.empty());
    EXPECT_EQ(pref("coins"), std::stoi(total)) << "a fresh store: the coins are the reward the panel shows";
    EXPECT_EQ(pref("totalRewardInLevel"), std::stoi(total));
}

}  // namespace
}  // namespace sl
