#include "ui/admin/data_management_screen.h"

#include <SQLiteCpp/Database.h>

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "store/connection.h"
#include "tests/support/fits.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"
#include "ui/admin/admin_widgets.h"
#include "ui/admin/background_work.h"
#include "ui/admin/mapped_text_view.h"
#include "ui/admin/work_progress_dialog.h"
#include "ui/shell/palette.h"

namespace {

namespace fs = std::filesystem;
using testsupport::count_rows;
using testsupport::run_sql;
using testsupport::ShownDialog;

constexpr const char* kStartText = "-- Select a .sql file to preview its contents here...\n";

ShownDialog box(const QString& kind, const QString& title, const QString& text) {
  return {kind, title, text, {}};
}

// A question whose default button is No.
ShownDialog asked(const QString& title, const QString& text) { return {"ask_yes_no", title, text, {}, true}; }

const QString kImportQuestion =
    "Import data from:\n%1\n\nThis will insert/replace data in the database. Continue?\n\n";

// The safety copies in backups/, by name.
std::vector<std::string> copies_made() {
  std::vector<std::string> names;
  if (!fs::exists("backups")) return names;
  for (const auto& entry : fs::directory_iterator("backups"))
    if (entry.path().extension() == ".db") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using testsupport::snapshot;

class DataManagementTest : public testsupport::ScreenFixture {
 protected:
  DataManagementScreen* open_screen() {
    screen = open<DataManagementScreen>();
    return screen;
  }

  // Lets the worker finish and its outcome be shown.
  void wait_for_work() {
    QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), 60000);
    testsupport::settle();
  }

  void press(QPushButton* button) {
    click(button);
    wait_for_work();
  }

  QLineEdit* path_entry() const { return find<QLineEdit>("import_path_var"); }
  MappedTextView* preview() const { return find<MappedTextView>("sql_preview"); }
  ElidingLabel* status_line() const { return find<ElidingLabel>("data_status"); }
  WorkProgressDialog* progress() const { return root->findChild<WorkProgressDialog*>("progress_dialog"); }
  QPushButton* button(const char* name) const { return find<QPushButton>(name); }
  QString status() const { return status_line()->text(); }
  QString status_colour() const {
    status_line()->ensurePolished();
    return status_line()->palette().color(QPalette::WindowText).name();
  }

  void import_file(const QString& path, bool confirm = true) {
    retype(path_entry(), path);
    boxes->answers = {confirm};
    press(button("import_btn"));
  }

  DataManagementScreen* screen = nullptr;
};

TEST_F(DataManagementTest, StartsEmptyWithTheStartingTextAndReady) {
  open_screen();
  app->show_data_management();
  testsupport::settle();
  screen = app->shown_screen<DataManagementScreen>();
  ASSERT_NE(screen, nullptr);

  EXPECT_EQ(screen->findChild<QLabel*>("data_header_title")->text(), "📂 DATA MANAGEMENT — Import & Export");
  EXPECT_EQ(path_entry()->objectName(), "import_path_var");
  EXPECT_TRUE(path_entry()->text().isEmpty());
  EXPECT_EQ(preview()->objectName(), "sql_preview");
  EXPECT_EQ(preview()->toPlainText(), kStartText);
  EXPECT_EQ(preview()->font().family(), "Courier");
  EXPECT_EQ(preview()->font().pointSize(), 10);
  preview()->ensurePolished();
  EXPECT_EQ(preview()->palette().color(QPalette::Text).name(), "#a6e3a1");
  EXPECT_EQ(preview()->palette().color(QPalette::Base).name(), "#1e1e2e");
  EXPECT_EQ(status_line()->objectName(), "data_status");
  EXPECT_EQ(status(), "Ready");
  EXPECT_EQ(status_colour(), "#7f8c8d");
  EXPECT_EQ(button("undo_btn")->text(), "↩ UNDO LAST IMPORT");
  EXPECT_FALSE(button("undo_btn")->isEnabled());  // no safety copy yet

  root.reset();
  sign_in(QStringLiteral("teacher"));
  app->show_data_management();
  EXPECT_EQ(app->shown_screen<DataManagementScreen>(), nullptr);
}

