// One frame's store commit (3 changed keys out of 40) against the simple alternative of
// writing the whole map to a temporary file, fsync and rename.
// Usage: bench_store_commit [DIR] [ITERATIONS]   (DIR defaults to a new folder under $TMPDIR;
// give one on the disk the game saves to: tmpfs makes fsync free and the baseline look good)
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Fill must end at exactly this count, because TimeOpen exits when the reloaded store has any
// other size.
constexpr int kKeys = 40;

struct Stats {
    double median, p99;
};

// Takes its own copy, so sorting leaves the caller's samples alone. The list must not be empty;
// main keeps every run at 10 samples or more.
Stats Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    // Nearest rank, rounded up, then made zero-based: 2000 samples give index 1979, 100 give 98,
    // and 10 give 9, the slowest one.
    size_t p99 = (us.size() * 99 + 99) / 100 - 1;
    // With an even count this is the upper of the two middle samples.
    return {us[us.size() / 2], us[std::min(p99, us.size() - 1)]};
}

// Zero-padded to 16 digits, so Stamp(0) is "0000000063900000" and each frame's stamp replaces one
// of the same length.
std::string Stamp(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016d", 63900000 + i);
    return buf;
}

// A store shaped like the game's: counters, per-level keys, energy and its time stamp.
void Fill(sl::SettingsStore& s) {
    // Each pass adds three keys, so 12 passes reach 36 and the four below make 40. A kKeys for
    // which kKeys - 4 is not a multiple of 3 would overshoot.
    for (int i = 0; s.All().size() < kKeys - 4; ++i) {
        s.SetInt("LevelPlayed" + std::to_string(i + 1), i);
        s.SetInt("star" + std::to_string(i), i % 4);
        s.SetInt("ReTryingCount" + std::to_string(i + 1) + "Level", i * 3);
    }
    s.SetInt("coins", 0);
    s.SetFloat("CurrentEnergy", 100.0f);
    s.SetString("LastPlayedTime", Stamp(0));
    s.SetString("control", "false");
}

// Successive values of i change all three keys, so no commit finds a value it already holds.
// CurrentEnergy wraps from 99 to 0 and still differs from the frame before.
void ChangeFrame(sl::SettingsStore& s, int i) {
    s.SetInt("coins", i);
    s.SetFloat("CurrentEnergy", float(i % 100));
    s.SetString("LastPlayedTime", Stamp(i));
}

