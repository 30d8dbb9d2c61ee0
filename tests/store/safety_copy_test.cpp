#include "store/safety_copy.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "store/connection.h"
#include "tests/support/db.h"
#include "tests/support/sql_helpers.h"

namespace {

namespace fs = std::filesystem;
using testsupport::run_sql;

using testsupport::snapshot;

common::LocalDateTime at(int hour, int minute, int second) { return {{2026, 12, 21}, hour, minute, second}; }

std::vector<std::string> files_in(const char* folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SafetyCopy, RestoringBringsBackEveryTableAsItWasWhenCopied) {
  testsupport::init_test_db();
  run_sql(
      "INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('S-1', 1500, NULL, "
      "'2026-12-01', 'Paid')");
  const auto before = snapshot();

  const store::SafetyCopy copy = store::make_safety_copy(at(3, 15, 9));
  EXPECT_EQ(copy.path, "backups/brellin-before-import-20261221_031509.db");
  EXPECT_EQ(copy.stamp, "20261221_031509");
  EXPECT_EQ(snapshot(copy.path), before);
  EXPECT_EQ(files_in("backups"), std::vector<std::string>{"brellin-before-import-20261221_031509.db"});

  // What an import might do: add, replace and remove rows, even add a table.
  run_sql(
      "INSERT INTO courses (course_name) VALUES ('Pottery');"
      "UPDATE fees SET amount = 9 WHERE reg_no = 'S-1';"
      "DELETE FROM users WHERE username = 'teacher';"
      "CREATE TABLE extra (x);");
  ASSERT_NE(snapshot(), before);

  store::restore_safety_copy(copy.path);
  EXPECT_EQ(snapshot(), before);
  ASSERT_TRUE(store::latest_safety_copy().has_value());
  EXPECT_EQ(store::latest_safety_copy()->path, copy.path);
}

TEST(SafetyCopy, KeepsTheTenNewestAndNamesCopiesOfTheSameSecondApart) {
  testsupport::init_test_db();
  EXPECT_FALSE(store::latest_safety_copy().has_value());
  fs::create_directory("backups");
  std::ofstream("backups/notes.txt") << "mine";  // not a copy: never touched

  for (int minute = 0; minute < 11; ++minute) store::make_safety_copy(at(4, minute, 0));
  const auto same_second = store::make_safety_copy(at(4, 10, 0));
  const auto third = store::make_safety_copy(at(4, 10, 0));
  EXPECT_EQ(same_second.path, "backups/brellin-before-import-20261221_041000-2.db");
  EXPECT_EQ(third.path, "backups/brellin-before-import-20261221_041000-3.db");
  EXPECT_EQ(store::latest_safety_copy()->path, third.path);

  std::vector<std::string> expected;
  for (int minute = 3; minute <= 10; ++minute)
    expected.push_back("brellin-before-import-20261221_04" + std::string(minute < 10 ? "0" : "") +
                       std::to_string(minute) + "00.db");
  expected.insert(expected.end() - 1, {"brellin-before-import-20261221_041000-2.db",
                                       "brellin-before-import-20261221_041000-3.db"});
  expected.push_back("notes.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_in("backups"), expected);
}

TEST(SafetyCopy, AFileNamedBackupsInTheWayIsReportedAndNothingIsWritten) {
  testsupport::init_test_db();
  std::ofstream("backups") << "not a folder";
  try {
    store::make_safety_copy(at(5, 0, 0));
    FAIL() << "no failure";
  } catch (const store::Error& e) {
    EXPECT_EQ(std::string(e.what()), "backups exists and is not a folder");
  }
  EXPECT_TRUE(fs::is_regular_file("backups"));
  EXPECT_FALSE(store::latest_safety_copy().has_value());
}

TEST(SafetyCopy, ARestoreThatFailsLeavesTheDatabaseAsItWas) {
  testsupport::init_test_db();
  const auto before = snapshot();
  fs::create_directory("backups");
  const std::string broken = "backups/brellin-before-import-20261221_050000.db";
  std::ofstream(broken) << std::string(8192, 'x');  // not a database

  EXPECT_THROW(store::restore_safety_copy(broken), store::Error);
  EXPECT_THROW(store::restore_safety_copy("backups/missing.db"), store::Error);
  EXPECT_EQ(snapshot(), before);
}

TEST(SafetyCopy, StampReadsAsDateAndTime) {
  EXPECT_EQ(store::stamp_as_time("20261221_031509"), "2026-12-21 03:15:09");
  EXPECT_EQ(store::stamp_as_time("soon"), "soon");
}

}  // namespace
