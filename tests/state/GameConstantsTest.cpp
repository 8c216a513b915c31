/*
 * Pins the text of the keys under which the game saves its values, and the way numbered keys are
 * built. The expected texts are literals, so editing a constant fails here before it can cut
 * players off from values already saved.
 */
#include <gtest/gtest.h>

#include <utility>

#include "state/GameConstants.h"

namespace sl {
namespace {

TEST(StateGameConstants, KeysAndPerLevelKeys) {
    EXPECT_EQ(GameConstants::_selectedLevel, "userSelectedLevel");
    EXPECT_EQ(GameConstants::unclockAnimationPlayed, "UnclockAnimationPlayed");
    EXPECT_EQ(GameConstants::levelFrothCleared, "LevelFrothCleared");
    EXPECT_EQ(GameConstants::levelFailCycleCount, "levelFailCycleCount");
    EXPECT_EQ(GameConstants::maxLevel, 9);
    // Key simply appends the number: 12 is beyond maxLevel, 9, and still gives a name.
    EXPECT_EQ(GameConstants::Key(GameConstants::levelPlayed, 12), "LevelPlayed12") << "no zero padding";
    EXPECT_EQ(GameConstants::RetryKey(3), "ReTryingCountLevel3");
}

TEST(StateGameConstants, TheKeysScriptsOnceSpelledOutStayTheSameInTheStore) {
    // The pairs refer to the constants themselves. Letter case is part of a key, so "SFX" and
    // "music" must each stay as written.
    const std::pair<const std::string&, const char*> keys[] = {
        {GameConstants::totalRewardInLevel, "totalRewardInLevel"},
        {GameConstants::restart, "Restart"},
        {GameConstants::popCount, "PopCount"},
        {GameConstants::bikes, "bikes"},
        {GameConstants::control, "control"},
        {GameConstants::music, "music"},
        {GameConstants::vibration, "vibration"},
        {GameConstants::sfx, "SFX"},
        {GameConstants::backgroundSound, "BackgroundSound"},
        {GameConstants::consentAccepted, "ConsentAccepted"},
        {GameConstants::consentValue, "ConsentValue"},
        {GameConstants::coins, "coins"}};
    for (const auto& [key, stored] : keys) EXPECT_EQ(key, stored);
    EXPECT_EQ(GameConstants::Key(GameConstants::bike, 1), "bike1");
    EXPECT_EQ(GameConstants::Key(GameConstants::star, 0), "star0");
}

}  // namespace
}  // namespace sl
