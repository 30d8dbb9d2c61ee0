// The program on a server, as a desk uses it: orvinta.ini in the working folder names the server,
// start-up prepares it, the user signs in and works through the screens, and every record lands in
// the server's database; Data Management's backups work on the server's rows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "store/attendance.h"
#include "store/engine/engine.h"
#include "store/fees.h"
#include "store/receipts.h"
#include "store/safety_copy.h"
#include "store/server_rows.h"
#include "store/students.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/records.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/admin/data_management_screen.h"
#include "ui/attendance/attendance_screen.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/main_window/attendance_app.h"
#include "ui/shell/login_screen.h"
#include "ui/students/students_screen.h"

namespace {

using testsupport::ShownDialog;

ShownDialog info(const QString& title, const QString& text) { return {"info", title, text, {}}; }
ShownDialog asked(const QString& title, const QString& text) { return {"ask_yes_no", title, text, {}, true}; }

using Rows = std::map<std::string, std::vector<std::string>>;

// The rows of every table, each table's rows sorted: a replaced row moves in the storage order.
Rows sorted(Rows rows) {
  rows.erase("sqlite_sequence");  // the file's counters, which the server keeps as sequences
  for (auto& [table, list] : rows) std::sort(list.begin(), list.end());
  return rows;
}

// The lines of backups/safety-copies.list.
std::vector<std::string> listed_copies() {
  std::ifstream in(store::kSafetyCopyList);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The list line's file name ("{sha256} {kind} {mark} {undone} {name} {store}").
std::string copy_name(const std::string& line) {
  std::istringstream fields(line);
  std::string field;
  for (int i = 0; i < 5; ++i) fields >> field;
  return field;
}

class ServerRun : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    store::engine::forget_choice();
    database_ = "orvinta_gui" + std::to_string(getpid());
    const std::string uri = testsupport::test_server_uri(database_);
    if (uri.empty()) GTEST_FAIL() << "The server run cannot start.";
    testsupport::open_test_server()->exec("CREATE DATABASE " + database_);
    std::ofstream("orvinta.ini") << "[database]\nserver = " << uri << "\n";
    ScreenFixture::SetUp();
  }

  void TearDown() override {
    ScreenFixture::TearDown();
    store::engine::forget_choice();
    if (database_.empty()) return;
    try {
      testsupport::open_test_server()->exec("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "The test database could not be dropped: " << e.what();
    }
  }

  // Start-up and the sign-in window, as the program runs them.
  void start_and_sign_in() {
    ASSERT_EQ(prepare_database(), Prepared::ready);
    root = std::make_unique<QMainWindow>();
    auto* login = new LoginScreen(root.get(), start_app);
    root->show();
    login->user_ent->clear();
    QTest::keyClicks(login->user_ent, "admin");
    QTest::keyClicks(login->pass_ent, testsupport::kAdminPassword);
    click(login->login_btn);
    testsupport::settle();
    app = qobject_cast<AttendanceApp*>(root->centralWidget());
  }

  std::string database_;
};

TEST_F(ServerRun, SignInRegisterMarkAndSaveAReceipt) {
  start_and_sign_in();
  ASSERT_NE(app, nullptr) << "not signed in: " << testing::PrintToString(boxes->shown);
  EXPECT_TRUE(boxes->shown.empty());

  // Registration.
  ASSERT_NE(open(ScreenId::students), nullptr);
  click_tab(find<QTabWidget>("notebook"), 1);
  QWidget* form = find("registration_form");
  ASSERT_NE(form, nullptr);
  QTest::keyClicks(form->findChild<QLineEdit*>("reg_no"), "R-1");
  QTest::keyClicks(form->findChild<QLineEdit*>("student_name"), "Sita Rai");
  click(form->findChild<QPushButton*>("save_btn"));
  ASSERT_EQ(boxes->shown, std::vector<ShownDialog>({info("Success", "Student registered successfully.")}));
  const std::optional<store::StudentRecord> registered = store::get_student("R-1");
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->student_name, "Sita Rai");

