#pragma once
// A write-protected database file or folder, for this thread, also when the tests run as root: the
// superuser's right to write past the permission bits is set aside until the scope ends.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class WriteProtected {
 public:
  enum Kind { file, folder };

  // Takes the write permission away from `path` (a file, or the folder ".").
  WriteProtected(Kind kind, std::string path) : path_(std::move(path)), mode_(kind == file ? 0444 : 0555) {
    struct stat info {};
    ::stat(path_.c_str(), &info);
    old_mode_ = info.st_mode & 07777;
    ::chmod(path_.c_str(), mode_);
    // Capabilities are per thread: the syscall, not libcap, and only the effective set.
    ::syscall(SYS_capget, &header_, data_);
    saved_effective_ = data_[0].effective;
    data_[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    ::syscall(SYS_capset, &header_, data_);
  }
  ~WriteProtected() {
    data_[0].effective = saved_effective_;
    ::syscall(SYS_capset, &header_, data_);
    ::chmod(path_.c_str(), old_mode_);
  }
  WriteProtected(const WriteProtected&) = delete;
  WriteProtected& operator=(const WriteProtected&) = delete;

 private:
  std::string path_;
  mode_t mode_, old_mode_ = 0644;
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data_[2]{};
  __u32 saved_effective_ = 0;
};

}  // namespace testsupport
