#pragma once
// How typed amounts are read. One reader for every screen that takes money from the keyboard,
// so a text means the same amount everywhere.

#include <optional>
#include <string_view>

namespace common {

enum class AmountRule {
  // Plain decimal notation: an optional sign, digits with at most one point, at least one digit
  // ("1500", "-12.5", "+.5", "7.").
  signed_decimal,
  // Digits with at most one point and at least one digit, no sign ("1500", "12.50", ".5").
  unsigned_decimal,
};

// The amount `text` stands for, surrounding white space ignored; nothing when the text is not
// written in the rule's form or its value is not a finite double (a run of digits too long for
// a double is refused rather than read as infinity). Exponents, "inf" and "nan" are not amounts.
std::optional<double> parse_amount(std::string_view text, AmountRule rule = AmountRule::signed_decimal);

}  // namespace common
