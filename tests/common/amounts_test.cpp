/*
 * Checks parse_amount against a table of texts under both sign rules, then checks the precision of
 * what it returns. A refused text must give an empty optional, so it cannot be mistaken for an
 * amount of zero.
 */
#include "common/amounts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using common::AmountRule;
using common::parse_amount;

struct Case {
  std::string text;
  std::optional<double> signed_value;    // under AmountRule::signed_decimal
  std::optional<double> unsigned_value;  // under AmountRule::unsigned_decimal
};

TEST(Amounts, ReadsPlainDecimalsAndRefusesEverythingElse) {
  // Stands for a refusal in the table. The two expected columns differ just where the text has a
  // leading sign.
  const std::optional<double> no;
  const std::vector<Case> cases = {
      {"1500", 1500.0, 1500.0},
      {"  12.50\t", 12.5, 12.5},
      {".5", 0.5, 0.5},
      {"7.", 7.0, 7.0},
      {"0", 0.0, 0.0},
      {"-250", -250.0, no},
      {"+3.25", 3.25, no},
      {"-.5", -0.5, no},
      {"", no, no},
      {"   ", no, no},
      {".", no, no},
      {"-", no, no},
      {"1.2.3", no, no},
      {"1,500", no, no},
      {"1e3", no, no},
      {"inf", no, no},
      {"-inf", no, no},
      {"nan", no, no},
      {"0x10", no, no},
      {"12 5", no, no},
      {"--5", no, no},
      {"Rs 5", no, no},
      // Too long for a double: refused, never read as infinity.
      {"1" + std::string(400, '0'), no, no},
      {"-1" + std::string(400, '0'), no, no},
  };
  for (const Case& c : cases) {
    // Called without a rule, the parser must behave as signed_decimal.
    EXPECT_EQ(parse_amount(c.text), c.signed_value) << "'" << c.text << "'";
    EXPECT_EQ(parse_amount(c.text, AmountRule::unsigned_decimal), c.unsigned_value) << "'" << c.text << "'";
  }
}

TEST(Amounts, KeepsTheNearestDouble) {
  // Compared exactly, without a tolerance: the result must be the same double the compiler makes
  // of the literal.
  EXPECT_EQ(parse_amount("2.675"), 2.675);
  EXPECT_EQ(parse_amount("0.1"), 0.1);
  // The largest finite value still reads; a hair more would round to infinity.
  EXPECT_EQ(parse_amount("17976931348623157" + std::string(292, '0')), 1.7976931348623157e308);
}

}  // namespace
