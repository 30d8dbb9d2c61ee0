#include "store/safety_copy.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "store/backup.h"
#include "store/connection.h"
#include "store/fees.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sql_helpers.h"

namespace {

namespace fs = std::filesystem;
using testsupport::run_sql;

using testsupport::snapshot;

common::LocalDateTime at(int hour, int minute, int second) { return {{2026, 12, 21}, hour, minute, second}; }

store::SafetyCopy named(const std::string& path) {
  store::SafetyCopy copy;
  copy.path = path;
  return copy;
}

std::vector<std::string> files_in(const char* folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// On the file and, the copy then being a file of the server's rows, on the server.
class SafetyCopy : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(SafetyCopy);

TEST_P(SafetyCopy, RestoringBringsBackEveryTableAsItWasWhenCopied) {
  make_schema();
  run_sql(
      "INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('S-1', 1500, NULL, "
      "'2026-12-01', 'Paid')");
  const auto before = snapshot();

  const store::SafetyCopy copy = store::make_safety_copy(at(3, 15, 9));
  EXPECT_EQ(copy.path, "backups/brellin-before-import-20261221_031509.db");
  EXPECT_EQ(copy.stamp, "20261221_031509");
  if (on_server())
    EXPECT_TRUE(store::rows_differing(copy).empty());
  else
    EXPECT_EQ(snapshot(copy.path), before);
  EXPECT_EQ(files_in("backups"),
            (std::vector<std::string>{"brellin-before-import-20261221_031509.db", "safety-copies.list"}));
  ASSERT_TRUE(store::undo_target().has_value());
  EXPECT_EQ(store::undo_target()->copy.path, copy.path);

  // What an import might do: add, replace and remove rows; on the file even add a table (the server's
  // restore puts back the tables of the copy and leaves others be).
  run_sql(
      "INSERT INTO courses (course_name) VALUES ('Pottery');"
      "UPDATE fees SET amount = 9 WHERE reg_no = 'S-1';"
      "DELETE FROM users WHERE username = 'teacher';");
  if (!on_server()) run_sql("CREATE TABLE extra (x);");
  ASSERT_NE(snapshot(), before);

  store::restore_safety_copy(copy);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(store::undo_target().has_value());  // that import is undone
}

TEST_P(SafetyCopy, KeepsTheTenNewestAndNamesCopiesOfTheSameSecondApart) {
  make_schema();
  EXPECT_FALSE(store::undo_target().has_value());
  fs::create_directory("backups");
  std::ofstream("backups/notes.txt") << "mine";  // not a copy: never touched

  for (int minute = 0; minute < 11; ++minute) store::make_safety_copy(at(4, minute, 0));
  const auto same_second = store::make_safety_copy(at(4, 10, 0));
  const auto third = store::make_safety_copy(at(4, 10, 0));
  EXPECT_EQ(same_second.path, "backups/brellin-before-import-20261221_041000-2.db");
  EXPECT_EQ(third.path, "backups/brellin-before-import-20261221_041000-3.db");
  EXPECT_EQ(store::undo_target()->copy.path, third.path);

  std::vector<std::string> expected;
  for (int minute = 3; minute <= 10; ++minute)
    expected.push_back("brellin-before-import-20261221_04" + std::string(minute < 10 ? "0" : "") +
                       std::to_string(minute) + "00.db");
  expected.insert(expected.end() - 1, {"brellin-before-import-20261221_041000-2.db",
                                       "brellin-before-import-20261221_041000-3.db"});
  expected.push_back("notes.txt");
  expected.push_back("safety-copies.list");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_in("backups"), expected);
}

TEST_P(SafetyCopy, AFileNamedBackupsInTheWayIsReportedAndNothingIsWritten) {
  make_schema();
  std::ofstream("backups") << "not a folder";
  try {
    store::make_safety_copy(at(5, 0, 0));
    FAIL() << "no failure";
  } catch (const store::Error& e) {
    EXPECT_EQ(std::string(e.what()), "backups exists and is not a folder");
  }
  EXPECT_TRUE(fs::is_regular_file("backups"));
  EXPECT_FALSE(store::undo_target().has_value());
}

TEST_P(SafetyCopy, ARestoreThatFailsLeavesTheDatabaseAsItWas) {
  make_schema();
  const auto before = snapshot();
  const store::SafetyCopy copy = store::make_safety_copy(at(5, 0, 0));
  std::ofstream(copy.path, std::ios::trunc) << std::string(8192, 'x');  // not the copy any more

  EXPECT_THROW(store::restore_safety_copy(copy), store::Error);
  EXPECT_THROW(store::restore_safety_copy(named("backups/missing.db")), store::Error);
  EXPECT_EQ(snapshot(), before);
}

// Only a copy this program made and recorded is ever the undo target: a planted file with a later
// stamp is neither restored nor able to push the real copies out.
TEST_P(SafetyCopy, APlantedFutureCopyIsNeverTheUndoTarget) {
  make_schema();
  const auto before = snapshot();
  const store::SafetyCopy real = store::make_safety_copy(at(6, 0, 0));
  run_sql("INSERT INTO courses (course_name) VALUES ('Pottery')");
  for (int i = 0; i < 12; ++i) {
    const std::string planted = "backups/brellin-before-import-9999123" + std::to_string(i % 10) + "_235959" +
                                (i >= 10 ? "-2" : "") + ".db";
    fs::copy_file(on_server() ? real.path : store::kDatabaseFile, planted);
  }
  run_sql("DELETE FROM users");
  store::make_safety_copy(at(6, 1, 0), store::CopyKind::before_undo);
  EXPECT_FALSE(store::undo_target().has_value());  // the newest recorded copy is not an import's

  const store::SafetyCopy second = store::make_safety_copy(at(6, 2, 0));
  const auto target = store::undo_target();
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->copy.path, second.path);
  EXPECT_TRUE(fs::exists(real.path));
  store::restore_safety_copy(real);  // an older recorded copy still restores
  EXPECT_EQ(snapshot(), before);
  // A planted file is refused even when named directly.
  EXPECT_THROW(store::restore_safety_copy(named("backups/brellin-before-import-99991230_235959.db")),
               store::Error);
  EXPECT_EQ(snapshot(), before);
}