TEST_F(DataManagementTest, ImportAsksNothingUntilThePathNamesSomethingAndNoChangesNothing) {
  write_file("script.sql", "INSERT INTO courses (course_name) VALUES ('Pottery');");
  open_screen();
  const auto before = snapshot();
  struct Case {
    QString typed;
    std::vector<ShownDialog> shown;
  } cases[] = {
      {"", {box("warning", "Warning", "Please select a .sql file first.")}},
      {"    ", {box("warning", "Warning", "Please select a .sql file first.")}},
      {"nothing-here.sql", {box("error", "Error", "File not found.")}},
      {"  script.sql ",
       {asked("Confirm Import", kImportQuestion.arg("script.sql") +
                                    "courses: 1 row inserted or replaced\nExisting rows it replaces: 0\n"
                                    "Accounts it adds or changes: none")}},
  };
  for (const Case& c : cases) {
    boxes->shown.clear();
    import_file(c.typed, /*confirm=*/false);
    EXPECT_EQ(boxes->shown, c.shown) << "'" << c.typed.toStdString() << "'";
    EXPECT_EQ(status(), "Ready");
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(fs::exists("backups"));  // no copy for an import that does not run
}

TEST_F(DataManagementTest, AFailingImportKeepsWhatRanAndUndoRestoresEveryTable) {
  run_sql(
      "INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('S-1', 1500, NULL, "
      "'2026-12-01', 'Paid')");
  const auto before = snapshot();
  write_file("half.sql",
             "INSERT INTO courses (course_name) VALUES ('Pottery');\n"
             "DELETE FROM courses WHERE course_name = 'Arts';\n"
             "INSERT INTO students (reg_no) VALUES (NULL, 'too', 'many');\n"
             "INSERT INTO courses (course_name) VALUES ('Never');\n");
  open_screen();
  import_file("half.sql");

  ASSERT_EQ(boxes->shown.size(), 2u);
  const QString message = boxes->last().text;
  EXPECT_EQ(boxes->last().kind, "error");
  EXPECT_EQ(boxes->last().title, "Error");
  EXPECT_TRUE(message.startsWith("Import failed: ")) << message.toStdString();
  EXPECT_EQ(status(), "❌ " + message);
  EXPECT_EQ(status_colour(), "#e74c3c");
  EXPECT_EQ(preview()->toPlainText(), kStartText);  // the import leaves the preview alone
  // The statements before the failing one stay applied.
  EXPECT_EQ(count_rows("courses WHERE course_name = 'Pottery'"), 1);
  EXPECT_EQ(count_rows("courses WHERE course_name = 'Arts'"), 0);
  EXPECT_EQ(count_rows("courses WHERE course_name = 'Never'"), 0);

  // The copy taken before the import holds the database as it was.
  ASSERT_TRUE(button("undo_btn")->isEnabled());
  const std::vector<std::string> copies = copies_made();
  ASSERT_EQ(copies.size(), 1u);
  const std::string& name = copies[0];
  const QRegularExpression form(
      "^brellin-before-import-(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})\\.db$");
  const auto match = form.match(QString::fromStdString(name));
  ASSERT_TRUE(match.hasMatch()) << name;
  const QString time = QStringLiteral("%1-%2-%3 %4:%5:%6")
                           .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4),
                                match.captured(5), match.captured(6));

  boxes->shown.clear();
  boxes->answers = {false};
  press(button("undo_btn"));
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>{
                asked("Confirm Undo", "Restore the database as it was before the import of " + time + "?")});
  EXPECT_NE(snapshot(), before);

  boxes->shown.clear();
  boxes->answers = {true};
  press(button("undo_btn"));
  EXPECT_EQ(boxes->shown.size(), 1u);  // the question only
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(status(), "✅ Database restored to " + time + ".");
  EXPECT_EQ(status_colour(), "#27ae60");
  EXPECT_FALSE(button("undo_btn")->isEnabled());  // that import is undone
  EXPECT_EQ(copies_made().size(), 2u);            // and the database before the undo kept
}

