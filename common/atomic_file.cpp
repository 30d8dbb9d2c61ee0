#include "common/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace common {
namespace {

namespace fs = std::filesystem;

constexpr const char kPartMark[] = ".part-";

// A leftover is older than this: a temporary being written right now, perhaps by another computer
// that shares the folder, is younger.
constexpr std::chrono::minutes kLeftoverAge{1};

// The process number in a name "{file}.part-{pid}-{attempt}", or 0.
pid_t writer_of(const std::string& name) {
  const std::size_t mark = name.rfind(kPartMark);
  if (mark == std::string::npos || mark == 0) return 0;
  const char* first = name.data() + mark + sizeof kPartMark - 1;
  const char* last = name.data() + name.size();
  pid_t pid = 0;
  const auto [dash, error] = std::from_chars(first, last, pid);
  if (error != std::errc() || dash == first || dash == last || *dash != '-' || pid <= 0) return 0;
  int attempt = 0;
  const auto [end, attempt_error] = std::from_chars(dash + 1, last, attempt);
  if (attempt_error != std::errc() || end != last || end == dash + 1) return 0;
  return pid;
}

// Removes the temporaries that a writer killed before it was done left in `folder`: its process is
// gone, the file is ours and has not changed for a while. Where the system supports unnamed files,
// only a writer killed in the instant between naming its finished file and renaming it leaves one;
// elsewhere, and from older versions, any killed writer does.
void remove_leftovers(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const pid_t pid = writer_of(name);
    if (pid == 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::lstat(entry->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
      continue;
    const auto changed = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
    if (std::chrono::system_clock::now() - changed < kLeftoverAge) continue;
    ::unlink(entry->path().c_str());
  }
}

// ELOOP, as opening a link with O_NOFOLLOW gives, but in words that say what was refused.
class LinkCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "atomic_file"; }
  std::string message(int) const override { return "it is a symbolic link"; }
  std::error_condition default_error_condition(int code) const noexcept override {
    return std::generic_category().default_error_condition(code);
  }
};

const std::error_category& link_category() {
  static const LinkCategory category;
  return category;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path, Links links) : path_(path), target_(path) {
  if (links == Links::follow) {
    std::error_code error;
    const fs::path target = fs::weakly_canonical(fs::path(path), error);
    if (!error) target_ = target.string();
  }
  folder_ = fs::path(target_).parent_path().string();
  if (folder_.empty()) folder_ = ".";
  struct stat existing {};
  const bool replaces = ::lstat(target_.c_str(), &existing) == 0;
  if (links == Links::refuse && replaces && S_ISLNK(existing.st_mode))
    throw std::system_error(ELOOP, link_category(), "cannot replace " + path_);

  remove_leftovers(folder_);
  // An unnamed file gets its name only once it is complete, so a writer killed halfway leaves nothing.
  // It is named through /proc in commit(), so without /proc a named temporary is used from the start.
  const bool can_name_later = ::access("/proc/self/fd", X_OK) == 0;
  fd_ = can_name_later ? ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
  if (fd_ < 0) {
    // The file system or the system cannot: a named temporary instead.
    if (can_name_later && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      fail("cannot create", errno);
    fd_ = create_named(O_WRONLY);
    if (fd_ < 0) fail("cannot create", errno);
  }
  if (replaces && S_ISREG(existing.st_mode)) (void)::fchmod(fd_, existing.st_mode & 07777);
}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

int AtomicFile::create_named(int flags) {
  for (int attempt = 0;; ++attempt) {
    temporary_ = target_ + kPartMark + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(temporary_.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt >= 100) {
      if (fd < 0) temporary_.clear();
      return fd;
    }
  }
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
  if (temporary_.empty()) name_unnamed();
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail("cannot write", errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace", errno);
  committed_ = true;
  // The rename is an entry of the folder: only once the folder reached the disk can a power cut no
  // longer take it back. A folder that cannot be opened or synced (EINVAL) keeps it as well as its
  // file system can; a failing disk is reported.
  const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  const int synced = ::fsync(folder) == 0 || errno == EINVAL ? 0 : errno;
  ::close(folder);
  if (synced != 0) fail("cannot write", synced);
}

// Gives the complete unnamed file a temporary name beside the target, from where it is renamed.
void AtomicFile::name_unnamed() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0;; ++attempt) {
    temporary_ = target_ + kPartMark + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    const int error = errno;
    if (error != EEXIST || attempt >= 100) {
      temporary_.clear();
      fail("cannot replace", error);
    }
  }
}

void AtomicFile::fail(const char* what, int error) const {
  throw std::system_error(error, std::generic_category(), std::string(what) + " " + path_);
}

void AtomicFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void replace_file(const std::string& path, std::string_view text, AtomicFile::Links links) {
  AtomicFile file(path, links);
  file.write(text);
  file.commit();
}

}  // namespace common
