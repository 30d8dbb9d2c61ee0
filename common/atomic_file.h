#pragma once
// A file replaced whole or not at all. Qt-free, so backups, receipts and invoices share it.

#include <string>
#include <string_view>

namespace common {

// Writes go to a new file beside the target, which takes the target's place only in commit(), after
// everything reached the disk: a failed write (a full disk, a lost device) leaves an existing file as
// it was and no truncated one behind. A link is followed to the file it names, as writing in place
// would, and a replaced file's permissions are kept. The new file has no name until it is complete
// where the system allows it, so a writer killed halfway leaves nothing behind; temporaries that
// killed writers left elsewhere are removed by the next writer into the same folder.
//
// Failures are thrown as std::system_error whose text is "cannot create {path}: {reason}",
// "cannot write {path}: {reason}" or "cannot replace {path}: {reason}", with the path as given.
class AtomicFile {
 public:
  explicit AtomicFile(const std::string& path);
  // Without commit() the new file is removed and the target stays as it was.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view bytes);
  // Puts the written bytes in place of the target. Nothing may be written afterwards.
  void commit();

 private:
  // A new named temporary beside the target, or -1 with errno set.
  int create_named(int flags);
  void name_unnamed();
  [[noreturn]] void fail(const char* what, int error) const;
  void discard() noexcept;

  std::string path_;       // as given, for messages
  std::string target_;     // the file that is replaced, links followed
  std::string folder_;     // the folder that holds it
  std::string temporary_;  // the name of the new file beside it; empty while it has none
  int fd_ = -1;
  bool committed_ = false;
};

// The whole content of `path` replaced by `text`, as AtomicFile does it.
void replace_file(const std::string& path, std::string_view text);

}  // namespace common
