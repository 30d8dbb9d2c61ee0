/*
 * Checks how single fields are written and how CsvText joins them into records. Commas, quotes and
 * line breaks put a field in quotes, and a field that a spreadsheet would take for a formula also
 * gets a leading apostrophe, unless it is a plain number.
 */
#include "common/csv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Csv, FieldQuotingTable) {
  struct Case {
    std::string field;
    std::string written;
  };
  // Quotes inside a quoted field are doubled, so a lone quote becomes four: the opening one, the
  // doubled pair and the closing one.
  const Case cases[] = {
      {"", ""},
      {"Ram Sharma", "Ram Sharma"},
      {"  padded  ", "  padded  "},
      {"Kathmandu, Ward 4", "\"Kathmandu, Ward 4\""},
      {"the \"best\" class", "\"the \"\"best\"\" class\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"गीता शर्मा", "गीता शर्मा"},
      {"गीता, शर्मा", "\"गीता, शर्मा\""},
      // Formula starts are kept as text.
      {"=1+2", "\"'=1+2\""},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+977-1-4000000", "\"'+977-1-4000000\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tcmd", "\"'\tcmd\""},
      {"\rcmd", "\"'\rcmd\""},
      {"=", "\"'=\""},
      {"-", "\"'-\""},
      // Numbers stay numbers; a sign or an "=" further in is harmless.
      {"-250.00", "-250.00"},
      {"+5", "+5"},
      {"-.5", "-.5"},
      {"1500.0", "1500.0"},
      {"A-17", "A-17"},
      {"a=b", "a=b"},
      {"'quoted'", "'quoted'"},
  };
  for (const Case& c : cases) {
    // The starting "x" shows that the field is added to the text and does not replace it.
    std::string out = "x";
    common::append_csv_field(out, c.field);
    EXPECT_EQ(out, "x" + c.written) << c.field;
  }
}

TEST(Csv, TextStartsWithOneByteOrderMarkAndEndsEveryRecordWithCrLf) {
  common::CsvText csv;
  csv.field("Reg No");
  csv.field("Name");
  csv.end_record();
  csv.field("A-1");
  csv.field("गीता, 7B");
  csv.end_record();
  csv.field("");
  csv.field("");
  csv.end_record();
  // The last record has two empty fields and is written as a single comma; the mark is not
  // repeated between records.
  EXPECT_EQ(csv.text(), "\xEF\xBB\xBFReg No,Name\r\nA-1,\"गीता, 7B\"\r\n,\r\n");
  EXPECT_EQ(common::CsvText().text(), "\xEF\xBB\xBF");
}

}  // namespace