TEST_F(DataManagementTest, ASuccessfulImportAndAFolderPathReportTheStoresMessages) {
  write_file("good.sql", "INSERT INTO courses (course_name) VALUES ('Pottery');");
  fs::create_directory("folder.sql");
  open_screen();

  import_file("good.sql");
  EXPECT_EQ(boxes->last(), box("info", "Success", "SQL file imported successfully."));
  EXPECT_EQ(status(), "✅ Import completed successfully.");
  EXPECT_EQ(status_colour(), "#27ae60");
  EXPECT_EQ(count_rows("courses WHERE course_name = 'Pottery'"), 1);

  // A folder passes the existence test and reaches the store, whose check cannot read it.
  boxes->shown.clear();
  import_file("folder.sql");
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->last().kind, "error");
  EXPECT_TRUE(boxes->last().text.startsWith("Import failed: ")) << boxes->last().text.toStdString();
  EXPECT_EQ(status(), "❌ " + boxes->last().text);
}

TEST_F(DataManagementTest, ABackupsFileInTheWayCancelsTheImportWithNothingChanged) {
  write_file("backups", "in the way");
  write_file("good.sql", "INSERT INTO courses (course_name) VALUES ('Pottery');");
  open_screen();
  const auto before = snapshot();
  import_file("good.sql");
  const QString message =
      "Import cancelled: the safety copy could not be made: backups exists and is not a folder";
  EXPECT_EQ(boxes->last(), box("error", "Error", message));
  EXPECT_EQ(status(), "❌ " + message);
  EXPECT_EQ(status_colour(), "#e74c3c");
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(button("undo_btn")->isEnabled());
}

TEST_F(DataManagementTest, BrowseShowsTheWholeTextWithExactLineCountAndReportsUnreadableFiles) {
  open_screen();
  // Cancelled: nothing changes.
  press(button("browse_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>{
                              box("open_file", "Select SQL File", "SQL Files (*.sql);;All Files (*)")});
  EXPECT_TRUE(path_entry()->text().isEmpty());
  EXPECT_EQ(status(), "Ready");

  struct Case {
    std::string bytes;
    QString text;
    int lines;
  } cases[] = {
      {"", "", 1},
      {"one", "one", 1},
      {"a\r\nb\rc\nd", "a\nb\nc\nd", 4},
      {"a\n\n", "a\n\n", 3},
      {std::string("a\0b\n", 4), QString::fromUtf8("a\0b\n", 4), 2},  // a NUL is text like any other
      {"-- Ünïcödé 🎓\r\n", "-- Ünïcödé 🎓\n", 2},
  };
  for (const Case& c : cases) {
    write_file("pick.sql", c.bytes);
    boxes->file_names = {"pick.sql"};
    press(button("browse_btn"));
    EXPECT_EQ(preview()->toPlainText(), c.text);
    EXPECT_EQ(status(), QStringLiteral("Loaded: pick.sql (%1 lines)").arg(c.lines));
    EXPECT_EQ(status_colour(), "#2980b9");
  }

  // A file that cannot be shown clears the preview: the path names it, so the text of the one
  // before must not stay. The view checks a large file's end after showing its start.
  fs::create_directory("folder.sql");
  struct Failed {
    std::string name, bytes;
    QString error;
  } failed[] = {
      {"broken.sql", "SELECT 1;\n\xff\xfe", "the file is not valid UTF-8 text (byte 0xFF at offset 10)"},
      {"late.sql", std::string(3 << 20, 'x') + "\n\xC0\x80",
       "the file is not valid UTF-8 text (byte 0xC0 at offset 3145729)"},
      {"folder.sql", "", "folder.sql is a folder"},
  };
  for (const Failed& c : failed) {
    boxes->file_names = {"pick.sql"};
    press(button("browse_btn"));
    ASSERT_EQ(preview()->toPlainText(), "-- Ünïcödé 🎓\n");
    if (!c.bytes.empty()) write_file(c.name, c.bytes);
    boxes->shown.clear();
    boxes->file_names = {QString::fromStdString(c.name)};
    press(button("browse_btn"));
    EXPECT_EQ(status(), "Error reading file: " + c.error + " — the preview is cleared.");
    EXPECT_EQ(status_colour(), "#e74c3c");
    EXPECT_EQ(preview()->toPlainText(), "") << c.name;
    EXPECT_EQ(path_entry()->text(), QString::fromStdString(c.name));
    EXPECT_EQ(boxes->shown.size(), 1u);  // the status line only, no box
  }

  // Cancelling either dialog later leaves path, preview and status line as they are.
  const QString status_before = status();
  for (const char* name : {"browse_btn", "export_btn"}) {
    press(button(name));
    EXPECT_EQ(path_entry()->text(), "folder.sql");
    EXPECT_EQ(preview()->toPlainText(), "");
    EXPECT_EQ(status(), status_before);
  }
}

