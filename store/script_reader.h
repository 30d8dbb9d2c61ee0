#pragma once
// Reading an SQL script for import in pieces of bounded size. Internal to the store.

#include <cstddef>
#include <cstdint>
#include <string>

namespace store {

// Bytes read from the file at a time.
inline constexpr std::size_t kScriptPieceBytes = std::size_t{1} << 18;

// The script as the import runs it: its bytes with CR LF, CR and LF each read as one LF. Positions
// are offsets in that text. Only the statement being run and what the caller asks to keep are held
// in memory.
class ScriptReader {
 public:
  // Opens the script and reads it through once, before anything runs: throws store::Error when the
  // file cannot be read, when it is not valid UTF-8 text or when it holds a NUL byte anywhere.
  explicit ScriptReader(const std::string& filepath);
  ~ScriptReader();
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // Length of the text, which progress counts.
  std::int64_t size() const { return size_; }
  // SHA-256 of the file's bytes as first read through, so that a run can tell it runs what was checked.
  const std::string& digest() const { return digest_; }

  // Reads on until the statement that begins at `pos` (a statement boundary) is whole in memory, and
  // gives its end: just past the semicolon that ends it, or the end of the script. Where the engine
  // ends a statement, this ends it too, so that the statements are those of the whole text at once.
  std::int64_t statement_end(std::int64_t pos);

  // The text from `pos` to `end`, both already read and kept, NUL-terminated at `end` until the next
  // call of any other method.
  const char* terminated(std::int64_t pos, std::int64_t end);

  // Text before `pos` is no longer needed. Until then everything read since the last call is kept.
  void forget_before(std::int64_t pos) { keep_ = pos; }

 private:
  enum class Scan { code, quoted, bracketed, line_comment, block_comment };

  char byte_at(std::int64_t pos) const { return text_[static_cast<std::size_t>(pos - base_)]; }
  std::int64_t read_end() const { return base_ + static_cast<std::int64_t>(text_.size()); }
  // Appends the next piece of the file to the text; false at the end of the file.
  bool read_more();
  void restore_nul();
  // Whether the statement from `pos` begins with CREATE or EXPLAIN, the only ones whose end the
  // engine may put past their first semicolon outside quotes and comments.
  bool may_hold_trigger(std::int64_t pos, std::int64_t end) const;
  // Reads the next raw piece whose UTF-8 can be checked on its own, checks it and gives it to
  // `consume`; false at the end of the file.
  template <class Consume>
  bool next_piece(Consume&& consume);

  std::string path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::string digest_;

  std::string raw_;              // the bytes read from the file, a cut-off UTF-8 sequence carried in front
  std::int64_t raw_offset_ = 0;  // file offset of raw_[0]
  bool after_cr_ = false;        // the last byte appended was a CR, read as LF

  std::string text_;       // the text from base_ on
  std::int64_t base_ = 0;  // offset of text_[0]
  std::int64_t keep_ = 0;
  bool at_end_ = false;

  // Where the search for the end of a statement stands.
  std::int64_t scan_start_ = -1;  // the statement searched, or -1
  std::int64_t scan_at_ = 0;
  Scan scan_ = Scan::code;
  char quote_ = 0;

  // The byte put in place of the NUL of terminated(), restored on the next call.
  std::int64_t nul_at_ = -1;
  char nul_replaced_ = 0;
};

}  // namespace store
