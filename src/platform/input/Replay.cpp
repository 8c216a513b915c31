/*
 * Writes a run to a line-based text file and plays it back: a header of start conditions and
 * stored keys, then input events tagged with frame numbers, then an "end" line. While recording,
 * Input hands its event lines to a callback that appends them to the file, and BeforeFrame adds a
 * line for a frame whose length differs from the header's. Playback parses the whole file first,
 * then BeforeFrame injects the events due and returns the frame's length. Both sides number frames
 * by Input::FramesBegun, so BeforeFrame has to run before Input::BeginFrame raises that count.
 */
#include "platform/input/Replay.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/Resources.h"
#include "platform/input/Input.h"

namespace sl {

namespace {
constexpr const char* kMagic = "stuntlane-replay";
constexpr int kVersion = 1;

std::string HexD(double d) {
    return fmt::format("{:a}", d);
}

// The whole word must be a finite number. The empty check is needed because strtod on "" also
// stops at the terminating zero.
bool ParseHexD(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && !*end && !s.empty() && std::isfinite(out);
}

// Accepts the number only if it fills the whole word and fits T: "12x", "" and out-of-range values
// all fail.
template <typename T>
bool ParseInt(const std::string& s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// The parser splits lines at whitespace, so a value has to stay one non-empty word: "a b" becomes
// "a%20b". A real percent sign becomes "%25", which keeps it distinct from the lone "%".
std::string EscapeReplayText(const std::string& s) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up format as two hex digits and not as negative numbers.
    for (unsigned char c : s) {
        if (c <= ' ' || c == '%' || c >= 0x7f)
            out += fmt::format("%{:02X}", c);
        else
            out += char(c);
    }
    return out.empty() ? "%" : out;  // a lone "%" is the empty string
}

bool UnescapeReplayText(const std::string& s, std::string& out) {
    out.clear();
    if (s == "%") return true;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two digits must follow the percent sign: "%4" fails here, while "%41" passes and gives
        // "A".
        if (i + 2 >= s.size()) return false;
        int v = 0;
        auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + i + 3) return false;
        out += char(v);
        i += 2;
    }
    return true;
}

bool ReplayRecorder::Start(const std::string& path, const ReplayHeader& h, std::string& error) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = path + ": cannot be written";
        return false;
    }
    out_ << kMagic << " " << kVersion << "\n";
    out_ << "seed " << h.seed << "\n";
    out_ << "dt " << HexD(h.dt) << "\n";
    out_ << "scene " << EscapeReplayText(h.scene) << "\n";
    out_ << "level " << h.level << "\n";
    out_ << "autopilot " << (h.autopilot ? 1 : 0) << "\n";
    out_ << "prefs " << h.prefs.size() << "\n";
    for (auto& [k, v] : h.prefs) {
        if (auto* i = std::get_if<int32_t>(&v))
            out_ << "int " << EscapeReplayText(k) << " " << *i << "\n";
        else if (auto* f = std::get_if<float>(&v))
            out_ << "float " << EscapeReplayText(k) << " " << HexD(double(*f)) << "\n";
        else
            out_ << "string " << EscapeReplayText(k) << " " << EscapeReplayText(std::get<std::string>(v))
                 << "\n";
    }
    out_ << "frames\n";
    dt_ = h.dt;
    active_ = true;
    // The callback holds this object's address, so it must be removed from Input before the
    // recorder goes away.
    Input::SetRecorder([this](int frame, const std::string& line) { out_ << frame << " " << line << "\n"; });
    return true;
}

// Call it before the frame begins: the count written is then the one playback sees when it asks
// for the same frame's length.
void ReplayRecorder::BeforeFrame(double dt) {
    if (active_ && dt != dt_) out_ << Input::FramesBegun() << " dt " << HexD(dt) << "\n";
}

void ReplayRecorder::Finish(uint64_t frames) {
    if (!active_) return;
    // Detached first, so no event can land after the "end" line or in a closed file.
    Input::SetRecorder(nullptr);
    out_ << "end " << frames << "\n";
    out_.flush();
    out_.close();
    active_ = false;
}

// Without Finish no "end" line is written, so Parse rejects such a file as truncated.
ReplayRecorder::~ReplayRecorder() {
    if (active_) Input::SetRecorder(nullptr);
}

bool ReplayPlayer::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!Resources::ReadFile(path, text, error, kMaxBytes)) return false;
    return Parse(text, path, error);
}

