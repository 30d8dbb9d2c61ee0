#pragma once
// The starts of the lines of a text, found in one pass over its bytes on a worker thread and read
// by the window's thread while that pass goes on. CR LF, CR and LF each end a line; a text of n
// line breaks has n + 1 lines. Qt-free.
//
// Starts are kept in sealed groups of 256, each stored relative to its first start in the fewest
// bytes that hold its span (two for ordinary text), so a 6-million-line file costs about 14 MB.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

class LineIndex {
 public:
  struct Span {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;  // after the line break, or the end of the text
  };

  // Lines whose end is known: while the pass runs, those before the last start found; then all.
  std::int64_t line_count() const;
  // Line `n` (below line_count()).
  Span span(std::int64_t n) const;
  // Several lines at once, from `first` on, as many as `out` holds and are known; returns how many.
  std::int64_t spans(std::int64_t first, Span* out, std::int64_t wanted) const;
  // The longest line's bytes, line break included.
  std::uint64_t longest_line() const;
  bool finished() const;

  // The pass's side, from one thread. The first line's start (0) is there from the beginning.
  void add_start(std::uint64_t offset);
  // Makes what was added visible to readers.
  void publish();
  // The text has `size` bytes and every start has been added.
  void finish(std::uint64_t size);

 private:
  static constexpr int kGroup = 256;
  struct Group {
    std::uint64_t base = 0;
    int width = 0;  // bytes per start
    std::unique_ptr<unsigned char[]> starts;
    std::uint64_t start(int i) const;
  };
  static Group seal(const std::uint64_t* starts, int count);
  std::uint64_t start_locked(std::int64_t n) const;
  std::int64_t starts_locked() const;

  // Builder only.
  std::vector<std::uint64_t> open_{0};
  std::vector<Group> sealed_;
  std::uint64_t last_start_ = 0;
  std::uint64_t longest_building_ = 0;

  mutable std::mutex mutex_;
  std::vector<Group> groups_;
  std::vector<std::uint64_t> tail_{0};  // starts after the last sealed group
  std::uint64_t longest_ = 0;
  std::uint64_t size_ = 0;
  bool finished_ = false;
};

// How a pass over a text ended.
struct LineScan {
  enum class Ending { complete, cancelled, not_utf8, shortened };
  Ending ending = Ending::complete;
  std::uint64_t at = 0;    // not_utf8: offset of the first byte that is not UTF-8
  unsigned char byte = 0;  // not_utf8: that byte
};

// Finds the lines of the `size` bytes at `data` into `index` and checks they are UTF-8 text,
// reading the bytes through mapped::read_mapped (they may be a mapping of a file that shrinks).
// Stops soon after `cancel` is set. The index is finished only when the pass is complete.
LineScan index_lines(const char* data, std::uint64_t size, LineIndex& index, const std::atomic<bool>& cancel);
