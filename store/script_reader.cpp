#include "store/script_reader.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/utf8.h"
#include "store/sha256.h"
#include "store/types.h"

namespace store {
namespace {

// The bytes that can change what the scan for the end of a statement is in.
bool begins_token(char c) {
  return c == ';' || c == '\'' || c == '"' || c == '`' || c == '[' || c == '-' || c == '/';
}

constexpr std::size_t kPiece = kScriptPieceBytes;

[[noreturn]] void fail_on_file(const char* what, const std::string& path, int error) {
  throw Error(std::string(what) + " " + path + ": " + std::strerror(error));
}

[[noreturn]] void fail_on_utf8(unsigned char byte, std::int64_t offset) {
  char where[96];
  std::snprintf(where, sizeof where, "the file is not valid UTF-8 text (byte 0x%02X at offset %lld)", byte,
                static_cast<long long>(offset));
  throw Error(where);
}

// The engine takes a NUL byte for the end of the script, which would drop the rest unseen.
[[noreturn]] void fail_on_nul(std::int64_t offset) {
  throw Error("the file holds a NUL character at offset " + std::to_string(offset));
}

}  // namespace

template <class Consume>
bool ScriptReader::next_piece(Consume&& consume) {
  const std::size_t carried = raw_.size();
  raw_.resize(carried + kPiece);
  ssize_t got;
  do {
    got = ::read(fd_, raw_.data() + carried, kPiece);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    raw_.resize(carried);
    fail_on_file("cannot read", path_, errno);
  }
  raw_.resize(carried + static_cast<std::size_t>(got));
  if (got == 0) {
    // A sequence that the end of the file cuts off.
    if (carried > 0) fail_on_utf8(static_cast<unsigned char>(raw_[0]), raw_offset_);
    return false;
  }
  const std::string_view piece(raw_.data(), raw_.size() - common::incomplete_utf8_tail(raw_));
  if (const std::size_t at = common::invalid_utf8_at(piece); at != std::string_view::npos)
    fail_on_utf8(static_cast<unsigned char>(piece[at]), raw_offset_ + static_cast<std::int64_t>(at));
  consume(piece, raw_offset_);
  raw_offset_ += static_cast<std::int64_t>(piece.size());
  raw_.erase(0, piece.size());
  return true;
}

ScriptReader::ScriptReader(const std::string& filepath) : path_(filepath) {
  fd_ = ::open(filepath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) fail_on_file("cannot open", filepath, errno);
  raw_.reserve(kPiece + 4);

  // The whole file is checked before anything runs, so that a fault anywhere changes nothing. A fault
  // in the UTF-8 is reported before a NUL byte, wherever each is.
  std::int64_t first_nul = -1;
  std::int64_t bytes = 0;
  std::int64_t cr_lf = 0;  // pairs read as one line break
  bool after_cr = false;
  try {
    Sha256 digest;
    while (next_piece([&](std::string_view piece, std::int64_t offset) {
      if (piece.empty()) return;
      digest.add(piece);
      if (first_nul < 0) {
        if (const void* nul = std::memchr(piece.data(), '\0', piece.size()))
          first_nul = offset + (static_cast<const char*>(nul) - piece.data());
      }
      if (after_cr && piece.front() == '\n') ++cr_lf;
      for (const char* cr = piece.data(); (cr = static_cast<const char*>(std::memchr(
                                               cr, '\r', piece.size() - (cr - piece.data())))) != nullptr;) {
        ++cr;
        if (cr < piece.data() + piece.size() && *cr == '\n') ++cr_lf;
      }
      after_cr = piece.back() == '\r';
      bytes += static_cast<std::int64_t>(piece.size());
    })) {
    }
    if (first_nul >= 0) fail_on_nul(first_nul);
    digest_ = digest.hex();
    if (::lseek(fd_, 0, SEEK_SET) != 0) fail_on_file("cannot read", filepath, errno);
  } catch (...) {
    ::close(fd_);
    throw;
  }
  size_ = bytes - cr_lf;
  raw_.clear();
  raw_offset_ = 0;
}

ScriptReader::~ScriptReader() { ::close(fd_); }

bool ScriptReader::read_more() {
  if (at_end_) return false;
  // What is no longer needed goes once it is at least as long as what stays, so that each byte is
  // moved a bounded number of times.
  const auto drop = static_cast<std::size_t>(keep_ - base_);
  if (drop > 0 && drop >= text_.size() - drop) {
    text_.erase(0, drop);
    base_ = keep_;
  }
  const bool more = next_piece([&](std::string_view piece, std::int64_t offset) {
    if (piece.empty()) return;
    // Checked again as it is read: the file may have changed since it was checked whole.
    if (const void* nul = std::memchr(piece.data(), '\0', piece.size()))
      fail_on_nul(offset + (static_cast<const char*>(nul) - piece.data()));
    std::size_t from = after_cr_ && piece.front() == '\n' ? 1 : 0;
    after_cr_ = false;
    while (from < piece.size()) {
      const char* cr = static_cast<const char*>(std::memchr(piece.data() + from, '\r', piece.size() - from));
      if (!cr) {
        text_.append(piece.data() + from, piece.size() - from);
        break;
      }
      const auto at = static_cast<std::size_t>(cr - piece.data());
      text_.append(piece.data() + from, at - from);
      text_ += '\n';
      if (at + 1 == piece.size()) after_cr_ = true;
      from = at + 1 < piece.size() && piece[at + 1] == '\n' ? at + 2 : at + 1;
    }
  });
  if (!more) at_end_ = true;
  // Nothing past the text that was checked is run.
  if (read_end() > size_ || (at_end_ && read_end() != size_))
    throw Error("the file changed while it was imported");
  return more;
}

bool ScriptReader::may_hold_trigger(std::int64_t pos, std::int64_t end) const {
  std::int64_t at = pos;
  while (at < end) {
    const char c = byte_at(at);
    const char next = at + 1 < end ? byte_at(at + 1) : '\0';
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
      ++at;
    } else if (c == '-' && next == '-') {
      while (at < end && byte_at(at) != '\n') ++at;
    } else if (c == '/' && next == '*') {
      at += 2;
      while (at + 1 < end && !(byte_at(at) == '*' && byte_at(at + 1) == '/')) ++at;
      at += 2;
    } else {
      break;
    }
  }
  const auto is = [&](const char* word) {
    const auto length = static_cast<std::int64_t>(std::strlen(word));
    if (end - at < length) return false;
    for (std::int64_t i = 0; i < length; ++i)
      if ((byte_at(at + i) | 0x20) != word[i]) return false;
    return true;
  };
  return is("create") || is("explain");
}

