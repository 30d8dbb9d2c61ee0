/*
 * Reads a typed amount in two steps: a character scan settles whether the form is allowed, then
 * from_chars computes the value of the part after the sign.
 */
#include "common/amounts.h"

#include <charconv>
#include <cmath>
#include <string>

#include "common/text_forms.h"

namespace common {

std::optional<double> parse_amount(std::string_view text, AmountRule rule) {
  const std::string amount = trim(text);
  std::string_view body = amount;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    if (rule == AmountRule::unsigned_decimal) return std::nullopt;
    body.remove_prefix(1);
  }
  bool digit = false;
  bool point = false;
  for (const char c : body) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  // A lone "-" or "." and an empty text pass the loop and end here, so amount.front() below has a
  // character to read.
  if (!digit) return std::nullopt;
  // from_chars takes no leading "+"; the sign is applied afterwards.
  double value = 0.0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (error != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
  return amount.front() == '-' ? -value : value;
}

}  // namespace common
