#include "platform/sdk/StandIn.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Time.h"
#include "platform/script/Resources.h"

namespace sl::sdk {

namespace {

// A missing key leaves `out` alone silently, and a bad value leaves it alone with a warning, so
// `out` must already hold its default.
void ReadSeconds(const Value& section, const char* key, float& out, std::vector<std::string>* warnings) {
    const Value* v = section.find(key);
    if (!v) return;
    // The type is tested before the number is read. The finite test is needed because neither NaN
    // nor positive infinity is below 0.
    if (!v->isNumber() || !std::isfinite(v->asNumber()) || v->asNumber() < 0) {
        if (warnings) warnings->push_back(std::string("standIn.") + key + ": expected seconds of 0 or more");
        return;
    }
    out = float(v->asNumber());
}

double Rounded(double t) {
    return std::round(t * 1000.0) / 1000.0;
}

}  // namespace

StandInSettings StandInSettings::Load(const std::string& contentDir, std::vector<std::string>* warnings) {
    StandInSettings s;
    std::string path = contentDir + "/config/services.json";
    if (!std::filesystem::exists(path)) return s;
    std::string text, error;
    Value root;
    // Parsing is tried only after a successful read, so `error` comes from the step that failed.
    if (!Resources::ReadFile(path, text, error) || !Value::Parse(text, root, error)) {
        if (warnings) warnings->push_back(error);
        return s;
    }
    const Value* section = root.find("standIn");
    if (!section) return s;
    if (const Value* v = section->find("fillRate")) {
        // Both ends are allowed. NaN fails the comparisons and so ends in the warning.
        if (v->isNumber() && v->asNumber() >= 0 && v->asNumber() <= 1)
            s.fillRate = float(v->asNumber());
        else if (warnings)
            warnings->push_back("standIn.fillRate: expected a share from 0 to 1");
    }
    if (const Value* v = section->find("rewardedAvailable")) {
        if (v->isBool())
            s.rewardedAvailable = v->asBool();
        else if (warnings)
            warnings->push_back("standIn.rewardedAvailable: expected true or false");
    }
    ReadSeconds(*section, "rewardedLoadSeconds", s.rewardedLoadSeconds, warnings);
    ReadSeconds(*section, "initSeconds", s.initSeconds, warnings);
    ReadSeconds(*section, "interstitialSeconds", s.interstitialSeconds, warnings);
    ReadSeconds(*section, "rewardedWatchSeconds", s.rewardedWatchSeconds, warnings);
    ReadSeconds(*section, "bannerLoadSeconds", s.bannerLoadSeconds, warnings);
    return s;
}

Value StandInSettings::ToValue() const {
    Value v = Value::MakeObject();
    v["fillRate"] = fillRate;
    v["rewardedAvailable"] = rewardedAvailable;
    v["rewardedLoadSeconds"] = rewardedLoadSeconds;
    v["initSeconds"] = initSeconds;
    v["interstitialSeconds"] = interstitialSeconds;
    v["rewardedWatchSeconds"] = rewardedWatchSeconds;
    v["bannerLoadSeconds"] = bannerLoadSeconds;
    return v;
}

void StandInOverrides::ApplyTo(StandInSettings& s) const {
    // An empty optional keeps the loaded value; a given 1.5 becomes 1.
    if (fillRate) s.fillRate = std::clamp(*fillRate, 0.0f, 1.0f);
    // The condition asks whether a value was given, so an explicit false is applied too.
    if (rewardedAvailable) s.rewardedAvailable = *rewardedAvailable;
    if (rewardedLoadSeconds) s.rewardedLoadSeconds = std::max(0.0f, *rewardedLoadSeconds);
}

Value& AdLog::Push(Value v) {
    // At the cap the oldest entry makes way and is counted. Clear() leaves dropped_ as it is.
    if (entries_.size() >= kCap) {
        entries_.pop_front();
        ++dropped_;
    }
    entries_.push_back(std::move(v));
    // A deque keeps references to its other elements valid when its ends change, so this one lasts
    // until the entry itself is trimmed or the log cleared.
    return entries_.back();
}

Value& AdLog::Record(const char* sdk, const char* call) {
    Value v = Value::MakeObject();
    v["frame"] = Time::frameCount;
    v["time"] = Rounded(Time::realtimeSinceStartupAsDouble);
    v["sdk"] = sdk;
    v["call"] = call;
    return Push(std::move(v));
}

// Stamped like Record, but under "event" instead of "call", which tells the two apart in the dump.
Value& AdLog::RecordEvent(const char* sdk, const char* event) {
    Value v = Value::MakeObject();
    v["frame"] = Time::frameCount;
    v["time"] = Rounded(Time::realtimeSinceStartupAsDouble);
    v["sdk"] = sdk;
    v["event"] = event;
    return Push(std::move(v));
}

const char* KindName(AdOverlay::Kind k) {
    switch (k) {
        case AdOverlay::Kind::Banner:
            return "banner";
        case AdOverlay::Kind::BigBanner:
            return "bigBanner";
        case AdOverlay::Kind::Interstitial:
            return "interstitial";
        case AdOverlay::Kind::RewardedVideo:
            return "rewardedVideo";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

namespace {
Value RectValue(const PixelRect& r) {
    return Value(Value::Array{Value(r.x), Value(r.y), Value(r.width), Value(r.height)});
}
}  // namespace

Value AdOverlay::ToValue() const {
    Value v = Value::MakeObject();
    v["kind"] = KindName(kind);
    v["rect"] = RectValue(rect);
    v["label"] = label;
    // The default of -1 means no time limit and leaves the field out; a countdown at exactly 0 is
    // still written.
    if (timeLeft >= 0) v["timeLeft"] = Rounded(timeLeft);
    if (hasButton) {
        v["button"] = buttonLabel;
        v["buttonRect"] = RectValue(button);
    }
    return v;
}

}  // namespace sl::sdk