std::int64_t ScriptReader::statement_end(std::int64_t pos) {
  restore_nul();
  if (pos != scan_start_) {
    scan_start_ = pos;
    scan_at_ = pos;
    scan_ = Scan::code;
  }
  // A semicolon outside quotes and comments may end the statement; the engine's own test of a
  // complete statement decides (a trigger's body holds semicolons of its own). That test ends every
  // statement at its first such semicolon unless it begins with CREATE or EXPLAIN.
  const auto complete = [&](std::int64_t end) {
    if (!may_hold_trigger(pos, end)) return true;
    const bool whole = sqlite3_complete(terminated(pos, end)) != 0;
    restore_nul();
    return whole;
  };
  for (;;) {
    while (scan_at_ < read_end()) {
      if (scan_ == Scan::code) {
        // On to the next byte that can begin a quote, a comment or the end, at once.
        const char* from = text_.data() + (scan_at_ - base_);
        const char* last = text_.data() + (read_end() - base_);
        const char* at = from;
        while (at < last && !begins_token(*at)) ++at;
        scan_at_ += at - from;
        if (scan_at_ == read_end()) break;
      }
      const char c = byte_at(scan_at_);
      const bool has_next = scan_at_ + 1 < read_end();
      // A two-character mark ("--", "/*", "*/") cannot be told before its second character is read.
      const bool wait = !has_next && !at_end_ && (c == '-' || c == '/' || c == '*');
      if (wait) break;
      const char next = has_next ? byte_at(scan_at_ + 1) : '\0';
      switch (scan_) {
        case Scan::code:
          if (c == ';' && complete(scan_at_ + 1)) {
            scan_start_ = -1;
            return scan_at_ + 1;
          }
          if (c == '\'' || c == '"' || c == '`') {
            scan_ = Scan::quoted;
            quote_ = c;
          } else if (c == '[') {
            scan_ = Scan::bracketed;
          } else if ((c == '-' && next == '-') || (c == '/' && next == '*')) {
            scan_ = c == '-' ? Scan::line_comment : Scan::block_comment;
            ++scan_at_;
          }
          break;
        case Scan::quoted: {
          // A doubled quote reads as leaving and entering again, which finds the same semicolons.
          if (c == quote_) {
            scan_ = Scan::code;
            break;
          }
          // On to the next quote character at once.
          const char* from = text_.data() + (scan_at_ - base_);
          const void* quote = std::memchr(from, quote_, static_cast<std::size_t>(read_end() - scan_at_));
          scan_at_ = quote ? scan_at_ + (static_cast<const char*>(quote) - from) : read_end();
          continue;
        }
        case Scan::bracketed:
          if (c == ']') scan_ = Scan::code;
          break;
        case Scan::line_comment:
          if (c == '\n') scan_ = Scan::code;
          break;
        case Scan::block_comment:
          if (c == '*' && next == '/') {
            scan_ = Scan::code;
            ++scan_at_;
          }
          break;
      }
      ++scan_at_;
    }
    if (!read_more() && scan_at_ >= read_end()) {
      scan_start_ = -1;
      return read_end();  // the rest of the script is its last statement
    }
  }
}

const char* ScriptReader::terminated(std::int64_t pos, std::int64_t end) {
  restore_nul();
  if (end < read_end()) {
    nul_at_ = end;
    nul_replaced_ = byte_at(end);
    text_[static_cast<std::size_t>(end - base_)] = '\0';
  }
  return text_.c_str() + (pos - base_);
}

void ScriptReader::restore_nul() {
  if (nul_at_ < 0) return;
  text_[static_cast<std::size_t>(nul_at_ - base_)] = nul_replaced_;
  nul_at_ = -1;
}

}  // namespace store
