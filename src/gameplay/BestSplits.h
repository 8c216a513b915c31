#pragma once
// The split times of a level's best run: the clock as the bike passed each course checkpoint
// and at the finish. They are kept beside the ghost of that run (the store key "GhostSplits"
// + N, written in the same frame as the track, so the frame's one commit keeps both or
// neither) and shown against a practice ride section by section.
//
// Stored as one line of text, "VERSION;FINISH;CP1,CP2,...;CHECK": whole milliseconds, the
// checkpoints in course order, and an FNV-1a checksum (8 hex digits) of everything before the
// last ';'. A value with another version, a bad checksum, a missing field or numbers out of
// order is refused whole.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

struct BestSplits {
    static constexpr int kVersion = 1;

    int64_t finishMs = 0;               // the run's clock at the finish
    std::vector<int64_t> checkpointMs;  // its clock at each course checkpoint

    // Sections run from the start, or a checkpoint, to the next checkpoint or the finish.
    size_t sections() const { return checkpointMs.size() + 1; }
    // Seconds the run took over section `i` (0: from the start).
    float Section(size_t i) const;

    std::string ToText() const;
    static bool FromText(std::string_view text, BestSplits& out, std::string& error);
    // Whole milliseconds of a clock time in seconds.
    static int64_t Millis(float seconds);
};

}  // namespace sl
