/*
 * Converts a ride's finish and checkpoint times to one line of text and back, and works out
 * section lengths. ToText writes version, finish, checkpoints and checksum separated by
 * semicolons, and FromText rejects text that fails a check on any of them. Times are running
 * totals in milliseconds, so a section is the difference between two neighbours.
 */
#include "gameplay/BestSplits.h"

#include <fmt/format.h>

#include <cmath>

namespace sl {
namespace {

uint32_t Fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    // The unsigned type keeps bytes above 127 from being sign-extended before the XOR.
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// A whole number of at most 12 digits; nothing else.
bool ReadNumber(std::string_view s, int64_t& out) {
    // Twelve digits fit easily in 64 bits, so the loop needs no overflow check.
    if (s.empty() || s.size() > 12) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

std::vector<std::string_view> SplitAt(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (size_t at; (at = s.find(sep, from)) != std::string_view::npos; from = at + 1)
        parts.push_back(s.substr(from, at - from));
    // The rest is added even when empty, so empty text gives one part and "a;" gives two.
    parts.push_back(s.substr(from));
    return parts;
}

}  // namespace

float BestSplits::Section(size_t i) const {
    // Checkpoints at 10000 and 25000 with a finish at 40000 give sections of 10, 15 and 15 s. An
    // index past the last section gives the whole ride, 0 to the finish.
    int64_t from = i == 0 || i > checkpointMs.size() ? 0 : checkpointMs[i - 1];
    int64_t to = i < checkpointMs.size() ? checkpointMs[i] : finishMs;
    return float(to - from) / 1000.0f;
}

int64_t BestSplits::Millis(float seconds) {
    return int64_t(std::llround(double(seconds) * 1000.0));
}

std::string BestSplits::ToText() const {
    std::string body = fmt::format("{};{};", kVersion, finishMs);
    for (size_t i = 0; i < checkpointMs.size(); ++i)
        body += fmt::format("{}{}", i ? "," : "", checkpointMs[i]);
    return body + fmt::format(";{:08x}", Fnv1a(body));
}

bool BestSplits::FromText(std::string_view text, BestSplits& out, std::string& error) {
    // Cleared first and filled only at the end, so a failed read leaves a default value, not a
    // partial one.
    out = BestSplits{};
    std::vector<std::string_view> fields = SplitAt(text, ';');
    int64_t version = 0;
    if (fields.empty() || !ReadNumber(fields[0], version)) {
        error = "not a splits value";
        return false;
    }
    // Tested before the field count, so another version with a different layout is reported as
    // unknown rather than as cut short.
    if (version != kVersion) {
        error = fmt::format("unknown version {}", version);
        return false;
    }
    if (fields.size() != 4) {
        error = fields.size() < 4 ? "cut short" : "too many fields";
        return false;
    }
    // Drops the checksum and the semicolon before it, leaving exactly the text that ToText hashed.
    size_t body = text.size() - fields[3].size() - 1;
    if (fields[3].size() != 8 || fmt::format("{:08x}", Fnv1a(text.substr(0, body))) != fields[3]) {
        error = "damaged (checksum)";
        return false;
    }
    BestSplits s;
    if (!ReadNumber(fields[1], s.finishMs)) {
        error = "bad finish time";
        return false;
    }
    if (!fields[2].empty()) {
        int64_t last = 0;
        for (std::string_view part : SplitAt(fields[2], ',')) {
            int64_t ms = 0;
            // Equal neighbouring times pass; only a decrease is refused, which makes the last time
            // the largest for the finish check.
            if (!ReadNumber(part, ms) || ms < last) {
                error = "bad checkpoint times";
                return false;
            }
            s.checkpointMs.push_back(ms);
            last = ms;
        }
        if (last > s.finishMs) {
            error = "a checkpoint after the finish";
            return false;
        }
    }
    out = std::move(s);
    return true;
}

}  // namespace sl
