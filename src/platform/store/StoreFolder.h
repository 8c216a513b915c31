#pragma once
// The store's data folder: the lock that keeps one game on it, whether it can be written, and
// moving a damaged store aside so that a kill at any moment loses nothing.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sl::store_folder {

inline constexpr const char* kLockName = "stuntlane.lock";
// The files of one store: SQLite's log, its shared memory and a rollback journal (a file from
// elsewhere may have one) belong to the file and go wherever it goes. The log comes first.
inline constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool Exists(const std::filesystem::path& p);
// Whether the folder and the store's files that are there may be written by this process.
bool FolderWritable(const std::filesystem::path& dir, const std::string& path);
// What is not a regular file among the store's files, or nothing.
std::string NotRegular(const std::string& path);

// Makes a folder's entries, or a file's contents, durable.
void SyncFolder(const std::filesystem::path& dir);
bool SyncFile(const std::filesystem::path& file);

enum class LockResult { Held, Busy, Unavailable };
LockResult LockFolder(const std::filesystem::path& dir, int& fd, std::string& holder, std::string& why);

// Moves a damaged store into "<path>.corrupt-<N>"; returns that folder, or nothing with the reason.
std::optional<std::string> MoveAside(const std::string& path, std::string& why);
// Finishes any move that a kill interrupted; false when one cannot be finished.
bool FinishInterruptedMoves(const std::string& path, std::string& why);

// Test seam: called after each step of a move, with the step's number.
std::function<void(int)>& MoveAsideStepHook();

}  // namespace sl::store_folder
