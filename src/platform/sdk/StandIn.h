#pragma once
// Shared pieces of our stand-ins for the outside advertising and analytics services: their
// tuning (content/config/services.json, section "standIn", with command-line overrides),
// the record of every ad request for the state dump, and what they put on screen.
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/script/Value.h"

namespace sl::sdk {

struct StandInSettings {
    float fillRate = 1.0f;              // share of interstitial and banner requests that get an ad
    bool rewardedAvailable = true;      // false: every rewarded load fails
    float rewardedLoadSeconds = 2.0f;   // real seconds from a load request to a ready video
    float initSeconds = 0.5f;           // real seconds from Init to its succeeded event
    float interstitialSeconds = 5.0f;   // an interstitial closes itself after this long
    float rewardedWatchSeconds = 5.0f;  // length of a rewarded video
    float bannerLoadSeconds = 0.5f;     // a big banner shows this long after its request

    // Reads the "standIn" section of <contentDir>/config/services.json; values missing or
    // out of range keep their defaults (with `warnings` saying which). A missing file is
    // not an error: the defaults serve.
    static StandInSettings Load(const std::string& contentDir, std::vector<std::string>* warnings = nullptr);
    Value ToValue() const;
};

// What the command line may change (flags --ad-fill-rate, --rewarded-available,
// --rewarded-load-time).
struct StandInOverrides {
    std::optional<float> fillRate;
    std::optional<bool> rewardedAvailable;
    std::optional<float> rewardedLoadSeconds;
    void ApplyTo(StandInSettings& s) const;
};

// Every request made of the services and every event they raised, oldest first, for the
// state dump's "ads" list. Bounded: past the cap the oldest entries go.
class AdLog {
  public:
    static constexpr size_t kCap = 10000;
    // A new entry {"frame", "time", "sdk", "call"}; the caller adds the rest at once.
    Value& Record(const char* sdk, const char* call);
    // An event the service raised: {"frame", "time", "sdk", "event"}.
    Value& RecordEvent(const char* sdk, const char* event);
    const std::deque<Value>& entries() const { return entries_; }
    size_t dropped() const { return dropped_; }
    void Clear() { entries_.clear(); }

  private:
    Value& Push(Value v);
    std::deque<Value> entries_;
    size_t dropped_ = 0;
};

// The services' own dice, apart from the game's Random so ads never change a replay.
class FillRoll {
  public:
    explicit FillRoll(uint64_t seed) : rng_(seed) {}
    bool Roll(float rate) {
        if (rate >= 1.0f) return true;
        if (rate <= 0.0f) return false;
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_) < rate;
    }

  private:
    std::mt19937_64 rng_;
};

// Pixels from the top-left corner of the screen.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool operator==(const PixelRect&) const = default;
};

// One thing the stand-ins show over the game, back to front in SdkSystem::Overlays().
struct AdOverlay {
    enum class Kind { Banner, BigBanner, Interstitial, RewardedVideo };
    Kind kind = Kind::Banner;
    PixelRect rect;
    std::string label;       // the card's text
    float timeLeft = -1;     // seconds until it closes itself or ends; -1: stays
    bool hasButton = false;  // close (interstitial) or skip (video)
    PixelRect button;
    std::string buttonLabel;
    Value ToValue() const;
};
const char* KindName(AdOverlay::Kind k);

}  // namespace sl::sdk
