#include "common/text_forms.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace common {

namespace {

// Amounts and rates are never meant to be infinite or undefined; if one is, show it plainly
// instead of printf's "-nan".
std::string non_finite_text(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

// printf rounding of the exact binary value, ties to even. A negative amount that rounds to zero
// loses its sign: "-0" or "-0.00" would read as a debt of nothing.
std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return non_finite_text(value);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text(buffer);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Byte offset where code point number `index` begins, or the size when the text is shorter.
std::size_t offset_of_code_point(std::string_view utf8, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (is_continuation(utf8[i])) continue;
    if (seen == index) return i;
    ++seen;
  }
  return utf8.size();
}

}  // namespace

std::string plain_decimal(double value) {
  if (!std::isfinite(value)) return non_finite_text(value);

  // Shortest round-trip digits in scientific form ("-1.2345e+17"); the notation is chosen here,
  // because to_chars's own fixed/scientific switch uses other thresholds.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));

  const bool negative = text.front() == '-';
  const std::size_t e_pos = text.find('e');
  std::string digits;
  for (char c : text.substr(negative ? 1 : 0, e_pos - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  const int exponent = std::atoi(std::string(text.substr(e_pos + 1)).c_str());

  std::string out = negative ? "-" : "";
  if (exponent >= 16 || exponent < -4) {
    out += digits.front();
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    const int magnitude = std::abs(exponent);
    out += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
      out += ".0";
    } else {
      out.append(digits, 0, whole);
      out += '.';
      out.append(digits, whole);
    }
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

std::string plain_integer(std::int64_t value) { return std::to_string(value); }

std::string two_decimals(double value) { return fixed(value, 2); }

std::string whole_rupees(double value) { return group_thousands(fixed(value, 0)); }

std::string whole_number(double value) { return fixed(value, 0); }

std::string money_two_decimals(double value) { return group_thousands(fixed(value, 2)); }

std::string rate_text(double value) { return fixed(value, 1); }

std::string group_thousands(std::string_view number_text) {
  std::size_t start = 0;
  if (!number_text.empty() && (number_text[0] == '-' || number_text[0] == '+')) start = 1;
  std::size_t end = start;
  while (end < number_text.size() && number_text[end] >= '0' && number_text[end] <= '9') ++end;

  std::string out(number_text.substr(0, start));
  for (std::size_t i = start; i < end; ++i) {
    if (i > start && (end - i) % 3 == 0) out += ',';
    out += number_text[i];
  }
  out += number_text.substr(end);
  return out;
}

std::size_t code_point_count(std::string_view utf8) {
  std::size_t count = 0;
  for (char byte : utf8) {
    if (!is_continuation(byte)) ++count;
  }
  return count;
}

std::string pad_right(std::string_view utf8, std::size_t width, char fill) {
  const std::size_t length = code_point_count(utf8);
  std::string out(utf8);
  if (length < width) out.append(width - length, fill);
  return out;
}

std::string pad_left(std::string_view utf8, std::size_t width, char fill) {
  const std::size_t length = code_point_count(utf8);
  std::string out = length < width ? std::string(width - length, fill) : std::string();
  out += utf8;
  return out;
}

// When the padding is odd, the extra fill goes on the right.
std::string center(std::string_view utf8, std::size_t width, char fill) {
  const std::size_t length = code_point_count(utf8);
  if (length >= width) return std::string(utf8);
  const std::size_t left = (width - length) / 2;
  const std::size_t right = width - length - left;
  return std::string(left, fill) + std::string(utf8) + std::string(right, fill);
}

std::string center_left_heavy(std::string_view utf8, std::size_t width, char fill) {
  const std::size_t length = code_point_count(utf8);
  if (length >= width) return std::string(utf8);
  const std::size_t right = (width - length) / 2;
  const std::size_t left = width - length - right;
  return std::string(left, fill) + std::string(utf8) + std::string(right, fill);
}

std::string cut(std::string_view utf8, std::size_t max_code_points) {
  return std::string(utf8.substr(0, offset_of_code_point(utf8, max_code_points)));
}

namespace {

// Length of the Unicode white-space character that `text` starts (or ends, `at_end`) with, 0 if none.
std::size_t white_space_length(std::string_view text, bool at_end) {
  static constexpr std::string_view ascii = " \t\n\v\f\r";
  if (text.empty()) return 0;
  const char edge = at_end ? text.back() : text.front();
  if (ascii.find(edge) != std::string_view::npos) return 1;
  // The other White_Space characters, in UTF-8: NEL, NBSP, U+1680, U+2000-200A, U+2028, U+2029,
  // U+202F, U+205F, U+3000.
  static constexpr std::string_view wide[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80",
                                              "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
                                              "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
                                              "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
                                              "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (const std::string_view w : wide) {
    if (at_end ? text.ends_with(w) : text.starts_with(w)) return w.size();
  }
  return 0;
}

}  // namespace

std::string trim(std::string_view text) {
  while (const std::size_t n = white_space_length(text, false)) text.remove_prefix(n);
  while (const std::size_t n = white_space_length(text, true)) text.remove_suffix(n);
  return std::string(text);
}

}  // namespace common
