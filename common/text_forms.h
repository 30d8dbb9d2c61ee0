#pragma once
// Number and text forms shown across the program. Qt-free, so the store and the UI share them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Shortest text that reads back as the same double, with at least one digit after the point;
// exponent form from 1e16 up and below 1e-4 (1500.0, 0.0001, 1e+16, 1.5e-05, -0.0).
std::string plain_decimal(double value);

// A whole number in decimal digits (12, -3).
std::string plain_integer(std::int64_t value);

// Fixed notation with exactly two decimals and no grouping (2.675 -> 2.67, -250 -> -250.00).
std::string two_decimals(double value);

// Whole rupees with comma grouping, ties to even (1500.5 -> 1,500, 2.5 -> 2, -1500 -> -1,500).
std::string whole_rupees(double value);

// Whole number, ties to even, without grouping (1500.5 -> 1500, -1500 -> -1500).
std::string whole_number(double value);

// Two decimals with comma grouping (45000 -> 45,000.00).
std::string money_two_decimals(double value);

// One decimal, ties to even, no "%" (66.666... -> 66.7, 0.25 -> 0.2).
std::string rate_text(double value);

// Inserts commas every three digits into the integral part of a plain number text.
std::string group_thousands(std::string_view number_text);

// Lengths, padding, centring and cutting count Unicode code points of UTF-8 text.
std::size_t code_point_count(std::string_view utf8);
std::string pad_right(std::string_view utf8, std::size_t width, char fill = ' ');
std::string pad_left(std::string_view utf8, std::size_t width, char fill = ' ');
std::string center(std::string_view utf8, std::size_t width, char fill = ' ');
// As center, but an odd extra fill goes on the left, as the printed documents centre their numbers.
std::string center_left_heavy(std::string_view utf8, std::size_t width, char fill = ' ');
std::string cut(std::string_view utf8, std::size_t max_code_points);

// Surrounding white space removed: every Unicode White_Space character (space, tab, CR, LF, VT, FF,
// no-break space, ideographic space, ...), as a typed entry is trimmed.
std::string trim(std::string_view text);

}  // namespace common