TEST_F(DataManagementTest, ExportSuggestsATimedNameAndShowsTheBackupItWrote) {
  open_screen();
  press(button("export_btn"));  // cancelled
  ASSERT_EQ(boxes->shown.size(), 1u);
  const ShownDialog asked = boxes->shown[0];
  EXPECT_EQ(asked.kind, "save_file");
  EXPECT_EQ(asked.title, "Save SQL Export");
  EXPECT_EQ(asked.text, "SQL Files (*.sql)");
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd_");
  EXPECT_TRUE(
      QRegularExpression("^\\.sql\\|orvinta_backup_\\d{8}_\\d{6}\\.sql$").match(asked.extra).hasMatch())
      << asked.extra.toStdString();
  EXPECT_TRUE(asked.extra.contains("orvinta_backup_" + stamp)) << asked.extra.toStdString();
  EXPECT_EQ(status(), "Ready");
  EXPECT_EQ(preview()->toPlainText(), kStartText);

  boxes->shown.clear();
  boxes->file_names = {"out.sql"};
  press(button("export_btn"));
  EXPECT_EQ(boxes->last(), box("info", "Success", "Database exported to out.sql"));
  EXPECT_EQ(status(), "✅ Exported to: out.sql");
  EXPECT_EQ(status_colour(), "#27ae60");
  const QString backup = preview()->toPlainText();
  EXPECT_TRUE(backup.startsWith("-- Orvinta Database Export\n")) << backup.left(80).toStdString();
  EXPECT_EQ(backup, QString::fromStdString(read_file("out.sql")));

  // The backup ends without a line break: BROWSE counts exactly its lines.
  const std::string written = read_file("out.sql");
  ASSERT_NE(written.back(), '\n');
  const auto lines = std::count(written.begin(), written.end(), '\n') + 1;
  boxes->file_names = {"out.sql"};
  press(button("browse_btn"));
  EXPECT_EQ(status(), QStringLiteral("Loaded: out.sql (%1 lines)").arg(lines));

  boxes->shown.clear();
  boxes->file_names = {"no-such-folder/out.sql"};
  press(button("export_btn"));
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->last().kind, "error");
  EXPECT_TRUE(boxes->last().text.startsWith("Export failed: ")) << boxes->last().text.toStdString();
  EXPECT_EQ(status(), "❌ " + boxes->last().text);
  EXPECT_EQ(preview()->toPlainText(), backup);
}

