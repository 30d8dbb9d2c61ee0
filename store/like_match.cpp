#include "store/like_match.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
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

using Points = std::vector<std::uint32_t>;

// A pattern cut at its "%"s into pieces, A-Z folded to a-z. The text must begin with the first piece
// and end with the last; each piece between them is looked for from where the previous one ended.
// Taking each piece at its leftmost place never loses a match, and needs no return to earlier
// choices, so a long text is read in one pass per piece.
struct Pattern {
  explicit Pattern(std::string_view text) {
    pieces.emplace_back();
    for (std::uint32_t c : code_points(text)) {
      if (c == '%') {
        pieces.emplace_back();
        continue;
      }
      pieces.back().push_back(fold(c));
      ++shortest;
    }
  }
  std::vector<Points> pieces;
  std::size_t shortest = 0;  // characters a matching text has at least
};

bool piece_at(const Points& piece, const Points& text, std::size_t at) {
  for (std::size_t i = 0; i < piece.size(); ++i)
    if (piece[i] != '_' && piece[i] != text[at + i]) return false;
  return true;
}

// The first place at or after `from` where the piece fits wholly before `end`, or `end`.
std::size_t find_piece(const Points& piece, const Points& text, std::size_t from, std::size_t end) {
  if (piece.empty()) return from;
  if (end - from < piece.size()) return end;
  if (std::find(piece.begin(), piece.end(), std::uint32_t{'_'}) == piece.end()) {
    const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from),
                                   text.begin() + static_cast<std::ptrdiff_t>(end),
                                   std::boyer_moore_horspool_searcher(piece.begin(), piece.end()));
    return found == text.begin() + static_cast<std::ptrdiff_t>(end)
               ? end
               : static_cast<std::size_t>(found - text.begin());
  }
  for (std::size_t at = from; at + piece.size() <= end; ++at)
    if (piece_at(piece, text, at)) return at;
  return end;
}

bool matches(const Pattern& pattern, std::string_view text_bytes) {
  if (text_bytes.size() < pattern.shortest) return false;  // each character takes at least a byte
  Points text = code_points(text_bytes);
  for (std::uint32_t& c : text) c = fold(c);
  const std::vector<Points>& pieces = pattern.pieces;
  const Points& first = pieces.front();
  const Points& last = pieces.back();
  if (pieces.size() == 1) return text.size() == first.size() && piece_at(first, text, 0);
  if (text.size() < first.size() + last.size()) return false;
  if (!piece_at(first, text, 0)) return false;
  const std::size_t end = text.size() - last.size();
  if (!piece_at(last, text, end)) return false;
  std::size_t at = first.size();
  for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
    const std::size_t found = find_piece(pieces[i], text, at, end);
    if (found == end && !pieces[i].empty()) return false;
    at = found + pieces[i].size();
  }
  return true;
}

void like_function(sqlite3_context* context, int, sqlite3_value** values) {
  if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  try {
    // The pattern is the same for every row: decoded once and kept with the statement.
    std::unique_ptr<Pattern> made;
    const auto* pattern = static_cast<const Pattern*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
      made = std::make_unique<Pattern>(std::string_view(bytes, sqlite3_value_bytes(values[0])));
      pattern = made.get();
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
    sqlite3_result_int(context,
                       matches(*pattern, {text, static_cast<std::size_t>(sqlite3_value_bytes(values[1]))}));
    // Handed over last: the engine may free it at once when it cannot keep it.
    if (made)
      sqlite3_set_auxdata(context, 0, made.release(), [](void* p) { delete static_cast<Pattern*>(p); });
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

constexpr const char* kFunction = "long_like";

}  // namespace

bool like_matches(std::string_view pattern, std::string_view text) { return matches(Pattern(pattern), text); }

std::string like_condition(engine::Connection& db, const std::string& column, const std::string& parameter,
                           const std::string& pattern) {
  sqlite3* handle = engine::file_handle(db);
  if (!handle) return column + " LIKE " + parameter;
  if (pattern.size() <= static_cast<std::size_t>(sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)))
    return column + " LIKE " + parameter;
  if (sqlite3_create_function(handle, kFunction, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                              nullptr, like_function, nullptr, nullptr) != SQLITE_OK)
    throw Error(sqlite3_errmsg(handle));
  return std::string(kFunction) + "(" + parameter + ", " + column + ")";
}

}  // namespace store
