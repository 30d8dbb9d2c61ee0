/*
 * Drives the Attendance screen through its widgets on top of a real SQLite store. Tests seed
 * students and marks, open the screen, click or type, then compare labels, matrix cells, recorded
 * message boxes and stored rows. Part of the screen fills only after its first paint, so time has
 * to be passed before such content is read. A successful marking replaces the whole screen after a
 * delay, so `screen` has to be taken again from after_rebuild() before the next step. Tests that
 * must act between signing in and building, or look before the late filling, do not use
 * open_screen().
 */
#include <SQLiteCpp/Database.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTabWidget>
#include <atomic>
#include <chrono>
#include <thread>

#include "store/attendance.h"
#include "store/connection.h"
#include "tests/ui/attendance/attendance_fixture.h"
#include "ui/main_window/nav_item.h"

namespace attendance_test {
namespace {

using ScreenTest = AttendanceFixture;

// A report that cannot be opened comes back as a marker text instead of ending the test, so the
// contains() checks that follow fail and print the marker as the reason. The path is relative to
// the working directory.
QString read_err_txt() {
  QFile file(QStringLiteral("err.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QStringLiteral("<no err.txt>");
  return QString::fromUtf8(file.readAll());
}

// The registration number and the name take columns 0 and 1, so day d stands in column d + 1: the
// 1st in column 2, the 31st in column 32.
int today_column() { return common::today_local().day + 1; }

TEST_F(ScreenTest, BuildShowsTodaysCountsInHeaderAndCardsAndOpensOnTheMatrix) {
  register_all({{"S-1", "Asha"}, {"S-2", "Bikash"}, {"S-3", "Chandra"}, {"S-4", "Dipa"}});
  mark("S-1", today(), "P");
  mark("S-2", today(), "P");
  mark("S-3", today(), "A");
  mark("S-4", today(), "L");
  mark("ghost", today(), "L");  // a mark without a student still counts for the day
  // An absence on another day must not leak into today's figures: the absent count below stays 1,
  // not 2.
  mark("S-1", "2000-01-01", "A");
  open_screen();

  EXPECT_EQ(label_text("attendance_title"), "ATTENDANCE MANAGEMENT");
  EXPECT_EQ(label_text("today_label"),
            QString::fromStdString("Today: " + common::long_date(common::today_local())));
  EXPECT_EQ(label_text("present_chip"), "🟢 Present: 2");
  EXPECT_EQ(label_text("absent_chip"), "🔴 Absent: 1");
  EXPECT_EQ(label_text("late_chip"), "🟡 Late: 2");

  auto* notebook = find<QTabWidget>("att_notebook");
  ASSERT_NE(notebook, nullptr);
  QStringList tabs;
  for (int i = 0; i < notebook->count(); ++i) tabs << notebook->tabText(i);
  EXPECT_EQ(tabs, QStringList({"📊 Matrix", "✅ Today's Presence", "📁 Date Range", "📄 Individual Report",
                               "📑 Monthly Summary", "📈 Visual Analytics"}));
  EXPECT_EQ(notebook->currentIndex(), 0);

  // The cards read students, present, absent, late. The marks add up to 5 with only 4 students,
  // because the mark of "ghost" raises the late count but not the number of students.
  EXPECT_EQ(card_values(find("matrix_view")), QStringList({"4", "2", "1", "2"}));
  // The headings run to 31 in any month; a shorter month leaves its last cells empty instead of
  // dropping columns.
  QStringList headings{"RegNo", "Student Name"};
  for (int day = 1; day <= 31; ++day) headings << QString::number(day);
  EXPECT_EQ(matrix()->row_model()->headings(), headings);
  EXPECT_EQ(entry("month_entry")->text(), QString::fromStdString(common::month_key(common::today_local())));
  EXPECT_EQ(column_of(matrix(), 0), QStringList({"S-1", "S-2", "S-3", "S-4"}));
  EXPECT_EQ(matrix()->cell(3, today_column()), "L");
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, HeaderCountsFallBackToZeroWithoutAMessageWhenTodaysMarksCannotBeRead) {
  register_all({{"S-1", "Asha"}});
  mark("S-1", today(), "P");
  // Signing in comes before the table is renamed, so the window is already up and it is the
  // Attendance screen that meets the missing table.
  sign_in();
  run_sql("ALTER TABLE student_attendance RENAME TO attendance_elsewhere");
  app->show_attendance_matrix();
  pass_time(kAfterFirstPaintMs);
  screen = app->shown_screen<AttendanceScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(label_text("present_chip"), "🟢 Present: 0");
  EXPECT_EQ(label_text("absent_chip"), "🔴 Absent: 0");
  EXPECT_EQ(label_text("late_chip"), "🟡 Late: 0");
  // The tabs that read marks say so in boxes of their own; none of them is about the header.
  EXPECT_EQ(find<QTabWidget>("att_notebook")->count(), 6);
  // How many tabs complain is left open; only the title is fixed, so a tab that starts or stops
  // reading marks at build does not break this test.
  for (const auto& box : boxes->shown) EXPECT_EQ(box.title, "Error") << box.text.toStdString();
}

TEST_F(ScreenTest, LoadMatrixShowsTheMonthsDaysForTheTypedText) {
  register_all({{"S-1", "Asha"}});
  mark("S-1", "2024-02-10", "P");
  mark("S-1", "2024-02-29", "A");
  mark("S-1", "2023-02-28", "L");
  mark("S-1", "2024-04-30", "L");
  mark("S-1", "2024-04-01", "A");
  open_screen();
  // Taken while there is one student. The second one registered below would turn the first card to
  // 2 if loading a month read the counts again.
  const QStringList cards_at_build = card_values(find("matrix_view"));
  // Loading another month changes the matrix only, not the counts read at build.
  register_all({{"S-2", "Bikash"}});

  struct Case {
    QString typed;
    int days;  // cells with a mark or "-"; the rest are empty
    std::vector<std::pair<int, QString>> marked;
  };
  // The typed text has two uses that can disagree: it sets the number of days and it selects the
  // stored marks. "2024-2" is understood as a month of 29 days yet finds no marks, while text that
  // is no month falls back to 31 days. Blanks around the month do no harm to either.
  const Case cases[] = {
      {"2024-04", 30, {{1, "A"}, {30, "L"}}},
      {"  2024-04 ", 30, {{1, "A"}, {30, "L"}}},
      {"2024-02", 29, {{10, "P"}, {29, "A"}}},
      {"2023-02", 28, {{28, "L"}}},
      {"2024-2", 29, {}},  // the store is asked for the text as typed: no stored date matches
      {"2024-13", 31, {}},
      {"March", 31, {}},
      {"", 31, {}},
      {"2024-04-01", 31, {}},
  };
  for (const Case& c : cases) {
    retype(entry("month_entry"), c.typed);
    click(button("load_btn"));
    ASSERT_EQ(matrix()->row_count(), 2) << c.typed.toStdString();
    for (int row = 0; row < 2; ++row) {
      QStringList expected{row == 0 ? "S-1" : "S-2", row == 0 ? "Asha" : "Bikash"};
      // Days the month has get "-" until a mark replaces it, and days past its end get an empty
      // text. For "2023-02" the cells of days 29 to 31 are therefore empty.
      for (int day = 1; day <= 31; ++day) expected << (day > c.days ? QString() : QStringLiteral("-"));
      if (row == 0)
        for (const auto& [day, status] : c.marked) expected[day + 1] = status;
      EXPECT_EQ(matrix()->row_cells(row), expected) << "'" << c.typed.toStdString() << "' row " << row;
    }
    // The entry keeps the text exactly as typed, blanks included, even where the lookup ignored
    // them.
    EXPECT_EQ(entry("month_entry")->text(), c.typed);
  }
  EXPECT_EQ(card_values(find("matrix_view")), cards_at_build);
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, AMonthWhoseMarksCannotBeReadIsReportedAndTheTabStaysUsable) {
  register_all({{"S-1", "Asha"}});
  const std::string month = common::month_key(common::today_local());
  mark("S-1", month + "-xx", "P");  // only an import or outside editing can store such a date
  mark("S-1", "2024-04-30", "L");
  sign_in();
  // Cleared between signing in and building, so the count of exactly one box below speaks for the
  // build alone.
  boxes->shown.clear();
  app->show_attendance_matrix();  // the boxes of the build are kept
  pass_time(kAfterFirstPaintMs);
  screen = app->shown_screen<AttendanceScreen>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].title, "Error");
  EXPECT_TRUE(boxes->shown[0].text.contains(QString::fromStdString(month + "-xx")))
      << boxes->shown[0].text.toStdString();
  // One unreadable date withholds the whole month: not even the student's row appears. The cards
  // still count the student, and no mark, since the bad date is not today's.
  EXPECT_EQ(matrix()->row_count(), 0);
  EXPECT_EQ(card_values(find("matrix_view")), QStringList({"1", "0", "0", "0"}));

  retype(entry("month_entry"), "2024-04");
  click(button("load_btn"));
  ASSERT_EQ(matrix()->row_count(), 1);
  // Column 31 is day 30, the last day of April, so the failure before did not stop a good month
  // from loading.
  EXPECT_EQ(matrix()->cell(0, 31), "L");
}

TEST_F(ScreenTest, ThreeRowsSelectedWithClicksGetAbsentTodayAndTheRebuildShowsThem) {
  register_all({{"S-1", "Asha"}, {"S-2", "Bikash"}, {"S-3", "Chandra"}, {"S-4", "Dipa"}, {"S-5", "Ekta"}});
  mark("S-5", today(), "A");
  open_screen();
  // Looking at last month does not change the day that is marked.
  retype(entry("month_entry"), QString::fromStdString(common::month_key(last_month())));
  click(button("load_btn"));

  click_name(0);
  // Shift extends from the row clicked last without it, row 0, so the order of these clicks
  // decides the selection.
  click_name(2, Qt::ShiftModifier);    // rows 0 to 2
  click_name(1, Qt::ControlModifier);  // ... without row 1
  click_name(3, Qt::ControlModifier);  // ... with row 3
  ASSERT_EQ(selected_reg_nos(), QStringList({"S-1", "S-3", "S-4"}));
  // Kept to tell the two screens apart: the same one must still be shown right after the click,
  // and another one after the delay.
  AttendanceScreen* before = screen;
  click(button("absent_btn"));

  // Stored at once; the screen that ran the action is not rebuilt from inside it.
  EXPECT_EQ(app->current_frame, before);
  // Three new marks and the one S-5 already had.
  EXPECT_EQ(count_rows("student_attendance"), 4);
  for (const char* reg_no : {"S-1", "S-3", "S-4"}) {
    const auto marks =
        store::get_individual_attendance_report(reg_no, common::month_key(common::today_local()));
    ASSERT_EQ(marks.rows.size(), 1u) << reg_no;
    EXPECT_EQ(marks.rows[0], (store::DayMark{today(), "A"})) << reg_no;
  }
  EXPECT_EQ(count_rows("student_attendance", "S-2"), 0);

  screen = after_rebuild();
  ASSERT_NE(screen, nullptr);
  EXPECT_NE(screen, before);
  EXPECT_EQ(label_text("absent_chip"), "🔴 Absent: 4");
  EXPECT_EQ(card_values(find("matrix_view")), QStringList({"5", "0", "4", "0"}));
  // The rebuilt screen starts again at the current month, although last month was loaded when the
  // button was clicked.
  EXPECT_EQ(entry("month_entry")->text(), QString::fromStdString(common::month_key(common::today_local())));
  // S-2, taken out of the selection, keeps "-", and S-5 keeps the mark it had before.
  EXPECT_EQ(column_of(matrix(), today_column()), QStringList({"A", "-", "A", "A", "A"}));
  EXPECT_TRUE(matrix()->selected_rows().empty());
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, LateAfterPresentLeavesOneMarkAndMovesOneCount) {
  register_all({{"S-1", "Asha"}, {"S-2", "Bikash"}});
  mark("S-2", today(), "P");
  open_screen();
  click_name(0);
  click(button("present_btn"));
  screen = after_rebuild();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(label_text("present_chip"), "🟢 Present: 2");
  EXPECT_EQ(label_text("late_chip"), "🟡 Late: 0");

  // The rebuild dropped the selection, so the row has to be picked again on the new screen.
  click_name(0);
  click(button("late_btn"));
  screen = after_rebuild();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(label_text("present_chip"), "🟢 Present: 1");
  EXPECT_EQ(label_text("late_chip"), "🟡 Late: 1");
  EXPECT_EQ(card_values(find("matrix_view")), QStringList({"2", "1", "0", "1"}));
  // Today's mark was replaced, not joined by a second one; a leftover "P" row would give 2 here
  // and leave the present count at 2.
  EXPECT_EQ(count_rows("student_attendance", "S-1"), 1);
  EXPECT_EQ(matrix()->cell(0, today_column()), "L");
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, EveryStatusButtonWithoutASelectionAsksForOne) {
  const testsupport::ShownDialog missing{"warning", "Missing",
                                         "Please select at least one student from the matrix first.", ""};
  // The first round has an empty matrix, the second a row that is there but not selected; both
  // must give the same warning.
  for (bool with_students : {false, true}) {
    if (with_students) register_all({{"S-1", "Asha"}});
    open_screen();
    EXPECT_EQ(matrix()->row_count(), with_students ? 1 : 0);
    EXPECT_EQ(card_values(find("matrix_view")).value(0), with_students ? "1" : "0");
    // The list is evaluated before the loop variable comes into scope, so button(...) here still
    // calls the fixture's method. Inside the body the name means the pointer.
    for (QPushButton* button : {button("present_btn"), button("absent_btn"), button("late_btn")}) {
      boxes->shown.clear();
      click(button);
      ASSERT_EQ(boxes->shown.size(), 1u) << button->text().toStdString();
      EXPECT_EQ(boxes->last(), missing);
    }
    // Nothing stored and nothing rebuilt.
    EXPECT_EQ(after_rebuild(), screen);
    EXPECT_EQ(count_rows("student_attendance"), 0);
  }
}

TEST_F(ScreenTest, AFailedMarkingKeepsTheMarksBeforeItAndDescribesOnlyTheLastFailureInErrTxt) {
  register_all({{"S-1", "Asha"}, {"S-2", "Bikash"}, {"S-3", "Chandra"}});
  // The trigger refuses only S-2, the middle one of the three selected, so the run has a mark
  // before the failure and one still to come after it.
  run_sql(
      "CREATE TRIGGER refuse BEFORE INSERT ON student_attendance WHEN NEW.reg_no = 'S-2' "
      "BEGIN SELECT RAISE(ABORT, 'first refusal of S-2'); END");
  open_screen();
  click_name(0);
  click_name(2, Qt::ShiftModifier);
  click(button("present_btn"));

  // The box names the file by its full path.
  const QString check = "Check '" + QFileInfo("err.txt").absoluteFilePath() + "' for details.";
  EXPECT_TRUE(QFileInfo("err.txt").absoluteFilePath().startsWith('/'));
  EXPECT_EQ(boxes->last(), (testsupport::ShownDialog{
                               "error", "Runtime Error",
                               "Error while marking attendance:\nfirst refusal of S-2\n\n" + check, ""}));
  QString report = read_err_txt();
  EXPECT_TRUE(report.contains("first refusal of S-2")) << report.toStdString();
  // The report has to say which action ran, with its status, and below that which student it
  // stopped at and what was stored by then.
  EXPECT_TRUE(report.contains("_mark_with_status(\"P\")")) << report.toStdString();
  EXPECT_TRUE(report.contains("marking \"S-2\", 2 of 3")) << report.toStdString();
  EXPECT_TRUE(report.contains("Marks stored before the failure: 1 (S-1)")) << report.toStdString();
  // The marks before the failure stay; the failed one and those after it are not written.
  EXPECT_EQ(count_rows("student_attendance", "S-1"), 1);
  EXPECT_EQ(count_rows("student_attendance", "S-2"), 0);
  EXPECT_EQ(count_rows("student_attendance", "S-3"), 0);
  EXPECT_EQ(after_rebuild(), screen);  // no rebuild after a failure

  // S-1 already has a mark for today, so marking it late goes through an UPDATE. The trigger on
  // INSERT would not fire for it, hence the new one.
  run_sql(
      "DROP TRIGGER refuse; CREATE TRIGGER refuse BEFORE UPDATE ON student_attendance "
      "BEGIN SELECT RAISE(ABORT, 'second refusal'); END");
  boxes->shown.clear();
  // No rebuild followed the failure, so the three rows may still be selected; a plain click
  // narrows the selection to S-1.
  click_name(0);
  click(button("late_btn"));
  EXPECT_EQ(boxes->last().text, "Error while marking attendance:\nsecond refusal\n\n" + check);
  report = read_err_txt();
  EXPECT_TRUE(report.contains("second refusal")) << report.toStdString();
  // The file is written afresh for each failure, not appended to.
  EXPECT_FALSE(report.contains("first refusal")) << report.toStdString();
  EXPECT_TRUE(report.contains("Marks stored before the failure: 0 (none)")) << report.toStdString();
  // The refused update left the "P" in place. Statuses without marks are still listed, with a
  // count of 0.
  EXPECT_EQ(store::get_attendance_stats(today()), (store::CountMap{{"P", 1}, {"A", 0}, {"L", 0}}));
}

TEST_F(ScreenTest, OpensFromAnywhereWithoutTouchingTheSidebar) {
  register_all({{"S-1", "Asha"}});
  for (const QString& role : {QStringLiteral("admin"), QStringLiteral("teacher")}) {
    // The window of the previous role goes before the next one signs in. The store stays, so in
    // the second round S-1 already has today's "P" and is marked present again.
    root.reset();
    sign_in(role);
    app->show_attendance_matrix();  // as the Dashboard's quick action does
    pass_time(kAfterFirstPaintMs);
    screen = app->shown_screen<AttendanceScreen>();
    ASSERT_NE(screen, nullptr) << role.toStdString();
    EXPECT_EQ(app->_active_btn, nullptr);
    EXPECT_EQ(matrix()->row_count(), 1);
    click_name(0);
    click(button("present_btn"));
    screen = after_rebuild();
    ASSERT_NE(screen, nullptr);
    // Checked again because the rebuild opens the screen anew, which must not light up a sidebar
    // button either.
    EXPECT_EQ(app->_active_btn, nullptr);
    EXPECT_EQ(matrix()->cell(0, today_column()), "P");
  }
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, ALargeInstituteShowsItsFirstRowsAtOnceAndEveryRowInOrderOnceFilled) {
  constexpr int kStudents = 1000;
  // The rows are written by one recursive statement instead of 1000 registrations. The numbers are
  // padded to four digits, so their order as text is also their order as numbers: R0999 comes
  // before R1000.
  run_sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kStudents) +
      ") INSERT INTO students (reg_no, admission_no, symbol_no, academic_year, student_name, gender, course, "
      "student_number, address) SELECT printf('R%04d', i), i, i, '2024', 'Name ' || i, 'M', 'BBA', '98', "
      "'Town' FROM n");
  // Each seventh student is absent: 7, 14 and so on to 994, which makes 142. Neither 999 nor 1000
  // divides by 7, so the two marks added next do not collide with these.
  run_sql("INSERT INTO student_attendance (reg_no, date, status) SELECT reg_no, '" + today() +
          "', 'A' FROM students WHERE rowid % 7 = 0");
  mark("R1000", today(), "L");
  mark("R0999", "2024-05-31", "P");
  QStringList everyone;
  for (int i = 1; i <= kStudents; ++i) everyone << QString::asprintf("R%04d", i);

