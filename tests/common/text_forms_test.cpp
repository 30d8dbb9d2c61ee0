/*
 * Pins the exact text that numbers and padded, cut or trimmed strings turn into. Numbers are
 * covered in two ways: tables fix the spelling of chosen values, and a generated set checks that
 * plain_decimal loses nothing when read back. The string tests use accented letters, currency
 * signs and emoji, because lengths and widths count code points and not bytes. Functions with the
 * same signature share one table through a function pointer, so a new case is one more row.
 */
#include "common/text_forms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using common::center;
using common::code_point_count;
using common::cut;
using common::pad_left;
using common::pad_right;
using common::plain_decimal;

struct NumberCase {
  double value;
  std::string expected;
};

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::nan("");

TEST(TextForms, PlainDecimalTable) {
  // The digits are the fewest that read back to the same double: 0.1 needs one, while 0.1 + 0.2
  // needs seventeen. Whole values in plain notation end in ".0", exponents have at least two
  // digits, and negative zero keeps its sign. Here 0.0001 is still plain, and 0.000099 already
  // takes an exponent.
  const std::vector<NumberCase> cases = {
      {1500.0, "1500.0"},
      {123.0, "123.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1234.5, "-1234.5"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.000099, "9.9e-05"},
      {1.5e-05, "1.5e-05"},
      {1e-05, "1e-05"},
      {-1e-07, "-1e-07"},
      {5e-324, "5e-324"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e16, "1e+16"},
      {1.2345678901234568e+17, "1.2345678901234568e+17"},
      {1e100, "1e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {inf, "inf"},
      {-inf, "-inf"},
      {nan_value, "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_decimal(c.value), c.expected) << c.expected;
}

// Any finite double must read back bit for bit, show a point or an exponent, and switch to the
// exponent exactly outside [1e-4, 1e16).
TEST(TextForms, PlainDecimalReadsBackAndPicksNotation) {
  // The fixed seed makes the engine give the same bits on each run, so a failure can be repeated.
  std::mt19937_64 bits(20261220);
  // nextafter gives the closest doubles just below 1e-4 and 1e16, so both limits of the plain
  // range are tested on either side. The last value is the smallest normal double.
  std::vector<double> values = {0.1,  2.675, 1e-4, std::nextafter(1e-4, 0.0), std::nextafter(1e16, 0.0),
                                1e16, 1e22,  1e23, 2.2250738585072014e-308};
  // Random bit patterns spread over the whole exponent range and seldom give everyday sizes, so
  // 2,000 of those are drawn separately.
  std::uniform_real_distribution<double> ordinary(-1e7, 1e7);
  for (int i = 0; i < 2000; ++i) values.push_back(ordinary(bits));
  // Infinities and NaNs are skipped and drawn again, so the loop runs until the list holds 6,000
  // finite values.
  while (values.size() < 6000) {
    const double any = std::bit_cast<double>(bits());
    if (std::isfinite(any)) values.push_back(any);
  }

  for (double value : values) {
    const std::string text = plain_decimal(value);
    const double back = std::strtod(text.c_str(), nullptr);
    // The bits are compared because == treats 0.0 and -0.0 as equal and would miss a lost sign.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
    const bool exponent = text.find('e') != std::string::npos;
    const double magnitude = std::fabs(value);
    // Zero lies below 1e-4 too but is written plainly, so it is excluded first.
    ASSERT_EQ(exponent, magnitude != 0.0 && (magnitude < 1e-4 || magnitude >= 1e16)) << text;
    if (!exponent) {
      const auto point = text.find('.');
      ASSERT_NE(point, std::string::npos) << text;
      // At least one digit must follow the point: "5." has its point at 1 and size 2, and 2 < 2
      // fails.
      ASSERT_LT(point + 1, text.size()) << text;
    }
  }
}

TEST(TextForms, RoundedForms) {
  struct Case {
    std::string (*form)(double);
    double value;
    std::string expected;
  };
  // 2.675 is stored slightly below its decimal value and gives 2.67, while 0.125 and 0.375 are
  // exact ties and go to the even digits 0.12 and 0.38. Grouping comes after rounding, so 999.5
  // gains a comma as 1,000. A negative value that rounds to zero loses its sign, unlike in
  // plain_decimal. whole_number and rate_text do not group.
  const std::vector<Case> cases = {
      // Rounding follows the exact binary value, ties to even.
      {common::two_decimals, 2.675, "2.67"},
      {common::two_decimals, 0.125, "0.12"},
      {common::two_decimals, 0.375, "0.38"},
      {common::two_decimals, -250.0, "-250.00"},
      {common::two_decimals, 1234567.5, "1234567.50"},
      {common::two_decimals, -0.001, "0.00"},
      {common::two_decimals, inf, "inf"},
      {common::two_decimals, nan_value, "nan"},
      {common::whole_rupees, 1500.5, "1,500"},
      {common::whole_rupees, 2.5, "2"},
      {common::whole_rupees, 3.5, "4"},
      {common::whole_rupees, 999.5, "1,000"},
      {common::whole_rupees, 0.0, "0"},
      {common::whole_rupees, 100.0, "100"},
      {common::whole_rupees, -1500.0, "-1,500"},
      {common::whole_rupees, 1234567.0, "1,234,567"},
      {common::whole_rupees, -1234567.89, "-1,234,568"},
      {common::whole_rupees, -0.4, "0"},
      {common::whole_rupees, -0.0, "0"},
      {common::whole_rupees, -inf, "-inf"},
      {common::whole_number, 1500.5, "1500"},
      {common::whole_number, 2501.5, "2502"},
      {common::whole_number, -1234567.0, "-1234567"},
      {common::whole_number, -0.4, "0"},
      {common::money_two_decimals, 45000.0, "45,000.00"},
      {common::money_two_decimals, -1234.5, "-1,234.50"},
      {common::money_two_decimals, 999.999, "1,000.00"},
      {common::money_two_decimals, 0.0, "0.00"},
      {common::money_two_decimals, -0.004, "0.00"},
      {common::rate_text, 200.0 / 3.0, "66.7"},
      {common::rate_text, 66.666, "66.7"},
      {common::rate_text, 0.25, "0.2"},
      {common::rate_text, 0.75, "0.8"},
      {common::rate_text, 0.35, "0.3"},
      {common::rate_text, 100.0, "100.0"},
      {common::rate_text, 12345.0, "12345.0"},
      {common::rate_text, -0.04, "0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.form(c.value), c.expected) << c.expected;
  EXPECT_EQ(common::plain_integer(12), "12");
  EXPECT_EQ(common::plain_integer(-3), "-3");
  // The magnitude of this value does not fit in a signed 64-bit integer, so a conversion that
  // negates first would overflow.
  EXPECT_EQ(common::plain_integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(TextForms, GroupThousands) {
  // Only the digits before the point are grouped, and a sign does not count as one: "-123" must
  // not become "-,123". Text without digits, such as "inf", passes through unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"0", "0"},
      {"123", "123"},
      {"1234", "1,234"},
      {"123456", "123,456"},
      {"1234567", "1,234,567"},
      {"-123", "-123"},
      {"-1234567.891", "-1,234,567.891"},
      {"+1000", "+1,000"},
      {"1000.12345", "1,000.12345"},
      {"inf", "inf"},
      {"-", "-"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(common::group_thousands(text), expected) << text;
}

TEST(TextForms, CodePointLengthAndPadding) {
  // "Rs. ₹100" has 8 code points but 10 bytes, since the rupee sign takes three. A tab counts as
  // one, whatever width it is shown with.
  const std::vector<std::pair<std::string, std::size_t>> counts = {
      {"", 0}, {"abc", 3}, {"é", 1}, {"Rs. ₹100", 8}, {"😀", 1}, {"✔ PRESENT", 9}, {"a\tb", 3},
  };
  for (const auto& [text, expected] : counts) EXPECT_EQ(code_point_count(text), expected) << text;

  struct PadCase {
    std::string (*form)(std::string_view, std::size_t, char);
    std::string text;
    std::size_t width;
    char fill;
    std::string expected;
  };
  // The width is a minimum: longer text comes back whole. For "ab" in 5, center has three fills to
  // place and puts one left and two right; center_left_heavy splits the 21 fills around "7165"
  // into 11 left and 10 right. With an even number of fills the two agree.
  const std::vector<PadCase> cases = {
      {pad_right, "é", 3, ' ', "é  "},
      {pad_right, "₹", 1, ' ', "₹"},
      {pad_right, "toolong", 3, ' ', "toolong"},
      {pad_right, "", 2, '-', "--"},
      {pad_left, "😀", 3, '.', "..😀"},
      {pad_left, "12", 2, ' ', "12"},
      // An odd padding puts the extra fill on the right.
      {center, "ab", 5, ' ', " ab  "},
      {center, "abc", 5, ' ', " abc "},
      {center, "é", 4, '*', "*é**"},
      {center, "ÄÖÜ", 4, '=', "ÄÖÜ="},
      {center, "wide", 2, ' ', "wide"},
      {center, "", 3, '-', "---"},
      // The documents' form puts it on the left, counting code points.
      {common::center_left_heavy, "7165", 25, ' ', std::string(11, ' ') + "7165" + std::string(10, ' ')},
      {common::center_left_heavy, "é", 4, '*', "**é*"},
      {common::center_left_heavy, "abc", 5, ' ', " abc "},
      {common::center_left_heavy, "", 3, '-', "---"},
      {common::center_left_heavy, "wide", 4, ' ', "wide"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.form(c.text, c.width, c.fill), c.expected) << c.text;
}

TEST(TextForms, CutKeepsWholeCodePoints) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  // The limit counts code points, so "₹100" cut to 2 keeps four bytes. A cut by bytes would split
  // the rupee sign and leave broken UTF-8. A limit beyond the end returns the whole text.
  const std::vector<Case> cases = {
      {"abcdef", 3, "abc"}, {"abc", 0, ""}, {"ab", 5, "ab"},     {"₹100", 2, "₹1"},
      {"😀x", 1, "😀"},       {"éé", 1, "é"}, {"naïve", 3, "naï"}, {"", 4, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cut(c.text, c.limit), c.expected) << c.text;
}

TEST(TextForms, Trim) {
  // The literal with the inner space is split before "b" because a hex escape takes every hex
  // digit that follows; unsplit, the b would become part of the escape.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"   ", ""},
      {"abc", "abc"},
      {"  Ali Khan \t", "Ali Khan"},
      {"\r\n\v\fx y\n", "x y"},
      {" ₹ ", "₹"},
      // Unicode white space around a pasted text goes too, as it does in a typed entry; inside, it stays.
      {"\xC2\xA0x\xE3\x80\x80", "x"},
      {"a\xC2\xA0"
       "b",
       "a\xC2\xA0"
       "b"},
      {"\xE2\x80\xAF\xE2\x80\x80", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(common::trim(text), expected) << text;
}

}  // namespace