// Reads the lines in the fixed order that Start writes them; error should be empty on entry, since
// the header checks test it to see whether a message is already set.
bool ReplayPlayer::Parse(const std::string& text, const std::string& name, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& msg) {
        error = name + ":" + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    auto next = [&](std::vector<std::string>& words) {
        if (!std::getline(in, line)) return false;
        ++lineNo;
        words.clear();
        std::istringstream ls(line);
        for (std::string w; ls >> w;) words.push_back(w);
        return true;
    };
    std::vector<std::string> w;
    // An empty file leaves the line count at 0, so it is set to 1 for the message.
    if (!next(w) || w.size() != 2 || w[0] != kMagic)
        return lineNo = 1, fail("not a replay file (it must start with \"stuntlane-replay 1\")");
    int version = 0;
    if (!ParseInt(w[1], version) || version != kVersion)
        return fail("replay version " + w[1] + " is not the one this build reads (" +
                    std::to_string(kVersion) + ")");
    auto field = [&](const char* key, std::string& value) {
        if (!next(w)) return fail(std::string("truncated before \"") + key + "\"");
        if (w.size() != 2 || w[0] != key) return fail(std::string("expected \"") + key + " VALUE\"");
        value = w[1];
        return true;
    };
    std::string v;
    // When field fails it has already set the more exact message, which "bad seed" must not
    // overwrite; the other header fields work the same way.
    if (!field("seed", v) || !ParseInt(v, header_.seed)) return error.empty() ? fail("bad seed") : false;
    if (!field("dt", v) || !ParseHexD(v, header_.dt) || header_.dt <= 0)
        return error.empty() ? fail("bad dt") : false;
    if (!field("scene", v) || !UnescapeReplayText(v, header_.scene))
        return error.empty() ? fail("bad scene") : false;
    if (!field("level", v) || !ParseInt(v, header_.level)) return error.empty() ? fail("bad level") : false;
    int ap = 0;
    if (!field("autopilot", v) || !ParseInt(v, ap)) return error.empty() ? fail("bad autopilot") : false;
    header_.autopilot = ap != 0;
    size_t count = 0;
    if (!field("prefs", v) || !ParseInt(v, count)) return error.empty() ? fail("bad prefs count") : false;
    for (size_t i = 0; i < count; ++i) {
        if (!next(w)) return fail("truncated inside the stored keys");
        std::string key, sval;
        if (w.size() != 3 || !UnescapeReplayText(w[1], key)) return fail("expected \"TYPE KEY VALUE\"");
        if (w[0] == "int") {
            int32_t iv;
            if (!ParseInt(w[2], iv)) return fail("bad int value");
            header_.prefs[key] = iv;
        } else if (w[0] == "float") {
            double d;
            if (!ParseHexD(w[2], d)) return fail("bad float value");
            header_.prefs[key] = float(d);
        } else if (w[0] == "string") {
            if (!UnescapeReplayText(w[2], sval)) return fail("bad string value");
            header_.prefs[key] = sval;
        } else {
            return fail("unknown type \"" + w[0] + "\"");
        }
    }
    if (!next(w) || w.size() != 1 || w[0] != "frames") return fail("expected \"frames\"");
    bool ended = false;
    int lastFrame = 0;
    while (next(w)) {
        if (w.empty()) continue;
        if (w[0] == "end") {
            if (w.size() != 2 || !ParseInt(w[1], frames_)) return fail("bad end line");
            ended = true;
            break;
        }
        Entry e{};
        // Frame numbers may repeat but not fall, because playback walks the entries once, front to
        // back. Starting from 0 also rules out negative ones.
        if (!ParseInt(w[0], e.frame) || e.frame < lastFrame || w.size() < 2) return fail("bad event line");
        lastFrame = e.frame;
        if (w[1] == "dt") {
            // Zero is allowed for a single frame, unlike the header's length, which must be
            // positive.
            if (w.size() != 3 || !ParseHexD(w[2], e.dt) || e.dt < 0) return fail("bad frame length");
            e.isDt = true;
        } else {
            // Cut from the raw line and not rejoined from the words, so spacing inside the event
            // stays as recorded.
            e.line = line.substr(line.find(w[1]));
        }
        entries_.push_back(std::move(e));
    }
    if (!ended) return fail("truncated: the file ends before its \"end\" line");
    return true;
}

// Injects this frame's events in file order. With 3 frames begun, entries numbered 3 are used and
// take effect in the fourth frame; later ones wait. A changed length holds for this frame only, as
// dt starts from the header's value on each call.
double ReplayPlayer::BeforeFrame() {
    int frame = Input::FramesBegun();
    double dt = header_.dt;
    while (next_ < entries_.size() && entries_[next_].frame <= frame) {
        const Entry& e = entries_[next_++];
        // Entries for frames already past are dropped, not injected late.
        if (e.frame < frame) continue;
        if (e.isDt)
            dt = e.dt;
        else
            Input::InjectRecorded(e.line);
    }
    return dt;
}

}  // namespace sl