  // Today's mark from the matrix.
  boxes->shown.clear();
  ASSERT_NE(open(ScreenId::attendance), nullptr);
  pass_time(0);
  auto* names = find<QTreeView>("matrix_names");
  ASSERT_NE(names, nullptr);
  QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                    names->visualRect(names->model()->index(0, 1)).center());
  click(find<QPushButton>("present_btn"));
  pass_time(AttendanceScreen::kRebuildDelayMs);
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_EQ(store::get_today_attendance(),
            (std::vector<store::AttendanceMark>{{"R-1", testsupport::today(), "P"}}));

  // A receipt at Fee Collection.
  ASSERT_NE(open(ScreenId::fee_billing), nullptr);
  auto* search = find<QComboBox>("fee_search_var");
  ASSERT_NE(search, nullptr);
  QTest::keyClicks(search, "R-1");
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(find<QLineEdit>("receipt_entry")->text(), "7165");
  retype(find<QLineEdit>("received"), "500");
  click(find<QPushButton>("save_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({info("Success", "Receipt 7165 saved successfully!")}));
  EXPECT_EQ(store::get_student_total_paid("R-1"), 500.0);
  ASSERT_TRUE(store::get_receipt("7165"));
  EXPECT_EQ(store::get_receipt("7165")->saved_by, "admin");

  // Everything went to the server: the folder holds no database file of its own.
  EXPECT_EQ(store::engine::chosen_kind(), store::engine::Kind::server);
  EXPECT_FALSE(std::filesystem::exists("brellin.db"));
}

// A backup exported from the server through the screen, imported over changed rows, and that import
// undone after more work: after each step the server holds exactly the rows expected.
TEST_F(ServerRun, ExportImportAndUndoThroughDataManagement) {
  start_and_sign_in();
  ASSERT_NE(app, nullptr) << "not signed in: " << testing::PrintToString(boxes->shown);
  testsupport::add_student("R-1", "Sita Rai");
  testsupport::add_student("R-2", "Hari Thapa");
  ASSERT_TRUE(store::mark_student_attendance("R-1", "2026-12-01", "P").ok);
  ASSERT_TRUE(store::add_fee("R-2", 1500, "Fee Payment (Rcpt: 1)", "2026-12-01", "Paid").ok);
  const Rows exported = sorted(testsupport::snapshot());

  ASSERT_NE(open(ScreenId::data_management), nullptr);
  auto* screen = app->shown_screen<DataManagementScreen>();
  ASSERT_NE(screen, nullptr);
  const auto press = [&](const char* name) {
    boxes->shown.clear();
    click(find<QPushButton>(name));
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), 60000);
    testsupport::settle();
  };

  boxes->file_names = {"backup.sql"};
  press("export_btn");
  ASSERT_EQ(boxes->last(), info("Success", "Database exported to backup.sql"));

  // Work after the backup: a student removed with their fee entry, one renamed, a course added.
  ASSERT_TRUE(store::delete_student("R-2").ok);
  ASSERT_TRUE(store::update_student(testsupport::sample_student("R-1", "Sita Rai Renamed")).ok);
  ASSERT_TRUE(store::add_course("Pottery").ok);
  const Rows changed = sorted(testsupport::snapshot());
  ASSERT_NE(changed, exported);

  // The import puts back every row the backup holds and keeps the course it does not name.
  retype(find<QLineEdit>("import_path_var"), "backup.sql");
  boxes->answers = {true};
  press("import_btn");
  ASSERT_EQ(boxes->shown.size(), 2u) << testing::PrintToString(boxes->shown);
  EXPECT_EQ(boxes->shown[0].title, "Confirm Import");
  EXPECT_TRUE(boxes->shown[0].text.contains("students: 2 rows inserted or replaced\n"))
      << boxes->shown[0].text.toStdString();
  EXPECT_EQ(boxes->shown[1], info("Success", "SQL file imported successfully."));
  Rows imported = exported;
  imported["courses"] = changed.at("courses");
  EXPECT_EQ(sorted(testsupport::snapshot()), imported);

  // The safety copy taken before it holds the rows as they were, recorded as the server's.
  const std::vector<std::string> listed = listed_copies();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].ends_with(" " + store::store_identity())) << listed[0];
  const std::string before_import = copy_name(listed[0]);
  EXPECT_EQ(sorted(testsupport::snapshot("backups/" + before_import)), changed);
  EXPECT_TRUE(find<QPushButton>("undo_btn")->isEnabled());

  // More work, then the undo: the question names what it sets aside, and the server holds the rows
  // from before the import again, the rows it replaces kept in a copy of their own.
  ASSERT_TRUE(store::mark_student_attendance("R-1", "2026-12-02", "A").ok);
  const Rows before_undo = sorted(testsupport::snapshot());
  boxes->answers = {true};
  press("undo_btn");
  const std::string stamp = before_import.substr(std::string("brellin-before-import-").size(), 15);
  const QString time = QString::fromStdString(store::stamp_as_time(stamp));
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>{asked(
                "Confirm Undo", "Restore the database as it was before the import of " + time +
                                    "?\n\nWork saved after that import will be set aside: students 3 rows, "
                                    "student_attendance 1 row, fees 1 row.\nThe database as it is now is "
                                    "kept first as a safety copy of its own.")});
  EXPECT_EQ(sorted(testsupport::snapshot()), changed);
  EXPECT_FALSE(find<QPushButton>("undo_btn")->isEnabled());
  const std::vector<std::string> after = listed_copies();
  ASSERT_EQ(after.size(), 2u);
  const auto undo_copy = std::find_if(
      after.begin(), after.end(), [](const std::string& line) { return line.find(" undo ") != line.npos; });
  ASSERT_NE(undo_copy, after.end());
  EXPECT_EQ(sorted(testsupport::snapshot("backups/" + copy_name(*undo_copy))), before_undo) << *undo_copy;
}

}  // namespace
