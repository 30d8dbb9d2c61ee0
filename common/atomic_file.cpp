#include "common/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

namespace common {

namespace {

namespace fs = std::filesystem;

// Named temporaries are "<target>.part-<pid>-<n>".
std::string temporary_prefix(const std::string& target) {
  return fs::path(target).filename().string() + ".part-";
}

// Removes the named temporaries that processes no longer running left beside `target` (a crash or
// a kill between creating and renaming one). Those of running processes may still be in use.
void remove_stale_temporaries(const std::string& target) {
  const fs::path folder =
      fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path();
  const std::string prefix = temporary_prefix(target);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const char* digits = name.data() + prefix.size();
    long pid = 0;
    const auto [rest, failed] = std::from_chars(digits, name.data() + name.size(), pid);
    if (failed != std::errc() || rest == digits || *rest != '-' || pid <= 0) continue;
    if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

// So that a power cut after the rename cannot bring the old name back.
void sync_folder_of(const std::string& target) {
  const fs::path folder =
      fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target = fs::weakly_canonical(fs::path(path), error);
  target_ = error ? path : target.string();
  struct stat existing {};
  const bool replaces = ::stat(target_.c_str(), &existing) == 0;

  remove_stale_temporaries(target_);
#ifdef O_TMPFILE
  // An unnamed file: should the process die before commit(), nothing is left behind.
  const fs::path folder =
      fs::path(target_).parent_path().empty() ? fs::path(".") : fs::path(target_).parent_path();
  // It is named through /proc in commit(), so without /proc it is not used.
  if (::access("/proc/self/fd", X_OK) == 0)
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  unnamed_ = fd_ >= 0;
#endif
  // Where the file system has no unnamed files, a named one; a later write removes it if a crash left it.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = target_ + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt >= 100)) fail("cannot create", errno);
  }
  if (replaces && S_ISREG(existing.st_mode)) (void)::fchmod(fd_, existing.st_mode & 07777);
}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

void AtomicFile::write(std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", errno);
    }
    done += static_cast<std::size_t>(written);
  }
}

void AtomicFile::commit() {
  if (::fsync(fd_) != 0) fail("cannot write", errno);
  if (unnamed_) {
    // The complete file gets a name only now, then takes the target's place in one step.
    const std::string handle = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; temporary_.empty(); ++attempt) {
      const std::string name =
          target_ + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
      if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        temporary_ = name;
      else if (errno != EEXIST || attempt >= 100)
        fail("cannot replace", errno);
    }
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail("cannot write", errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace", errno);
  committed_ = true;
  sync_folder_of(target_);
}

void AtomicFile::fail(const char* what, int error) const {
  throw std::system_error(error, std::generic_category(), std::string(what) + " " + path_);
}

void AtomicFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void replace_file(const std::string& path, std::string_view text) {
  AtomicFile file(path);
  file.write(text);
  file.commit();
}

}  // namespace common