std::vector<double> TimeStore(const fs::path& dir, int iterations) {
    sl::SettingsStore s;
    if (!s.Open(dir.string())) std::exit(1);
    Fill(s);
    // Stores the full set of keys before timing starts, so the timed commits carry only the three
    // changes.
    s.Commit();
    std::vector<double> us;
    for (int i = -50; i < iterations; ++i) {  // the first 50 warm the page cache
        auto t0 = Clock::now();
        // The offset keeps the argument positive during warm-up: i runs from -50, so the first
        // call passes 50, which also differs from everything Fill wrote.
        ChangeFrame(s, i + 100);
        s.Commit();
        auto t1 = Clock::now();
        if (i >= 0) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return us;
}

// Start-up cost: open, check and load the store the commits above left behind.
std::vector<double> TimeOpen(const fs::path& dir, int iterations) {
    std::vector<double> us;
    for (int i = 0; i < iterations; ++i) {
        // A fresh store each pass, destroyed after t1 is taken, so closing it is not in the
        // figure.
        sl::SettingsStore s;
        auto t0 = Clock::now();
        // The size check shows that the keys really came back from disk; a folder TimeStore has
        // not filled ends the run here.
        if (!s.Open(dir.string()) || s.All().size() != kKeys) std::exit(1);
        auto t1 = Clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return us;
}

// write may accept only part of the text, so the loop goes on from the bytes already taken. A
// return of zero counts as failure, which keeps it from spinning.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::vector<double> TimeWholeFile(const fs::path& dir, int iterations) {
    sl::SettingsStore s;  // only the map: the same keys and values, serialised by hand
    s.OpenInMemory();
    Fill(s);
    const std::string tmp = (dir / "settings.txt.tmp").string();
    const std::string dst = (dir / "settings.txt").string();
    std::vector<double> us;
    for (int i = -50; i < iterations; ++i) {
        // The timed part covers the map changes and the serialising as well as the disk work, just
        // as TimeStore times its changes with the commit.
        auto t0 = Clock::now();
        ChangeFrame(s, i + 100);
        std::string text;
        for (auto& [key, v] : s.All()) {
            text += key;
            text += '\t';
            // Each key becomes one line of name, type letter and value parted by tabs: coins in
            // the first warm-up pass is "coins", "i", "50".
            std::visit(
                [&](auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    // The test has to be made at compile time, since std::to_string has no
                    // overload for a string.
                    if constexpr (std::is_same_v<T, std::string>)
                        text += "s\t" + x;
                    else if constexpr (std::is_same_v<T, float>)
                        text += "f\t" + std::to_string(x);
                    else
                        text += "i\t" + std::to_string(x);
                },
                v);
            text += '\n';
        }
        int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // fsync comes before the rename, so that the new name never points at data still waiting
        // to be written.
        if (fd < 0 || !WriteAll(fd, text) || fsync(fd) != 0) std::exit(1);
        close(fd);
        if (std::rename(tmp.c_str(), dst.c_str()) != 0) std::exit(1);
        auto t1 = Clock::now();
        if (i >= 0) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return us;
}

// Used only to label the printed result, so a failed lookup gives "unknown" and does not stop the
// benchmark.
const char* FsName(const fs::path& dir) {
    struct statfs st {};
    if (statfs(dir.c_str(), &st) != 0) return "unknown";
    switch (st.f_type) {
        case 0xEF53:
            return "ext4";
        case 0x01021994:
            return "tmpfs (fsync is free here: figures mean little)";
        case 0x9123683E:
            return "btrfs";
        case 0x58465342:
            return "xfs";
        case 0x794C7630:
            return "overlayfs";
        default:
            return "other";
    }
}

}  // namespace

int main(int argc, char** argv) {
    sl::Log::SetEcho(true);
    // atoi gives 0 for text that is not a number, which the lower bound turns into 10 iterations.
    int iterations = argc > 2 ? std::max(10, std::atoi(argv[2])) : 2000;
    fs::path base;
    // An empty DIR counts as none, so an iteration count can be given while still using a
    // temporary folder.
    bool own = argc <= 1 || argv[1][0] == '\0';
    if (own) {
        std::string tmpl = (fs::temp_directory_path() / "sl-bench-store-XXXXXX").string();
        // mkdtemp writes the final name over the X's in tmpl, so base must be set after it.
        if (!mkdtemp(tmpl.data())) return 1;
        base = tmpl;
    } else {
        base = argv[1];
        std::error_code ec;
        fs::create_directories(base, ec);
        if (ec) {
            std::fprintf(stderr, "cannot create %s: %s\n", base.c_str(), ec.message().c_str());
            return 1;
        }
    }
    // Folders of our own inside DIR, so cleaning up can never touch anything else there.
    fs::path storeDir = base / "sl-bench-store";
    fs::path fileDir = base / "sl-bench-file";
    // Both folders are deleted at the end, so ones that were there before the run are refused, not
    // reused.
    if (fs::exists(storeDir) || fs::exists(fileDir)) {
        std::fprintf(stderr, "%s already holds sl-bench-store or sl-bench-file; remove them first\n",
                     base.c_str());
        return 1;
    }
    fs::create_directories(storeDir);
    fs::create_directories(fileDir);

    Stats ours = Summarise(TimeStore(storeDir, iterations));
    Stats whole = Summarise(TimeWholeFile(fileDir, iterations));
    // Has to follow TimeStore, whose folder it opens.
    Stats opening = Summarise(TimeOpen(storeDir, 100));

    std::printf("store commit: 3 changed keys of %d, %d iterations, in %s (%s)\n", kKeys, iterations,
                base.c_str(), FsName(base));
    std::printf("%-40s %12s %12s\n", "", "median us", "p99 us");
    std::printf("%-40s %12.1f %12.1f\n", "SettingsStore::Commit (WAL, NORMAL)", ours.median, ours.p99);
    std::printf("%-40s %12.1f %12.1f\n", "whole map: temp file, fsync, rename", whole.median, whole.p99);
    // Above 1 the store is the faster: 500 us against 50 us prints 10.0x.
    std::printf("%-40s %11.1fx %11.1fx\n", "ratio baseline/ours", whole.median / ours.median,
                whole.p99 / ours.p99);
    // One line for the combined table of bench/run.sh: figure, value, baseline, goal.
    std::printf(
        "ROW\tframe's store commit, 3 keys (median us)\t%.1f\t%.1f\tfaster than the temp-file baseline\n",
        ours.median, whole.median);
    std::printf("%-40s %12.1f %12.1f\n", "SettingsStore::Open, 40 keys (100 runs)", opening.median,
                opening.p99);

    if (own)
        fs::remove_all(base);
    else {
        fs::remove_all(storeDir);
        fs::remove_all(fileDir);
    }
    return 0;
}
