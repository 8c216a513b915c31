/*
 * Holds the text of the store's keys, some used whole and some as prefixes that Key and RetryKey
 * complete with a number. The text is what ties a saved value to the game: changing one here
 * leaves whatever was saved under the old text unread. These strings are built at program start,
 * so an initialiser of a static object in another source file cannot count on them being ready.
 */
#include "state/GameConstants.h"

namespace sl {

// Field name and key text can differ, here and in Time_Remaining, so search saved data by the text
// on the right.
const std::string GameConstants::_selectedLevel = "userSelectedLevel";
const std::string GameConstants::_unlockedLevel = "UnlockedLevel";
const std::string GameConstants::_frontFlips = "FrontFlips";
const std::string GameConstants::_backFlips = "BackFlips";
const std::string GameConstants::_totalStarsEarned = "TotalStarsEarned";
const std::string GameConstants::_timeSpent = "TimeSpent";
const std::string GameConstants::coins = "coins";
const std::string GameConstants::unclockAnimationPlayed = "UnclockAnimationPlayed";
// RetryKey joins this with `level` and the number: level 3 gives "ReTryingCountLevel3".
const std::string GameConstants::reTryingCount = "ReTryingCount";
const std::string GameConstants::level = "Level";
const std::string GameConstants::levelPlayed = "LevelPlayed";
const std::string GameConstants::levelFrothCleared = "LevelFrothCleared";
const std::string GameConstants::showRateUs = "ShowRateUs";
const std::string GameConstants::rateUsClicked = "RateUsClicked";
const std::string GameConstants::lastPlayedLevel = "LastPlayedLevel";
const std::string GameConstants::currentEnergy = "CurrentEnergy";
const std::string GameConstants::Time_Remaining = "TimeRemaining";
const std::string GameConstants::lastPlayedTime = "LastPlayedTime";
const std::string GameConstants::showEnergyStorePanel = "ShowEnergyStorePanel";
const std::string GameConstants::energyDetected = "EnergyDetected";
// A key like its neighbours, not a count; the number of levels is the constant maxLevel, which
// needs no definition here.
const std::string GameConstants::totalLevels = "TotalLevels";
const std::string GameConstants::newUser = "NewUser";
const std::string GameConstants::levelFailCycleCount = "levelFailCycleCount";
const std::string GameConstants::levelCompleteCycleCount = "LevelCompleteCycleCount";
const std::string GameConstants::levelSelectionCycleCount = "LevelSelectionCycleCount";

const std::string GameConstants::totalRewardInLevel = "totalRewardInLevel";
const std::string GameConstants::restart = "Restart";
const std::string GameConstants::popCount = "PopCount";
// With a number this gives "bike0", "bike1" and so on, which cannot meet the separate key "bikes"
// below.
const std::string GameConstants::bike = "bike";
const std::string GameConstants::bikes = "bikes";
const std::string GameConstants::control = "control";
const std::string GameConstants::music = "music";
const std::string GameConstants::ghost = "ghost";
// Key(ghostTrack, 3) gives "GhostTrack3"; the splits of the same run go under the same number, so
// the two prefixes must stay different.
const std::string GameConstants::ghostTrack = "GhostTrack";
const std::string GameConstants::ghostSplits = "GhostSplits";
const std::string GameConstants::checkpointsReached = "CheckpointsReached";
const std::string GameConstants::windowWidth = "WindowWidth";
const std::string GameConstants::windowHeight = "WindowHeight";
const std::string GameConstants::fullScreen = "FullScreen";
const std::string GameConstants::vibration = "vibration";
const std::string GameConstants::sfx = "SFX";
const std::string GameConstants::backgroundSound = "BackgroundSound";
const std::string GameConstants::star = "star";
const std::string GameConstants::consentAccepted = "ConsentAccepted";
const std::string GameConstants::consentValue = "ConsentValue";

}  // namespace sl
