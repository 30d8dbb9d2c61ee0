/*
 * Scans a text for line breaks in pieces of up to 1 MiB, checks the UTF-8 of each piece, and keeps
 * the line starts in a compact form that another thread can query meanwhile. index_lines runs a
 * BlockScan per piece, hands the starts found to add_start and then calls publish, which moves
 * them under the mutex to where readers look. finish comes last and makes the final line readable.
 * Until then a reader is offered one line fewer than there are starts, since the last start has no
 * known end.
 */
#include "ui/admin/line_index.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/utf8.h"
#include "ui/admin/mapped_read.h"

std::uint64_t LineIndex::Group::start(int i) const {
  std::uint64_t relative = 0;
  std::memcpy(&relative, starts.get() + static_cast<std::size_t>(i) * width, width);  // little-endian
  return base + relative;
}

// Needs at least one start, in ascending order, as the last minus the first is taken as the span.
// Starts 1000, 1040 and 67000 span 66000, which is over 65535, so each is kept in 4 bytes, as 0,
// 40 and 66000.
LineIndex::Group LineIndex::seal(const std::uint64_t* starts, int count) {
  Group group;
  group.base = starts[0];
  const std::uint64_t span = starts[count - 1] - starts[0];
  group.width = span <= 0xFFFF ? 2 : span <= 0xFFFFFFFFu ? 4 : 8;
  group.starts = std::make_unique<unsigned char[]>(static_cast<std::size_t>(count) * group.width);
  for (int i = 0; i < count; ++i) {
    const std::uint64_t relative = starts[i] - group.base;
    std::memcpy(group.starts.get() + static_cast<std::size_t>(i) * group.width, &relative, group.width);
  }
  return group;
}

// Offsets must ascend: the distance from the previous start is the length of the line just ended,
// and a smaller offset would wrap to a huge one.
void LineIndex::add_start(std::uint64_t offset) {
  longest_building_ = std::max(longest_building_, offset - last_start_);
  last_start_ = offset;
  open_.push_back(offset);
  if (open_.size() == kGroup) {
    sealed_.push_back(seal(open_.data(), kGroup));
    open_.clear();
  }
}

// Groups and tail change under one lock, so that a reader never counts a start twice or misses one
// when the tail becomes a group.
void LineIndex::publish() {
  const std::lock_guard lock(mutex_);
  for (Group& group : sealed_) groups_.push_back(std::move(group));
  sealed_.clear();
  tail_ = open_;
  longest_ = longest_building_;
}

void LineIndex::finish(std::uint64_t size) {
  longest_building_ = std::max(longest_building_, size - std::min(size, last_start_));
  publish();
  // Taken only now because publish() locks the same mutex, which is not recursive.
  const std::lock_guard lock(mutex_);
  size_ = size;
  finished_ = true;
}

std::int64_t LineIndex::starts_locked() const {
  return static_cast<std::int64_t>(groups_.size()) * kGroup + static_cast<std::int64_t>(tail_.size());
}

std::uint64_t LineIndex::start_locked(std::int64_t n) const {
  const auto group = static_cast<std::size_t>(n / kGroup);
  if (group < groups_.size()) return groups_[group].start(static_cast<int>(n % kGroup));
  return tail_[static_cast<std::size_t>(n - static_cast<std::int64_t>(groups_.size()) * kGroup)];
}

std::int64_t LineIndex::line_count() const {
  const std::lock_guard lock(mutex_);
  const std::int64_t starts = starts_locked();
  return finished_ ? starts : std::max<std::int64_t>(0, starts - 1);
}

LineIndex::Span LineIndex::span(std::int64_t n) const {
  Span one;
  spans(n, &one, 1);
  return one;
}

std::int64_t LineIndex::spans(std::int64_t first, Span* out, std::int64_t wanted) const {
  const std::lock_guard lock(mutex_);
  const std::int64_t starts = starts_locked();
  const std::int64_t known = finished_ ? starts : std::max<std::int64_t>(0, starts - 1);
  const std::int64_t count = std::clamp<std::int64_t>(known - first, 0, wanted);
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t n = first + i;
    out[i].begin = start_locked(n);
    // size_ is used only once finished: before that `count` stops short of the last start.
    out[i].end = n + 1 < starts ? start_locked(n + 1) : size_;
  }
  return count;
}

std::uint64_t LineIndex::longest_line() const {
  const std::lock_guard lock(mutex_);
  return longest_;
}

bool LineIndex::finished() const {
  const std::lock_guard lock(mutex_);
  return finished_;
}

