#include "store/sql_literals.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/text_forms.h"
#include "common/utf8.h"

namespace store {
namespace {

void append_hex_literal(std::string& out, const unsigned char* bytes, int size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "X'";
  for (int i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  out += '\'';
}

void append_text(std::string& out, std::string_view text) {
  // Most texts are plain ASCII without quotes: copied whole.
  bool needs_care = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    needs_care |= byte == '\'' || byte == '\r' || byte == 0 || byte >= 0x80;
  }
  if (!needs_care) {
    out += '\'';
    out += text;
    out += '\'';
    return;
  }
  // The import reads a CR as a line break and refuses a NUL byte or broken UTF-8; such a text is
  // written as its bytes, so that it loads back exactly as stored.
  if (text.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos ||
      common::invalid_utf8_at(text) != std::string_view::npos) {
    out += "CAST(";
    append_hex_literal(out, reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int>(text.size()));
    out += " AS TEXT)";
    return;
  }
  out += '\'';
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
}

void append_whole(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void append_real(std::string& out, double value) {
  // Too large for a double, so the engine reads them back as the same infinities.
  if (std::isinf(value))
    out += value > 0 ? "9e999" : "-9e999";
  else if (std::isnan(value))
    out += "NULL";  // the engine stores NaN as NULL, so none can be read; kept for safety
  else
    out += common::plain_decimal(value);
}

}  // namespace

void append_sql_literal(std::string& out, const Value& cell) {
  if (const auto* whole = std::get_if<std::int64_t>(&cell))
    append_whole(out, *whole);
  else if (const auto* real = std::get_if<double>(&cell))
    append_real(out, *real);
  else if (const auto* text = std::get_if<std::string>(&cell))
    append_text(out, *text);
  else
    out += "NULL";
}

void append_sql_literal(std::string& out, sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
      append_whole(out, sqlite3_column_int64(row, column));
      return;
    case SQLITE_FLOAT:
      append_real(out, sqlite3_column_double(row, column));
      return;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
      append_text(out, std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))));
      return;
    }
    case SQLITE_BLOB: {
      const void* blob = sqlite3_column_blob(row, column);
      append_hex_literal(out, static_cast<const unsigned char*>(blob), sqlite3_column_bytes(row, column));
      return;
    }
    default:
      out += "NULL";
  }
}

}  // namespace store
