#include "store/like_match.h"

#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "store/types.h"

namespace store {
namespace {

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::vector<std::uint32_t> code_points(std::string_view text) {
  std::vector<std::uint32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    std::uint32_t c = length == 1 ? lead : lead & (0x7f >> length);
    bool whole = i + length <= text.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xc0) == 0x80;
      c = (c << 6) | (next & 0x3f);
    }
    if (!whole) {
      out.push_back(lead);
      ++i;
      continue;
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

std::uint32_t fold(std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

void like_function(sqlite3_context* context, int, sqlite3_value** values) {
  if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  const int pattern_bytes = sqlite3_value_bytes(values[0]);
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
  const int text_bytes = sqlite3_value_bytes(values[1]);
  try {
    sqlite3_result_int(context, like_matches({pattern, static_cast<std::size_t>(pattern_bytes)},
                                             {text, static_cast<std::size_t>(text_bytes)}));
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

constexpr const char* kFunction = "long_like";

}  // namespace

bool like_matches(std::string_view pattern_text, std::string_view text_bytes) {
  const std::vector<std::uint32_t> pattern = code_points(pattern_text);
  const std::vector<std::uint32_t> text = code_points(text_bytes);
  // Greedy matching that returns to the last "%" on a mismatch: with only "%" and "_" as wildcards
  // the first way found is as good as any other.
  std::size_t p = 0, t = 0;
  std::size_t star = pattern.size(), resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '_' || fold(pattern[p]) == fold(text[t]))) {
      ++p;
      ++t;
    } else if (star != pattern.size()) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

std::string like_condition(SQLite::Database& db, const std::string& column, const std::string& parameter,
                           const std::string& pattern) {
  sqlite3* handle = db.getHandle();
  if (pattern.size() <= static_cast<std::size_t>(sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)))
    return column + " LIKE " + parameter;
  if (sqlite3_create_function(handle, kFunction, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                              nullptr, like_function, nullptr, nullptr) != SQLITE_OK)
    throw Error(sqlite3_errmsg(handle));
  return std::string(kFunction) + "(" + parameter + ", " + column + ")";
}

}  // namespace store
