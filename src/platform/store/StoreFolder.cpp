#include "platform/store/StoreFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/LogFormat.h"

namespace sl::store_folder {
namespace fs = std::filesystem;

std::function<void(int)>& MoveAsideStepHook() {
    static std::function<void(int)> hook;
    return hook;
}

namespace {

// Whether this process may write the file (absent: the folder decides).
bool CanWrite(const fs::path& p) {
    return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

void SyncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool SyncFile(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool Exists(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

bool FolderWritable(const fs::path& dir, const std::string& path) {
    if (!CanWrite(dir)) return false;
    if (Exists(path) && !CanWrite(path)) return false;
    for (const char* suffix : kCompanions)
        if (Exists(path + suffix) && !CanWrite(path + suffix)) return false;
    return true;
}

// SQLite waits for ever on a FIFO and reads nonsense from a device: the store's files must
// be regular files (or links to them). Returns what is wrong, or nothing.
std::string NotRegular(const std::string& path) {
    for (std::string suffix : {"", "-wal", "-shm", "-journal"}) {
        struct stat st;
        if (::stat((path + suffix).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return (path + suffix) + " is not a regular file";
    }
    return {};
}

// An exclusive flock on "<dir>/stuntlane.lock", held until its descriptor closes (a killed
// process loses it with its descriptors, so a stale lock cannot outlive the game). The file
// stays: removing it would let two processes lock two different files of one name. The
// holder writes its process id into it, for the message of the one refused.
LockResult LockFolder(const fs::path& dir, int& fd, std::string& holder, std::string& why) {
    fs::path lock = dir / kLockName;
    fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool writable = fd >= 0;
    if (fd < 0) fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = lock.string() + ": " + std::strerror(errno);
        return LockResult::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        LockResult r = LockResult::Unavailable;
        if (e == EWOULDBLOCK) {
            r = LockResult::Busy;
            char buf[32] = {};
            ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            std::string pid(buf, size_t(std::max<ssize_t>(n, 0)));
            pid = pid.substr(0, pid.find_first_not_of("0123456789"));
            if (!pid.empty()) holder = "process " + pid;
        } else {
            why = lock.string() + ": " + std::strerror(e);
        }
        ::close(fd);
        fd = -1;
        return r;
    }
    if (writable) {
        std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // Only the refusal message of another process needs it.
        }
    }
    return LockResult::Held;
}

void AfterMoveStep(int step) {
    if (auto& hook = MoveAsideStepHook()) hook(step);
}

// Moves what is left of one store ("settings.db" and its companions) into `into`, the log
// first. Returns false with the reason when a file that is there cannot be moved.
bool MoveStoreFiles(const std::string& path, const fs::path& into, std::string& why) {
    const std::string name = fs::path(path).filename().string();
    int step = 2;
    auto move = [&](const std::string& suffix) {
        std::error_code ec;
        if (Exists(path + suffix)) fs::rename(path + suffix, into / (name + suffix), ec);
        if (ec) why = path + suffix + ": " + ec.message();
        AfterMoveStep(step++);
        return !ec;
    };
    for (const char* suffix : kCompanions)
        if (!move(suffix)) return false;
    return move("");
}

constexpr std::string_view kMoving = ".moving";

// A damaged store is moved aside by several renames, and a kill may come between any two.
// So it goes into a folder "settings.db.corrupt-<N>.moving", made first (mkdir is atomic and
// claims the number), and the folder takes its final name "settings.db.corrupt-<N>" once
// everything is in. While a ".moving" folder exists, every file of the store still beside
// it belongs to the damaged store: the next start finishes the move before it opens
// anything, so no left-behind log is ever read into a new store, and nothing is deleted.
// Returns the final folder, or nothing with the reason.
std::optional<std::string> FinishMove(const std::string& path, const fs::path& moving, std::string& why) {
    if (!MoveStoreFiles(path, moving, why)) return std::nullopt;
    std::string done = moving.string();
    done.resize(done.size() - kMoving.size());
    // Its number was free when it was claimed; an older layout's file could have taken it
    // since only by hand, so look for a free one then.
    for (int n = 1; Exists(done); ++n) done = path + ".corrupt-" + std::to_string(n);
    std::error_code ec;
    fs::rename(moving, done, ec);
    if (ec) {
        why = moving.string() + ": " + ec.message();
        return std::nullopt;
    }
    AfterMoveStep(6);
    SyncFolder(done);
    SyncFolder(fs::path(path).parent_path());
    return done;
}

bool NumberTaken(const std::string& base) {
    // Earlier layouts kept "settings.db.corrupt-<N>" as a file with "-wal" and "-shm" beside it.
    return Exists(base) || Exists(base + std::string(kMoving)) || Exists(base + "-wal") ||
           Exists(base + "-shm");
}

std::optional<std::string> MoveAside(const std::string& path, std::string& why) {
    fs::path moving;
    for (int n = 1;; ++n) {
        std::string base = path + ".corrupt-" + std::to_string(n);
        if (NumberTaken(base)) continue;
        moving = base + std::string(kMoving);
        if (::mkdir(moving.c_str(), 0755) == 0) break;
        if (errno != EEXIST) {
            why = moving.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    AfterMoveStep(1);
    return FinishMove(path, moving, why);
}

// Finishes any move that a kill interrupted. Returns false when one cannot be finished: the
// store must then not be opened, or it would read the damaged store's log.
bool FinishInterruptedMoves(const std::string& path, std::string& why) {
    const fs::path dir = fs::path(path).parent_path();
    const std::string prefix = fs::path(path).filename().string() + ".corrupt-";
    std::vector<fs::path> pending;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        if (n.starts_with(prefix) && n.ends_with(kMoving) && e.is_directory(ec)) pending.push_back(e.path());
    }
    if (ec) {
        why = dir.string() + ": " + ec.message();
        return false;
    }
    std::sort(pending.begin(), pending.end());
    for (const fs::path& moving : pending) {
        auto done = FinishMove(path, moving, why);
        if (!done) return false;
        Log::Warningf(
            "settings store: finished moving a damaged store aside into {} (the move was cut short)", *done);
    }
    return true;
}

}  // namespace sl::store_folder
