// The program on a server, as a desk uses it: orvinta.ini in the working folder names the server,
// start-up prepares it, the user signs in and works through the screens, and every record lands in
// the server's database.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "store/attendance.h"
#include "store/engine/engine.h"
#include "store/fees.h"
#include "store/receipts.h"
#include "store/students.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/records.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/attendance/attendance_screen.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/main_window/attendance_app.h"
#include "ui/shell/login_screen.h"
#include "ui/students/students_screen.h"

namespace {

using testsupport::ShownDialog;

ShownDialog info(const QString& title, const QString& text) { return {"info", title, text, {}}; }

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

}  // namespace
