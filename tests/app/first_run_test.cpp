/*
 * Drives the first-run window and prepare_database against a real brellin.db in the working
 * directory, from the typed passwords to accounts that sign in. ScriptedDialogs records the
 * message boxes, so a test can check both which box appeared and that none did. It is installed
 * before the step under test, and set_dialogs(nullptr) detaches it at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/first_run_dialog.h"
#include "app/startup.h"
#include "store/schema.h"
#include "store/users.h"
#include "tests/support/db.h"
#include "tests/support/killed_writer.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/sql_helpers.h"
#include "tests/support/write_protected.h"

namespace {

using testsupport::ScriptedDialogs;

// The texts typed into the four password fields. The tables below fill it by position, so the
// order of the members matters.
struct Entries {
  QString admin, admin_again, teacher, teacher_again;
};

TEST(FirstRun, RefusesEmptyAndMismatchedPasswords) {
  ScriptedDialogs& dialogs = ScriptedDialogs::install();
  // Each row breaks one rule: an empty password, a password of blanks only, two admin entries that
  // differ, and two teacher entries that differ only in case.
  const Entries refused[] = {
      {"", "", "t", "t"},
      {"a", "a", "   ", "   "},
      {"a", "b", "t", "t"},
      {"a", "a", "t", "T"},
  };
  for (const Entries& e : refused) {
    // A new dialog for each row, because keyClicks adds to the text a field already holds.
    FirstRunDialog dialog;
    QTest::keyClicks(dialog.admin_pass, e.admin);
    QTest::keyClicks(dialog.admin_again, e.admin_again);
    QTest::keyClicks(dialog.teacher_pass, e.teacher);
    QTest::keyClicks(dialog.teacher_again, e.teacher_again);
    // Cleared so that the count of one below belongs to this row's click alone.
    dialogs.shown.clear();
    QTest::mouseClick(dialog.findChild<QPushButton*>("create_btn"), Qt::LeftButton);
    EXPECT_FALSE(dialog.settings().has_value()) << e.admin.toStdString();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.last().kind, "warning");
    EXPECT_FALSE(dialogs.last().text.isEmpty());
  }
  // The refusals left the store as it was: it still asks for a first run.
  EXPECT_TRUE(store::needs_first_run());
  set_dialogs(nullptr);
}

TEST(FirstRun, AcceptedPasswordsSeedAccountsThatSignIn) {
  ScriptedDialogs::install();
  FirstRunDialog dialog;
  for (QLineEdit* e : {dialog.admin_pass, dialog.admin_again}) QTest::keyClicks(e, "Kathmandu 42");
  for (QLineEdit* e : {dialog.teacher_pass, dialog.teacher_again}) QTest::keyClicks(e, "chalk");
  EXPECT_EQ(dialog.admin_pass->echoMode(), QLineEdit::Password);
  QTest::mouseClick(dialog.findChild<QPushButton*>("create_btn"), Qt::LeftButton);
  ASSERT_TRUE(dialog.settings().has_value());
  // The settings taken from the dialog go to init_db, and the sign-ins below show that both
  // passwords arrived unchanged, including the space in the first.
  store::init_db(*dialog.settings());
  EXPECT_EQ(store::verify_login("admin", "Kathmandu 42").role, "admin");
  EXPECT_EQ(store::verify_login("teacher", "chalk").role, "teacher");

  // The database holds no password in the clear.
  std::ifstream file("brellin.db", std::ios::binary);
  // Read as raw bytes, so a password would be found wherever in the file it was stored, not just
  // in the users table.
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(bytes.find("Kathmandu 42"), std::string::npos);
  EXPECT_EQ(bytes.find("chalk"), std::string::npos);
  set_dialogs(nullptr);
}

TEST(FirstRun, AFailingDatabaseEndsStartUpWithTheReasonShown) {
  ScriptedDialogs& dialogs = ScriptedDialogs::install();
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // prepare_database opens the file.
  std::ofstream("brellin.db") << "plain text where the database should be, long enough for a header";
  EXPECT_EQ(prepare_database(), Prepared::failed);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.last().kind, "error");
  EXPECT_TRUE(dialogs.last().text.startsWith("The database could not be prepared:"));
  set_dialogs(nullptr);
}

// Where the database file cannot be created, the error box comes before any window: the first-run
// passwords are not asked for in vain.
TEST(FirstRun, ADatabaseThatCannotBeCreatedIsReportedBeforeAnyWindow) {
  namespace fs = std::filesystem;
  // `name` labels a failure; `folder` is the directory to create and also selects which obstacle
  // is set up in it.
  struct Place {
    const char* name;
    std::string folder;
  };
  const Place places[] = {{"a link into a missing folder", "linked"}, {"a read-only folder", "read-only"}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    const fs::path home = fs::current_path();
    fs::create_directory(place.folder);
    // The database is opened by a relative name, so changing the working directory decides where
    // start-up tries to create it.
    fs::current_path(place.folder);
    // The link itself exists but its target lies in a folder that does not, so creating the file
    // through it fails.
    if (place.folder == "linked") fs::create_symlink("missing/brellin.db", "brellin.db");
    // Optional because just one of the places needs protection, and because it has to end before
    // the loop body does.
    std::optional<testsupport::WriteProtected> protect;
    if (place.folder == "read-only") protect.emplace(testsupport::WriteProtected::folder, ".");

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    // Closes a window that start-up opens instead, so that the test fails rather than waits.
    bool window_shown = false;
    QTimer watch;
    // A modal window runs its own event loop, in which this timer still fires. Without it,
    // prepare_database would wait for input that never comes.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QWidget* window = QApplication::activeModalWidget()) {
        window_shown = true;
        window->close();
      }
    });
    watch.start(50);
    EXPECT_EQ(prepare_database(), Prepared::failed);
    watch.stop();
    EXPECT_FALSE(window_shown);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.last().kind, "error");
    // The box must carry SQLite's own reason, not merely say that something failed.
    EXPECT_TRUE(dialogs.last().text.contains("unable to open database file"))
        << dialogs.last().text.toStdString();
    set_dialogs(nullptr);

    // Lifted while the working directory is still the protected folder, since the protection was
    // given the relative path ".".
    protect.reset();
    fs::current_path(home);
  }
}

TEST(FirstRun, AnExistingAccountSkipsTheFirstRunWindow) {
  store::init_db({"a", "t"});
  ScriptedDialogs& dialogs = ScriptedDialogs::install();
  EXPECT_EQ(prepare_database(), Prepared::ready);
  EXPECT_TRUE(dialogs.shown.empty());
  set_dialogs(nullptr);
}

// After a writer was killed halfway, start-up rolls its journal back and starts without a word.
TEST(FirstRun, AJournalLeftByAKilledWriterIsRolledBackAtStartUp) {
  testsupport::init_test_db();
  testsupport::add_marks(20000);
  ASSERT_TRUE(testsupport::kill_writer_midway());
  ScriptedDialogs& dialogs = ScriptedDialogs::install();
  EXPECT_EQ(prepare_database(), Prepared::ready);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(testsupport::hot_journal());
  // The row count alone would miss rows that were changed in place, so the query below also looks
  // for a status other than 'P'.
  EXPECT_EQ(testsupport::count_rows("student_attendance"), 20000);
  SQLite::Database db = store::get_connection();
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM student_attendance WHERE status <> 'P'").getInt(), 0);
  set_dialogs(nullptr);
}

// A complete database that may not be written starts as any other: no window, no box.
TEST(FirstRun, AWriteProtectedCompleteDatabaseStarts) {
  testsupport::init_test_db();
  for (const auto kind : {testsupport::WriteProtected::file, testsupport::WriteProtected::folder}) {
    // Lives for one pass of the loop, so the file's protection has ended before the folder's
    // begins.
    const testsupport::WriteProtected protect(kind,
                                              kind == testsupport::WriteProtected::file ? "brellin.db" : ".");
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    EXPECT_EQ(prepare_database(), Prepared::ready) << kind;
    EXPECT_TRUE(dialogs.shown.empty());
    set_dialogs(nullptr);
  }
}

}  // namespace
