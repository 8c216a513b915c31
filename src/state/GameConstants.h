#pragma once
// The names of the saved keys and the number of levels. Scripts use these fields rather
// than spelling the keys out.
#include <string>

namespace sl {

class GameConstants {
public:
    GameConstants() = delete;

    static const std::string _selectedLevel;
    static const std::string _unlockedLevel;
    static const std::string _frontFlips;
    static const std::string _backFlips;
    static const std::string _totalStarsEarned;
    static const std::string _timeSpent;
    static const std::string coins;
    static const std::string unclockAnimationPlayed;
    static const std::string reTryingCount;
    static const std::string level;
    static const std::string levelPlayed;
    static const std::string levelFrothCleared;
    static const std::string showRateUs;
    static const std::string rateUsClicked;
    static const std::string lastPlayedLevel;
    static const std::string currentEnergy;
    static const std::string Time_Remaining;
    static const std::string lastPlayedTime;
    static const std::string showEnergyStorePanel;
    static const std::string energyDetected;
    static const std::string totalLevels;
    static constexpr int maxLevel = 9;
    static const std::string newUser;
    static const std::string levelFailCycleCount;
    static const std::string levelCompleteCycleCount;
    static const std::string levelSelectionCycleCount;

    // A per-level or per-item key: the prefix followed by the decimal number, no padding
    // ("LevelPlayed" and 12 give "LevelPlayed12").
    static std::string Key(const std::string& prefix, int n) { return prefix + std::to_string(n); }
    // "ReTryingCount" + "Level" + N.
    static std::string RetryKey(int levelNumber) { return reTryingCount + level + std::to_string(levelNumber); }
};

}  // namespace sl
