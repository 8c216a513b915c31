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

    // The other keys of the store, gathered here too so no script spells one out.
    static const std::string totalRewardInLevel;  // the coin reward of the last finished level
    static const std::string restart;             // "Restart": 1 while the next start is a restart
    static const std::string popCount;            // main-menu starts
    static const std::string bike;                // prefix: "bike" + index is 1 for an owned bike
    static const std::string bikes;               // the selected bike's index
    static const std::string control;             // "true" for tilt steering
    static const std::string music;               // non-zero mutes the game
    static const std::string vibration;           // non-zero switches vibration off
    static const std::string sfx;                 // "SFX": sound effects on (1) or off (0)
    static const std::string backgroundSound;     // background music on (1) or off (0)
    static const std::string star;                // prefix: "star" + level index holds its stars
    static const std::string consentAccepted;     // 1 once personalised ads were accepted
    static const std::string consentValue;        // read by the analytics consent query
    static const std::string ghost;               // non-zero switches the ghost of the best run off
    static const std::string ghostTrack;          // prefix: "GhostTrack" + level number, its best run
    static const std::string ghostSplits;         // prefix: "GhostSplits" + level number, that run's splits
    static const std::string checkpointsReached;  // prefix: + level number, course checkpoints passed there
    static const std::string windowWidth;         // the desktop window's size when last closed
    static const std::string windowHeight;
    static const std::string fullScreen;  // 1: the desktop window was full screen

    // A per-level or per-item key: the prefix followed by the decimal number, no padding
    // ("LevelPlayed" and 12 give "LevelPlayed12").
    static std::string Key(const std::string& prefix, int n) { return prefix + std::to_string(n); }
    // "ReTryingCount" + "Level" + N.
    static std::string RetryKey(int levelNumber) {
        return reTryingCount + level + std::to_string(levelNumber);
    }
};

}  // namespace sl
