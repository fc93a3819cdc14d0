#include "engine/storage/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/storage/key_value_store.h"

namespace engine {

namespace {

// The process id the holder wrote into the lock file, or "" when it is not there (yet).
std::string holder_of(int fd) {
  char buffer[32] = {};
  const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
  std::string pid;
  for (ssize_t i = 0; i < n && buffer[i] >= '0' && buffer[i] <= '9'; ++i) pid += buffer[i];
  return pid;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& lock_file, const std::filesystem::path& guarded)
    : path_(lock_file) {
  const std::string where = guarded.string();
  // O_EXCL first, to know whether this lock made the file (a refused open removes it again).
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ >= 0) {
    created_ = true;
  } else if (errno == EEXIST) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  }
  if (fd_ < 0)
    throw StorageError("cannot open the store " + where + ": cannot make its lock file " +
                       path_.string() + ": " + std::strerror(errno));

  int rc;
  do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    const std::string pid = holder_of(fd_);
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK)
      throw StorageError("cannot open the store " + where + ": another round-rush" +
                         (pid.empty() ? "" : " (process " + pid + ")") +
                         " is using this profile; quit it first");
    throw StorageError("cannot open the store " + where + ": cannot lock " + path_.string() + ": " +
                       std::strerror(err));
  }
  // Best effort: the id only makes the next refusal clearer.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
}

void FileLock::release_and_remove_if_created() {
  if (fd_ < 0) return;
  if (created_) ::unlink(path_.c_str());  // while still held, so nobody else holds this one
  ::close(fd_);
  fd_ = -1;
}

}  // namespace engine