TEST_F(DataManagementTest, ALongImportRunsBehindTheProgressDialogWhileTheWindowKeepsWorking) {
  std::string script;
  constexpr int kRows = 60000;
  for (int i = 0; i < kRows; ++i)
    script += "INSERT INTO student_attendance (reg_no, date, status) VALUES ('S-" + std::to_string(i) +
              "', '2026-12-01', 'P');\n";
  write_file("long.sql", script);
  open_screen();

  // A timer of the window's event loop, counting its ticks while the import runs.
  int ticks_while_busy = 0;
  bool dialog_seen_modal = false;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!screen->busy()) return;
    ++ticks_while_busy;
    const auto* dialog = progress();
    dialog_seen_modal = dialog_seen_modal || (dialog && dialog->isVisible() && dialog->isModal());
  });
  ticker.start(5);

  retype(path_entry(), "long.sql");
  boxes->answers = {true};
  click(button("import_btn"));
  ASSERT_TRUE(screen->busy());
  // Neither a second import nor an export starts meanwhile, and closing the window waits.
  boxes->answers = {true};
  screen->do_import_sql();
  screen->do_export_sql();
  EXPECT_TRUE(boxes->shown.empty());  // "Confirm Import" comes once the file is checked
  EXPECT_FALSE(root->close());
  EXPECT_TRUE(root->isVisible());

  wait_for_work();
  EXPECT_GT(ticks_while_busy, 0);
  EXPECT_TRUE(dialog_seen_modal);
  const WorkProgressDialog* dialog = progress();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->value(), dialog->maximum());
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0].title, "Confirm Import");
  EXPECT_EQ(boxes->last(), box("info", "Success", "SQL file imported successfully."));
  EXPECT_EQ(count_rows("student_attendance"), kRows);  // never half run
  EXPECT_FALSE(root->isVisible());                     // the close asked for happened afterwards
}

// A file holding anything a backup may not is refused before the question, with nothing changed and
// no safety copy taken.
TEST_F(DataManagementTest, ARefusedFileIsReportedBeforeAnyQuestionOrCopy) {
  write_file("crafted.sql",
             "INSERT INTO courses (course_name) VALUES ('Pottery');\n"
             "-- the payload\n"
             "ATTACH 'backups/brellin-before-import-99991231_235959.db' AS planted;\n");
  open_screen();
  const auto before = snapshot();
  import_file("crafted.sql");
  const QString message =
      "Import failed: not allowed in a backup: ATTACH 'backups/brellin-before-import-99991231_235959.db' AS";
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>{box("error", "Error", message)});
  EXPECT_EQ(status(), "❌ " + message);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(fs::exists("backups"));
}

// The question says what the file will do: rows per table, rows it replaces, accounts by name (a line
// break in a name shown as its code, so that it cannot make lines of its own).
TEST_F(DataManagementTest, TheQuestionNamesRowsAndAccountsBelowItsText) {
  write_file("accounts.sql",
             "INSERT OR REPLACE INTO users (username, password, role) VALUES ('admin', 'x', 'admin');\n"
             "INSERT INTO users VALUES ('maria', 'y', 'teacher'), ('ravi\n', 'z', 'teacher');\n"
             "INSERT OR REPLACE INTO courses VALUES ('Arts'), ('Pottery');\n"
             "UPDATE courses SET course_name = 'Music' WHERE course_name = 'Commerce';\n");
  open_screen();
  const auto before = snapshot();
  import_file("accounts.sql", /*confirm=*/false);
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>{
                asked("Confirm Import", kImportQuestion.arg("accounts.sql") +
                                            "courses: 2 rows inserted or replaced\n"
                                            "users: 3 rows inserted or replaced\n"
                                            "Existing rows it replaces: 2\n"
                                            "Accounts it adds: \"maria\", \"ravi\\u000A\"\n"
                                            "Accounts it changes: \"admin\"\n"
                                            "courses: 1 more statements that change or delete rows")});
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(fs::exists("backups"));
}