// A copy killed halfway leaves its partial file and journal; the next copy removes them.
TEST_P(SafetyCopy, TheNextCopyRemovesWhatAKilledCopyLeft) {
  make_schema();
  fs::create_directory("backups");
  for (const char* stale : {"backups/brellin-before-import-20261221_070000.db.part",
                            "backups/brellin-before-import-20261221_070000.db.part-journal",
                            "backups/brellin-before-undo-20261221_070100.db.part"})
    std::ofstream(stale) << "half";
  std::ofstream("backups/notes.part.txt") << "mine";
  store::make_safety_copy(at(7, 5, 0));
  EXPECT_EQ(files_in("backups"), (std::vector<std::string>{"brellin-before-import-20261221_070500.db",
                                                           "notes.part.txt", "safety-copies.list"}));
}

// After an import, later work is told apart, and what the undo would set aside is counted by table.
TEST_P(SafetyCopy, WorkAfterTheImportIsToldApartAndCounted) {
  make_schema();
  testsupport::add_student("S1", "Ram");
  const auto before = snapshot();
  const store::SafetyCopy copy = store::make_safety_copy(at(9, 0, 0));
  std::ofstream("script.sql") << "INSERT INTO courses VALUES ('Pottery');\nDELETE FROM students;\n";
  ASSERT_TRUE(store::import_sql_file("script.sql").ok);
  store::note_import_ended(copy);
  ASSERT_TRUE(store::undo_target().has_value());
  EXPECT_FALSE(store::undo_target()->changed_since_import);

  ASSERT_TRUE(store::add_fee("S1", 1500, "Monthly fee", "2026-12-01", "Paid").ok);
  ASSERT_TRUE(store::undo_target().has_value());
  EXPECT_TRUE(store::undo_target()->changed_since_import);
  EXPECT_EQ(store::rows_differing(copy), (std::vector<std::pair<std::string, std::int64_t>>{
                                             {"students", 1}, {"fees", 1}, {"courses", 1}}));

  store::restore_safety_copy(copy);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(store::undo_target().has_value());
}

TEST(SafetyCopyStamp, ReadsAsDateAndTime) {
  EXPECT_EQ(store::stamp_as_time("20261221_031509"), "2026-12-21 03:15:09");
  EXPECT_EQ(store::stamp_as_time("soon"), "soon");
}

}  // namespace
