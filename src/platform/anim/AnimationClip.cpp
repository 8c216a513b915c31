/*
 * Turns parsed clip data into checked keyframe curves and events, samples those curves, and reads
 * and writes lists of clips. AnimationClip::Parse hands each curve to ParseCurve, which looks its
 * property up in a fixed table and flattens the keys into one time array and one value array that
 * Evaluate later searches. Clips named by path go through LoadFile and a process-wide cache, so
 * several lists can share one immutable clip, while inline clips are built afresh for each list.
 * Parsing stops at the first error and returns false with a message, and the output may then be
 * partly filled, so callers must use it only after true.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/script/ContentFile.h"

namespace sl {

namespace {

// A property name a clip may animate, and the channels it drives.
struct AnimatedProperty {
    const char* name;
    // The order here is the order of the values in a key, and their number fixes the key's size.
    // "color" drives four channels, so each of its keys holds five entries: the time, then r, g, b
    // and a.
    std::vector<Channel> channels;
};

const std::vector<AnimatedProperty>& Properties() {
    using C = Channel;
    static const std::vector<AnimatedProperty> p = {
        {"position", {C::PosX, C::PosY, C::PosZ}},
        {"position.x", {C::PosX}},
        {"position.y", {C::PosY}},
        {"position.z", {C::PosZ}},
        {"rotation", {C::RotX, C::RotY, C::RotZ}},
        {"rotation.x", {C::RotX}},
        {"rotation.y", {C::RotY}},
        {"rotation.z", {C::RotZ}},
        {"scale", {C::ScaleX, C::ScaleY, C::ScaleZ}},
        {"scale.x", {C::ScaleX}},
        {"scale.y", {C::ScaleY}},
        {"scale.z", {C::ScaleZ}},
        {"color", {C::ColR, C::ColG, C::ColB, C::ColA}},
        {"color.r", {C::ColR}},
        {"color.g", {C::ColG}},
        {"color.b", {C::ColB}},
        {"color.a", {C::ColA}},
        {"alpha", {C::ColA}},
        {"fill", {C::Fill}},
        {"active", {C::Active}},
    };
    return p;
}

// Keyed by the path exactly as written, so two spellings of one path give two entries. The shared
// pointers keep loaded clips alive after the last list using them is gone.
std::map<std::string, std::shared_ptr<const AnimationClip>>& FileCache() {
    static std::map<std::string, std::shared_ptr<const AnimationClip>> c;
    return c;
}

bool ParseCurve(const Value& v, AnimationCurve& c, std::string& err) {
    if (!v.isObject()) return err = "a curve must be an object", false;
    // Unknown keys are refused so that a misspelt optional key such as "interpolation" gives an
    // error instead of silently falling back to its default.
    for (auto& [k, _] : v.asObject())
        if (k != "path" && k != "property" && k != "keys" && k != "interpolation")
            return err = "unknown key \"" + k + "\"", false;
    if (const Value* p = v.find("path")) {
        if (!p->isString()) return err = "\"path\" must be a string", false;
        c.path = p->asString();
    }
    const Value* prop = v.find("property");
    if (!prop || !prop->isString()) return err = "a curve needs a \"property\"", false;
    // An unmatched name leaves channels empty, which is how the next check detects it. The check
    // must come before channels[0] is read below.
    for (auto& desc : Properties())
        if (prop->asString() == desc.name) c.channels = desc.channels;
    if (c.channels.empty()) {
        err = "unknown property \"" + prop->asString() +
              "\" (position, rotation, scale, color, alpha, fill, active)";
        return false;
    }
    // An on/off curve has nothing between its two values, so it defaults to Step and accepts no
    // other interpolation, even when "linear" or "smooth" is written out.
    bool boolean = c.channels[0] == Channel::Active;
    c.interp = boolean ? AnimationCurve::Interp::Step : AnimationCurve::Interp::Linear;
    if (const Value* in = v.find("interpolation")) {
        std::string s = in->isString() ? in->asString() : "";
        if (s == "linear" && !boolean)
            c.interp = AnimationCurve::Interp::Linear;
        else if (s == "smooth" && !boolean)
            c.interp = AnimationCurve::Interp::Smooth;
        else if (s == "step")
            c.interp = AnimationCurve::Interp::Step;
        else
            return err = "\"interpolation\" must be \"linear\", \"smooth\" or \"step\"", false;
    }
    const Value* keys = v.find("keys");
    if (!keys || !keys->isArray() || keys->size() == 0)
        return err = "a curve needs \"keys\": [[time, value...], ...]", false;
    // Each key is the time followed by one value per channel: "position" needs four entries,
    // "position.y" two.
    size_t n = c.channels.size();
    for (size_t i = 0; i < keys->size(); ++i) {
        const Value& k = keys->asArray()[i];
        std::string at = "key " + std::to_string(i) + ": ";
        if (!k.isArray() || k.size() != n + 1)
            return err = at + "expected [time, " + std::to_string(n) + " value(s)]", false;
        const Value& t = k.asArray()[0];
        if (!t.isNumber() || !std::isfinite(t.asNumber()) || t.asNumber() < 0)
            return err = at + "the time must be a number of seconds, 0 or more", false;
        // Compared after narrowing to float, since that is the form stored and searched. Equal
        // times are allowed and make a jump, but a decreasing time would break the binary search
        // in Evaluate.
        if (!c.times.empty() && float(t.asNumber()) < c.times.back())
            return err = at + "times must not go backwards", false;
        c.times.push_back(float(t.asNumber()));
        for (size_t j = 1; j <= n; ++j) {
            const Value& e = k.asArray()[j];
            // true and false become 1 and 0, so an on/off curve shares the float storage of the
            // others. Plain numbers are accepted for it too.
            if (boolean && e.isBool())
                c.values.push_back(e.asBool() ? 1.0f : 0.0f);
            else if (e.isNumber() && std::isfinite(e.asNumber()))
                c.values.push_back(float(e.asNumber()));
            else
                return err = at + (boolean ? "expected true or false" : "expected numbers"), false;
        }
    }
    return true;
}

}  // namespace

// Needs at least one key and room for channels.size() floats in out. ParseCurve ensures the first
// by refusing an empty "keys". Before the first key and after the last, the end values are held;
// wrapping the time is left to the caller.
void AnimationCurve::Evaluate(float t, float* out) const {
    size_t n = channels.size();
    size_t count = times.size();
    if (t <= times.front() || count == 1) {
        std::copy_n(values.begin(), n, out);
        return;
    }
    if (t >= times.back()) {
        // Values lie key after key, so with 3 keys of 3 channels the last key starts at index 6.
        std::copy_n(values.begin() + long((count - 1) * n), n, out);
        return;
    }
    // upper_bound finds the first key later than t, and the one before it starts the segment. With
    // times 0, 1, 1, 2 and t = 1 it returns index 3, so i is 2: the later of two keys at the same
    // time wins.
    size_t i = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    float span = times[i + 1] - times[i];
    float u = span > 0 ? (t - times[i]) / span : 1.0f;
    // A zero fraction keeps the earlier key's value until the next key's time is reached.
    if (interp == Interp::Step) u = 0;
    // Eases in and out with zero slope at both keys. For u = 0.25 this gives 0.0625 * 2.5 =
    // 0.15625, so a move from 0 to 40 stands at 6.25 instead of the linear 10.
    if (interp == Interp::Smooth) u = u * u * (3 - 2 * u);
    for (size_t j = 0; j < n; ++j) {
        float a = values[i * n + j], b = values[(i + 1) * n + j];
        out[j] = a + (b - a) * u;
    }
}

bool AnimationClip::Parse(const Value& v, AnimationClip& out, std::string& error) {
    out = AnimationClip{};
    // Kept whole, before any checks, so that ClipList's Write can give an inline clip back as it
    // was written, not rebuilt from the parsed fields.
    out.source = v;
    if (!v.isObject()) return error = "a clip must be an object", false;
    for (auto& [k, _] : v.asObject())
        if (k != "name" && k != "length" && k != "wrapMode" && k != "curves" && k != "events")
            return error = "unknown key \"" + k + "\" in a clip", false;
    const Value* name = v.find("name");
    if (!name || !name->isString() || name->asString().empty())
        return error = "a clip needs a \"name\"", false;
    out.name = name->asString();
    std::string at = "clip \"" + out.name + "\": ";
    if (const Value* w = v.find("wrapMode")) {
        // The codec's signature asks for a LoadContext, and Parse has none to pass. This one drops
        // deferred work and resolves no objects, which is enough for reading an enum name.
        struct NoCtx : LoadContext {
            void Defer(std::function<bool(std::string&)>) override {}
            GameObject* Resolve(const Value&, std::string&) override { return nullptr; }
            const std::string& ContentDir() const override {
                static std::string s;
                return s;
            }
        } ctx;
        std::string e;
        if (!FieldCodec<WrapMode>::Read(*w, out.wrapMode, ctx, e))
            return error = at + "wrapMode: " + e, false;
    }
    // Collects the latest key or event time over the whole clip, to serve as the default length.
    float last = 0;
    if (const Value* cs = v.find("curves")) {
        if (!cs->isArray()) return error = at + "\"curves\" must be an array", false;
        for (size_t i = 0; i < cs->size(); ++i) {
            AnimationCurve c;
            std::string e;
            if (!ParseCurve(cs->asArray()[i], c, e))
                return error = at + "curve " + std::to_string(i) + ": " + e, false;
            last = std::max(last, c.times.back());
            out.curves.push_back(std::move(c));
        }
    }
    if (const Value* es = v.find("events")) {
        if (!es->isArray()) return error = at + "\"events\" must be an array", false;
        for (size_t i = 0; i < es->size(); ++i) {
            const Value& e = es->asArray()[i];
            const Value* t = e.find("time");
            const Value* m = e.find("method");
            if (!e.isObject() || !t || !t->isNumber() || t->asNumber() < 0 || !m || !m->isString())
                return error =
                           at + "event " + std::to_string(i) + ": needs \"time\" (seconds) and \"method\"",
                       false;
            AnimationEvent ev{float(t->asNumber()), m->asString(), e.find("arg") ? *e.find("arg") : Value{}};
            last = std::max(last, ev.time);
            out.events.push_back(std::move(ev));
        }
        // Events may be written in any order but are stored by time. The stable sort keeps events
        // with the same time in their written order.
        std::stable_sort(out.events.begin(), out.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    // Keys ending at 1 and an event at 1.5 give a length of 1.5. A written "length" replaces this
    // even when it is shorter than the last key.
    out.length = last;
    if (const Value* l = v.find("length")) {
        // Written as a negated >= so that NaN, for which every comparison is false, is refused as
        // well.
        if (!l->isNumber() || !(l->asNumber() >= 0))
            return error = at + "\"length\" must be seconds, 0 or more", false;
        out.length = float(l->asNumber());
    }
    return true;
}

std::shared_ptr<const AnimationClip> AnimationClip::LoadFile(const std::string& path, std::string& error) {
    auto& cache = FileCache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<const AnimationClip> clip = LoadContentFile<AnimationClip>(path, error);
    // Only successful loads are stored, so a path that failed is tried again on the next call.
    if (clip) cache[path] = clip;
    return clip;
}

const AnimationClip* ClipList::Find(const std::string& name) const {
    for (auto& c : clips)
        if (c->name == name) return c.get();
    return nullptr;
}

// Strings are taken as clip file paths and anything else as an inline clip. The list is emptied
// first, and after an error it holds the clips read before the bad one.
bool FieldCodec<ClipList>::Read(const Value& v, ClipList& out, LoadContext&, std::string& err) {
    out.clips.clear();
    if (!v.isArray()) return err = "expected a list of clips (objects or clip file paths)", false;
    for (size_t i = 0; i < v.size(); ++i) {
        const Value& c = v.asArray()[i];
        std::string e;
        std::shared_ptr<const AnimationClip> clip;
        if (c.isString()) {
            clip = AnimationClip::LoadFile(c.asString(), e);
        } else {
            auto made = std::make_shared<AnimationClip>();
            if (AnimationClip::Parse(c, *made, e)) clip = made;
        }
        // The message starts with the index so that a caller can put its field name in front:
        // AnimatorController::Parse turns it into "clips[2]: ...".
        if (!clip) return err = "[" + std::to_string(i) + "]: " + e, false;
        // Clips are looked up by name and Find returns the first match, so a second clip with the
        // same name could never be reached.
        if (out.Find(clip->name)) return err = "two clips are named \"" + clip->name + "\"", false;
        out.clips.push_back(std::move(clip));
    }
    return true;
}

Value FieldCodec<ClipList>::Write(const ClipList& c, const SaveContext&) {
    Value a = Value::MakeArray();
    // A clip from a file is written as its path, so the link to the shared file survives saving;
    // an inline one is written as its source.
    for (auto& clip : c.clips) a.push_back(clip->file.empty() ? clip->source : Value(clip->file));
    return a;
}

}  // namespace sl
