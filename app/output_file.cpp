#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

std::string errno_text(int error) {
  return std::strerror(error);
}

/// What `path` finally names once every symbolic link on the way is followed (the path itself
/// when it names nothing yet, or a link names a file still to be made).
fs::path resolved(const fs::path& path) {
  fs::path p = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p;
}

/// Whether `path` names something that exists and is not a regular file (a device, a FIFO, a
/// socket, a terminal): such a target is written through.
bool is_special(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool write_all(int fd, const std::string& text, std::string& why) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = errno_text(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool write_through(const fs::path& path, const std::string& text, std::string& why) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = errno_text(errno);
    return false;
  }
  bool ok = write_all(fd, text, why);
  if (::close(fd) != 0 && ok) {
    why = errno_text(errno);
    ok = false;
  }
  return ok;
}

bool write_replacing(const fs::path& path, const std::string& text, std::string& why) {
  // Whole or not at all: a half-written file of a long run would be worse than none.
  const fs::path part = path.string() + ".part";
  // An existing file keeps its permissions.
  struct stat st {};
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0666;
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    why = errno_text(errno);
    return false;
  }
  bool ok = write_all(fd, text, why);
  if (ok && ::fsync(fd) != 0) {
    why = errno_text(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    why = errno_text(errno);
    ok = false;
  }
  if (ok && ::rename(part.c_str(), path.c_str()) != 0) {
    why = errno_text(errno);
    ok = false;
  }
  if (!ok) ::unlink(part.c_str());
  return ok;
}

}  // namespace

std::string check_output_target(const std::string& name) {
  if (name.empty() || name == "-") return {};
  const fs::path path = resolved(name);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return "it is a directory";
  if (is_special(path))
    return ::access(path.c_str(), W_OK) == 0 ? std::string() : "it cannot be opened for writing";
  // A regular file is replaced by one made beside it: its folder must take new files.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::is_directory(folder, ec)) return "its folder " + folder.string() + " does not exist";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "its folder " + folder.string() + " cannot be written";
  if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
    return "it cannot be opened for writing";
  return {};
}

bool write_output(const std::string& name, const std::string& text, std::string& why) {
  const fs::path path = resolved(name);
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    why = "it is a directory";
    return false;
  }
  return is_special(path) ? write_through(path, text, why) : write_replacing(path, text, why);
}

bool write_stdout(const std::string& text, std::string& why) {
  std::fflush(stdout);  // what was printed before goes first
  const bool ok = write_all(STDOUT_FILENO, text, why);
  return ok;
}

}  // namespace app
