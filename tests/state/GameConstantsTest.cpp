#include <gtest/gtest.h>

#include "state/GameConstants.h"

namespace sl {
namespace {

TEST(StateGameConstants, KeysAndPerLevelKeys) {
    EXPECT_EQ(GameConstants::_selectedLevel, "userSelectedLevel");
    EXPECT_EQ(GameConstants::unclockAnimationPlayed, "UnclockAnimationPlayed");
    EXPECT_EQ(GameConstants::levelFrothCleared, "LevelFrothCleared");
    EXPECT_EQ(GameConstants::levelFailCycleCount, "levelFailCycleCount");
    EXPECT_EQ(GameConstants::maxLevel, 9);
    EXPECT_EQ(GameConstants::Key(GameConstants::levelPlayed, 12), "LevelPlayed12") << "no zero padding";
    EXPECT_EQ(GameConstants::RetryKey(3), "ReTryingCountLevel3");
}

}  // namespace
}  // namespace sl