namespace {

constexpr std::uint64_t kBlock = 1 << 20;
constexpr std::uint32_t kBreaksPerScan = 1 << 16;

// One piece of the pass, run through read_mapped: nothing here has a destructor.
struct BlockScan {
  const char* data;
  std::uint64_t size;
  std::uint64_t from;
  std::uint32_t* starts;  // line starts found, relative to `from`
  std::uint32_t found;
  std::uint64_t next;  // where the next piece begins
  std::uint64_t invalid_at;

  void operator()() {
    const std::uint64_t end = std::min(size, from + kBlock);
    const char* const base = data;
    std::uint64_t p = from;
    found = 0;
    bool full = false;
    const void* cr_hit = std::memchr(base + p, '\r', end - p);
    std::uint64_t cr = cr_hit ? static_cast<std::uint64_t>(static_cast<const char*>(cr_hit) - base) : end;
    while (p < end) {
      // Looking for LF only as far as the next CR finds whichever break comes first. `cr` is kept
      // between turns, so a piece without CR is searched for it once, not once per line.
      const void* nl_hit = std::memchr(base + p, '\n', std::min(cr, end) - p);
      std::uint64_t at = nl_hit ? static_cast<std::uint64_t>(static_cast<const char*>(nl_hit) - base) : cr;
      if (at >= end) {
        p = end;
        break;
      }
      std::uint64_t after = at + 1;
      if (at == cr) {
        // The look ahead goes by `size`, not `end`: a CR LF split between two pieces is one break,
        // and the next piece then begins after the LF.
        if (after < size && base[after] == '\n') ++after;
        const std::uint64_t search = std::min(after, end);
        cr_hit = std::memchr(base + search, '\r', end - search);
        cr = cr_hit ? static_cast<std::uint64_t>(static_cast<const char*>(cr_hit) - base) : end;
      }
      starts[found++] = static_cast<std::uint32_t>(after - from);
      p = after;
      if (found == kBreaksPerScan) {
        full = true;
        break;
      }
    }
    // A UTF-8 sequence cut by the end of the piece is checked with the next one.
    if (full || p > end || end == size) {
      // After a full array or a split CR LF the next piece starts right behind a break, where no
      // UTF-8 sequence can be cut.
      next = p;
    } else {
      next = end - common::incomplete_utf8_tail(std::string_view(base + from, end - from));
    }
    invalid_at = std::numeric_limits<std::uint64_t>::max();
    // Most of a backup is ASCII, skipped eight bytes at a time. A UTF-8 sequence has no ASCII byte,
    // so each run of other bytes is checked on its own, with the same first fault as the whole.
    std::uint64_t i = from;
    while (i < next) {
      std::uint64_t word = 0;
      while (i + 8 <= next && (std::memcpy(&word, base + i, 8), (word & 0x8080808080808080ull) == 0)) i += 8;
      while (i < next && static_cast<unsigned char>(base[i]) < 0x80) ++i;
      std::uint64_t j = i;
      while (j < next && static_cast<unsigned char>(base[j]) >= 0x80) ++j;
      if (j == i) break;
      const std::size_t bad = common::invalid_utf8_at(std::string_view(base + i, j - i));
      if (bad != std::string_view::npos) {
        invalid_at = i + bad;
        return;
      }
      i = j;
    }
  }
};

}  // namespace

LineScan index_lines(const char* data, std::uint64_t size, LineIndex& index,
                     const std::atomic<bool>& cancel) {
  LineScan result;
  // Allocated out here because a fault jumps out of the scan without running destructors.
  std::vector<std::uint32_t> starts(kBreaksPerScan);
  std::uint64_t from = 0;
  while (from < size) {
    if (cancel.load(std::memory_order_relaxed)) {
      result.ending = LineScan::Ending::cancelled;
      return result;
    }
    BlockScan scan{data, size, from, starts.data(), 0, 0, 0};
    if (!mapped::read_mapped(scan)) {
      result.ending = LineScan::Ending::shortened;
      return result;
    }
    if (scan.invalid_at != std::numeric_limits<std::uint64_t>::max()) {
      result.ending = LineScan::Ending::not_utf8;
      result.at = scan.invalid_at;
      unsigned char byte = 0;
      auto read_byte = [&] { byte = static_cast<unsigned char>(data[scan.invalid_at]); };
      if (!mapped::read_mapped(read_byte)) result.ending = LineScan::Ending::shortened;
      result.byte = byte;
      return result;
    }
    for (std::uint32_t i = 0; i < scan.found; ++i) index.add_start(from + starts[i]);
    index.publish();
    from = scan.next;
  }
  // An empty text skips the loop and still gets one line, of no bytes.
  index.finish(size);
  return result;
}