// After an import and later work, the undo names what it would set aside, defaults to No, and keeps
// the database as it was before the undo in a copy of its own.
TEST_F(DataManagementTest, UndoAfterLaterWorkNamesItAndKeepsACopyOfIt) {
  const auto before_import = snapshot();
  write_file("good.sql", "INSERT INTO courses (course_name) VALUES ('Pottery');");
  open_screen();
  import_file("good.sql");
  ASSERT_TRUE(button("undo_btn")->isEnabled());
  for (int i = 0; i < 3; ++i)
    run_sql(
        "INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('S-1', 100, NULL, "
        "'2026-12-02', 'Paid')");
  run_sql(
      "INSERT INTO student_attendance (reg_no, date, status) VALUES ('S-1', '2026-12-02', 'P'), "
      "('S-2', '2026-12-02', 'A')");
  const auto later_work = snapshot();

  boxes->shown.clear();
  boxes->answers = {true};
  press(button("undo_btn"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  const ShownDialog question = boxes->shown[0];
  EXPECT_EQ(question.title, "Confirm Undo");
  EXPECT_TRUE(question.no_by_default);
  EXPECT_TRUE(question.text.endsWith(
      "?\n\nWork saved after that import will be set aside: student_attendance 2 rows, fees 3 rows, "
      "courses 1 row.\nThe database as it is now is kept first as a safety copy of its own."))
      << question.text.toStdString();
  EXPECT_EQ(snapshot(), before_import);
  EXPECT_FALSE(button("undo_btn")->isEnabled());

  const std::vector<std::string> copies = copies_made();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[1].rfind("brellin-before-undo-", 0), 0u) << copies[1];
  EXPECT_EQ(snapshot("backups/" + copies[1]), later_work);
}

// At the smallest window the path box stays clear of BROWSE and a long status line is elided with
// the whole text as its tooltip, so nothing widens the screen.
TEST_F(DataManagementTest, FitsTheSmallestWindowWithALongPath) {
  open_screen();
  root->resize(1100, 680);
  testsupport::settle();
  const std::string name = std::string(200, 'n') + ".sql";
  write_file(name, "SELECT 1;");
  boxes->file_names = {QString::fromStdString(name)};
  press(button("browse_btn"));
  EXPECT_EQ(status(), QStringLiteral("Loaded: %1 (1 lines)").arg(QString::fromStdString(name)));
  EXPECT_TRUE(status_line()->is_elided());
  EXPECT_EQ(root->size(), QSize(1100, 680));
  testsupport::expect_texts_fit(screen);
}

// Enabled and disabled, the undo button is told apart at a glance: greyed in the disabled colours,
// otherwise in a colour of its own.
TEST_F(DataManagementTest, TheUndoButtonLooksDisabledUntilThereIsAnImportToUndo) {
  write_file("good.sql", "INSERT INTO courses (course_name) VALUES ('Pottery');");
  open_screen();
  QPushButton* undo = button("undo_btn");
  const auto background = [undo] { return undo->grab().toImage().pixelColor(2, 2); };
  ASSERT_FALSE(undo->isEnabled());
  const QColor off = background();
  EXPECT_EQ(off.name(), palette::disabled_background);
  import_file("good.sql");
  ASSERT_TRUE(undo->isEnabled());
  const QColor on = background();
  const int apart =
      std::abs(on.red() - off.red()) + std::abs(on.green() - off.green()) + std::abs(on.blue() - off.blue());
  EXPECT_GT(apart, 150) << on.name().toStdString() << " against " << off.name().toStdString();
}

// An import that waits for another copy of the program to finish writing shows the busy pointer
// for as long as its dialog is up, and gives the pointer back afterwards.
TEST_F(DataManagementTest, WaitingForAnotherCopysLockShowsTheBusyPointer) {
  write_file("good.sql", "INSERT INTO courses (course_name) VALUES ('Pottery');");
  open_screen();
  SQLite::Database other("brellin.db", SQLite::OPEN_READWRITE);
  // Its commit waits for the checking pass's reads to end, as another copy of the program would.
  other.setBusyTimeout(5000);
  other.exec("BEGIN IMMEDIATE");
  other.exec("INSERT INTO courses (course_name) VALUES ('Held')");
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

  retype(path_entry(), "good.sql");
  boxes->answers = {true};
  click(button("import_btn"));
  // The check reads; the import itself waits for the other copy's write to end.
  QTRY_VERIFY_WITH_TIMEOUT(
      progress() && progress()->isVisible() && progress()->labelText().startsWith("Importing"), 60000);
  ASSERT_TRUE(screen->busy());
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

  other.exec("COMMIT");
  wait_for_work();
  EXPECT_FALSE(progress()->isVisible());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(count_rows("courses WHERE course_name = 'Held'"), 1);
}

}  // namespace
