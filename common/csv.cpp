/*
 * Writes one CSV cell, choosing between the bare text, the quoted text and the quoted text with an
 * apostrophe in front.
 */
#include "common/csv.h"

namespace common {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional sign, digits with at most one point among or around them, at least one digit.
bool plain_number(std::string_view text) {
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i]))
      digits = true;
    else if (text[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

bool starts_formula(std::string_view text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
      // "-250.00" is a plain number and stays bare, while "-2+3" fails at its second sign and
      // counts as a formula. "=", "@", a tab or a CR can't begin a plain number.
      return !plain_number(text);
    default:
      return false;
  }
}

}  // namespace

void append_csv_field(std::string& out, std::string_view field) {
  const bool formula = starts_formula(field);
  if (!formula && field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  if (formula) out += '\'';
  // Each round copies up to and including the next quote, then adds a second one: a"b becomes
  // a""b.
  for (std::size_t start = 0;;) {
    const std::size_t quote = field.find('"', start);
    if (quote == std::string_view::npos) {
      out += field.substr(start);
      break;
    }
    out += field.substr(start, quote + 1 - start);
    out += '"';
    start = quote + 1;
  }
  out += '"';
}

}  // namespace common