  // Opened without open_screen(), which would let the late filling finish before it can be looked
  // at.
  screen = open<AttendanceScreen>();
  // Frame, header and cards are complete at the first paint; the matrix has its first rows.
  EXPECT_EQ(label_text("absent_chip"), "🔴 Absent: 142");
  EXPECT_EQ(card_values(find("matrix_view")), QStringList({"1000", "0", "142", "1"}));
  const int first = matrix()->row_count();
  // The first batch must be more than a token few rows, yet well short of the whole list.
  EXPECT_GT(first, 20);
  EXPECT_LT(first, kStudents) << "everything filled before the first paint";
  EXPECT_EQ(matrix()->row_cells(0).mid(0, 2), QStringList({"R0001", "Name 1"}));
  // The tabs behind the matrix come after the first paint too, with their tab titles there already.
  EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("today_tree")), nullptr);
  EXPECT_EQ(find<QTabWidget>("att_notebook")->count(), 6);

  pass_time(kAfterFirstPaintMs);
  EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("today_tree")), nullptr);
  EXPECT_EQ(column_of(matrix(), 0), everyone);
  EXPECT_EQ(matrix()->cell(999, today_column()), "L");
  EXPECT_EQ(column_of(matrix(), today_column()).count("A"), 142);

  // Another month asked for while the first still fills: only the new month's rows, once each.
  screen = open<AttendanceScreen>();
  // Typed and loaded before any time passes, so the first month's filling is still pending. If it
  // went on, its rows would show up in the column check below as extra or repeated numbers.
  retype(entry("month_entry"), "2024-05");
  click(button("load_btn"));
  pass_time(kAfterFirstPaintMs);
  EXPECT_EQ(column_of(matrix(), 0), everyone);
  // Row 998 is R0999, and column 32 is the 31st, the day of its mark.
  EXPECT_EQ(matrix()->cell(998, 32), "P");
  EXPECT_EQ(column_of(matrix(), today_column()).count("A"), 0);
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, MarkingUnderAnotherCopysLockShowsTheBusyPointerWhileItWaits) {
  register_all({{"S-1", "Asha"}});
  open_screen();
  click_name(0);
  // Another copy of the program holds the write lock until it sees the wait.
  SQLite::Database other(store::kDatabaseFile, SQLite::OPEN_READWRITE);
  // IMMEDIATE takes the write lock at once, not at the first write, so it is surely held before
  // the button is clicked.
  other.exec("BEGIN IMMEDIATE");
  // Written by the holder thread and read by this one; -1 stands for no busy pointer seen.
  std::atomic<int> pointer_while_waiting{-1};
  std::thread holder([&] {
    // At most 400 polls of 10 ms, about 4 seconds. If the pointer never appears the lock is still
    // released, and the test fails on the shape instead of hanging.
    for (int polls = 0; polls < 400 && !QGuiApplication::overrideCursor(); ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const QCursor* shown = QGuiApplication::overrideCursor();
    pointer_while_waiting = shown ? static_cast<int>(shown->shape()) : -1;
    // Released only after the shape is noted, so what was seen belongs to the wait itself.
    other.exec("COMMIT");
  });
  // The click does not return until the marking is over, which is why the lock has to be let go
  // from another thread.
  click(button("present_btn"));
  // Joined before the noted shape is read, and before `other`, which the thread uses, goes out of
  // scope.
  holder.join();
  EXPECT_EQ(pointer_while_waiting, static_cast<int>(Qt::WaitCursor));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer outlived the wait";
  EXPECT_EQ(count_rows("student_attendance", "S-1"), 1);
  EXPECT_TRUE(boxes->shown.empty());
}

}  // namespace
}  // namespace attendance_test
