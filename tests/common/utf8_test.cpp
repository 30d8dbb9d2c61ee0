/*
 * Checks that the UTF-8 validator reports the byte offset where the first broken sequence starts,
 * or npos when there is none. Each case is tested whole and then in two pieces, as a reader
 * working in chunks would meet it.
 */
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, FindsTheFirstByteOfTheFirstBrokenSequence) {
  constexpr std::size_t none = std::string::npos;
  // The text with a NUL is given its length, since a plain literal would end at that byte.
  const struct {
    const char* name;
    std::string bytes;
    std::size_t expected;
  } cases[] = {
      {"empty", "", none},
      {"ASCII with a NUL", std::string("a\0b", 3), none},
      {"two, three and four bytes", "\xC3\xA9 \xE0\xA4\xA8 \xF0\x9F\x8E\x93", none},
      {"highest code point", "\xF4\x8F\xBF\xBF", none},
      {"lone continuation byte", "ab\x80", 2},
      {"Latin-1 byte", "caf\xE9 ok", 3},
      {"overlong two bytes", "\xC0\xAF", 0},
      {"overlong three bytes", "x\xE0\x80\xAF", 1},
      {"overlong four bytes", "\xF0\x80\x80\xAF", 0},
      {"surrogate", "\xED\xA0\x80", 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"no lead byte above F4", "\xF5\x80\x80\x80", 0},
      {"cut off by the end", "ok\xE0\xA4", 2},
      {"continuation missing inside", "\xE0\xA4x", 0},
      {"first of several", "\xC3\xA9\xFF\xFE", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::invalid_utf8_at(c.bytes), c.expected) << c.name;
    // Checked in two pieces cut anywhere, the incomplete tail of the first carried in front of the
    // second, the first fault is found at the same offset.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      const std::string first = c.bytes.substr(0, cut);
      // An unfinished sequence at the cut may be completed by the next piece, so its bytes are
      // held back rather than judged now.
      const std::size_t carried = common::incomplete_utf8_tail(first);
      const std::size_t checked = first.size() - carried;
      std::size_t found = common::invalid_utf8_at(first.substr(0, checked));
      if (found == none) {
        found = common::invalid_utf8_at(c.bytes.substr(checked));
        // The second search counts from checked. For "ok\xE0\xA4" cut at 3, one byte is carried,
        // checked is 2, and the fault found at 0 becomes 2.
        if (found != none) found += checked;
      }
      EXPECT_EQ(found, c.expected) << c.name << ", cut at " << cut;
    }
  }
}

}  // namespace
