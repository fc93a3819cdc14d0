#pragma once
// An advisory lock held in a small file beside a store, so that two game processes never write one
// profile at once (each would overwrite what the other earned).

#include <filesystem>
#include <string>

namespace engine {

/// An exclusive `flock` on a lock file, held until destruction. Other processes that honour it
/// (every round-rush, save_churn) are refused while it is held; the kernel drops it when the
/// holder dies, however it dies.
class FileLock {
 public:
  /// Takes the lock on `lock_file`, creating the file when missing, and writes this process's id
  /// into it for the refusal message of the next one. Throws StorageError with one line naming
  /// `guarded` (the file the lock protects) when another process holds it or the lock file cannot
  /// be made.
  FileLock(const std::filesystem::path& lock_file, const std::filesystem::path& guarded);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Releases the lock and, when this lock created the file, removes it again: for a store that
  /// was refused, so that a refusal leaves the directory exactly as it was.
  void release_and_remove_if_created();

  /// The lock file's path.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool created_ = false;
};

}  // namespace engine
