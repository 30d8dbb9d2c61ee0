#pragma once
// A file replaced whole or not at all. Qt-free, so backups, receipts and invoices share it.

#include <string>
#include <string_view>

namespace common {

// Writes go to a new file beside the target; every write, the flush to the disk (fsync) and the close
// are checked, and only in commit(), after everything reached the disk, is the new file renamed over
// the target's name, and the folder synced. A failed write (a full disk, a lost device) leaves an
// existing file as it was and no empty or truncated one behind. A replaced file's permissions are kept.
//
// A symbolic link at the target is refused and left as it is, so a planted link never makes the
// writer overwrite the file it points to; the rename works on the name itself, so a link planted
// meanwhile is replaced, never written through. Only a caller writing where the user explicitly chose
// (a backup's path) asks for Links::follow: the link's target is then replaced instead.
//
// The new file has no name until it is complete where the system allows it, so a writer killed
// halfway leaves nothing behind; temporaries that killed writers left elsewhere are removed by the
// next writer into the same folder.
//
// Failures are thrown as std::system_error whose text is "cannot create {path}: {reason}",
// "cannot write {path}: {reason}" or "cannot replace {path}: {reason}", with the path as given; a
// refused link gives "cannot replace {path}: it is a symbolic link".
class AtomicFile {
 public:
  enum class Links { refuse, follow };
  explicit AtomicFile(const std::string& path, Links links = Links::refuse);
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
  std::string target_;     // the name that is replaced (links followed only with Links::follow)
  std::string folder_;     // the folder that holds it
  std::string temporary_;  // the name of the new file beside it; empty while it has none
  int fd_ = -1;
  bool committed_ = false;
};

// The whole content of `path` replaced by `text`, as AtomicFile does it.
void replace_file(const std::string& path, std::string_view text,
                  AtomicFile::Links links = AtomicFile::Links::refuse);

}  // namespace common
