/*
 * Exercises the Students screen around its list: the first fill, searching, the buttons a role
 * gets, deleting, and the paged fill of a long list. Records normally go into the store before
 * open_screen(), because the list shows what was there when it was last filled. Actions go through
 * clicks and keys, after which the list, the messages in `boxes` and the store are compared.
 * Replies to yes/no questions are queued in `boxes->answers` before the click that asks, and
 * pass_time() moves the delayed filling on.
 */
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>

#include "store/attendance.h"
#include "store/fees.h"
#include "tests/ui/students/students_fixture.h"
#include "ui/shell/delay.h"
#include "ui/shell/theme.h"

namespace students_test {
namespace {

using ScreenTest = StudentsFixture;

TEST_F(ScreenTest, BuildListsEveryStudentInStorageOrderUnderSixHeadings) {
  // This order is ascending neither by number nor by name, so a list sorted either way would fail
  // the comparison below.
  register_all({student("S-2", "Ram Thapa"), student("S-1", "Sita Rai"), student("RAM-7", "Hari KC")});
  open_screen();

  EXPECT_EQ(screen->findChild<QLabel*>("students_title")->text(), "Student Management");
  ASSERT_EQ(notebook()->count(), 2);
  // Qt takes a single ampersand in a tab's text as the mark of a shortcut key, so a visible one
  // has to be doubled.
  EXPECT_EQ(notebook()->tabText(0), "Search && List");  // shown as "Search & List"
  EXPECT_EQ(notebook()->tabText(1), "Quick Registration");
  EXPECT_EQ(notebook()->currentIndex(), 0);
  EXPECT_EQ(tree()->row_model()->headings(),
            QStringList({"Reg No", "Admission", "Name", "Gender", "Course", "Contact"}));
  EXPECT_EQ(listed_reg_nos(), QStringList({"S-2", "S-1", "RAM-7"}));
  EXPECT_EQ(tree()->row_cells(1), QStringList({"S-1", "ADM-S-1", "Sita Rai", "Female", "Arts", "98000S-1"}));
  EXPECT_TRUE(search_entry()->text().isEmpty());
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, SearchTrimsTheTextAndShowsNoMessage) {
  register_all({student("S-2", "Ram Thapa"), student("S-1", "Sita Rai"), student("RAM-7", "Hari KC")});
  open_screen();

  struct Case {
    QString typed;
    bool by_button;  // else Return in the entry
    QStringList expected;
  };
  // "ram" finds S-2 through the name Ram Thapa and RAM-7 through its number, so case is ignored
  // and more than the name is searched. Blank text lists everyone in storage order, and a search
  // without hits just leaves the list empty.
  const Case cases[] = {
      {"ram", false, {"S-2", "RAM-7"}},
      {"   ram  ", false, {"S-2", "RAM-7"}},
      {"  sita ", true, {"S-1"}},
      {"", true, {"S-2", "S-1", "RAM-7"}},
      {"     ", false, {"S-2", "S-1", "RAM-7"}},
      {"nobody", true, {}},
      {"S-1", false, {"S-1"}},
  };
  // The cases share one screen. The full list expected right after "  sita " left a single row
  // shows that a search starts from all students and not from the previous result.
  for (const Case& c : cases) {
    retype(search_entry(), c.typed);
    if (c.by_button)
      click(button("search_btn"));
    else
      QTest::keyClick(search_entry(), Qt::Key_Return);
    EXPECT_EQ(listed_reg_nos(), c.expected) << "search '" << c.typed.toStdString() << "'";
    // The typed text itself stays as typed.
    EXPECT_EQ(search_entry()->text(), c.typed);
  }
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, FeeButtonIsAbsentForTeacherWhileTheRestIsTheSame) {
  register_all({student("S-1", "Sita Rai")});
  for (const QString& role : {QStringLiteral("teacher"), QStringLiteral("clerk")}) {
    // Released before the next role signs in, so each round examines a screen built for its own
    // role.
    root.reset();
    open_screen(role);
    click_tab(notebook(), 1);  // the form's buttons exist once its tab has been opened
    bool fee_button = false;
    QStringList buttons;
    // Goes through the captions of all buttons on the screen, so a fee button would be noticed
    // under any object name.
    for (auto* button : screen->findChildren<QPushButton*>()) {
      if (button->text().contains("ADD FEE")) fee_button = true;
      buttons << button->text();
    }
    EXPECT_FALSE(fee_button) << role.toStdString();
    EXPECT_TRUE(buttons.contains("🔍 Search") && buttons.contains("✎ EDIT") &&
                buttons.contains("🗑 DELETE") && buttons.contains("SAVE STUDENT RECORD") &&
                buttons.contains("UPLOAD"))
        << buttons.join(", ").toStdString();
    EXPECT_EQ(listed_reg_nos(), QStringList({"S-1"}));
  }
}

TEST_F(ScreenTest, EditAndDeleteWithNothingSelectedWarn) {
  register_all({student("S-1", "Sita Rai")});
  open_screen();

  click(button("edit_btn"));
  click(button("delete_btn"));

  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0].kind, "warning");
  EXPECT_EQ(boxes->shown[0].title, "Warning");
  EXPECT_EQ(boxes->shown[0].text, "Select a student to edit.");
  EXPECT_EQ(boxes->shown[1].kind, "warning");
  EXPECT_EQ(boxes->shown[1].title, "Warning");
  EXPECT_EQ(boxes->shown[1].text, "Select a student to delete.");
  // Looked up from the app and not from the screen, so a dialog parented to the main window would
  // be found too.
  EXPECT_TRUE(app->findChildren<QWidget*>("edit_student_dialog").isEmpty());
  EXPECT_TRUE(store::get_student("S-1").has_value());
}

TEST_F(ScreenTest, DeclinedDeletionOfTopmostSelectedRowKeepsStudentMarksAndFees) {
  register_all({student("S-1", "Sita Rai"), student("S-2", "Ram Thapa"), student("S-3", "Hari KC")});
  // One mark and one fee exist beforehand, so the counts of 1 at the end show that declining
  // touched neither table.
  store::mark_student_attendance("S-2", "2025-01-05", "P");
  store::add_fee("S-2", 1500, "Admission Fee", "2025-01-05", "Paid");
  open_screen();

  // Selected bottom-up: the question still names the topmost of the two rows.
  click_row(2);
  click_row(1, Qt::ControlModifier);
  // Rows come back from the top down, not in the order of the clicks: row 2 was clicked first, yet
  // the result is 1, 2.
  ASSERT_EQ(tree()->selected_rows(), std::vector<int>({1, 2}));
  // Queued first, because the question is asked and answered within the click.
  boxes->answers.push_back(false);
  click(button("delete_btn"));

  // The question is the only box: declining brings no further message.
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].kind, "ask_yes_no");
  EXPECT_EQ(boxes->shown[0].title, "Confirm Deletion");
  EXPECT_TRUE(boxes->shown[0].no_by_default);
  EXPECT_EQ(
      boxes->shown[0].text,
      "Permanently delete student 'Ram Thapa' (S-2)?\nThis will remove all attendance and fee records!");
  EXPECT_TRUE(store::get_student("S-2").has_value());
  EXPECT_EQ(count_rows("student_attendance", "S-2"), 1);
  EXPECT_EQ(count_rows("fees", "S-2"), 1);
  EXPECT_EQ(listed_reg_nos(), QStringList({"S-1", "S-2", "S-3"}));
}

TEST_F(ScreenTest, ConfirmedDeletionRemovesOnlyTopmostWithMarksAndFeesAndRefreshesTheSearch) {
  register_all({student("S-1", "Sita Rai"), student("S-2", "Ram Thapa"), student("S-3", "Ramesh KC")});
  store::mark_student_attendance("S-2", "2025-01-05", "P");
  store::add_fee("S-2", 1500, "Admission Fee", "2025-01-05", "Paid");
  // S-3 will be listed and selected along with S-2, so its surviving fee shows that the deletion
  // goes by the one student's number.
  store::add_fee("S-3", 700, "Admission Fee", "2025-01-05", "Paid");
  open_screen();
  retype(search_entry(), " ram ");
  QTest::keyClick(search_entry(), Qt::Key_Return);
  ASSERT_EQ(listed_reg_nos(), QStringList({"S-2", "S-3"}));

  // Rows count within the search result. "ram" matches Ram Thapa and Ramesh KC but not Sita Rai,
  // so row 0 is S-2 here, not S-1.
  click_row(1);
  click_row(0, Qt::ControlModifier);
  boxes->answers.push_back(true);
  click(button("delete_btn"));

  // Index 0 is the question and index 1 the report of the result.
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[1].kind, "info");
  EXPECT_EQ(boxes->shown[1].title, "Deleted");
  EXPECT_EQ(boxes->shown[1].text, "Student and related data removed.");
  EXPECT_FALSE(store::get_student("S-2").has_value());
  EXPECT_EQ(count_rows("student_attendance", "S-2"), 0);
  EXPECT_EQ(count_rows("fees", "S-2"), 0);
  EXPECT_EQ(count_rows("fees", "S-3"), 1);
  // Refilled for the search text still in the entry.
  EXPECT_EQ(listed_reg_nos(), QStringList({"S-3"}));
}

TEST_F(ScreenTest, FailedDeletionShowsTheStoreMessageAndKeepsTheList) {
  register_all({student("S-1", "Sita Rai"), student("S-2", "Ram Thapa")});
  open_screen();
  run_sql(
      "CREATE TRIGGER keep_students BEFORE DELETE ON students BEGIN SELECT RAISE(ABORT, 'students are "
      "kept'); "
      "END");
  // Registered after the list was filled: a refresh would show it.
  register_all({student("S-9", "Late Comer")});

  click_row(0);
  // Confirmed, so the deletion gets as far as the store and fails there on the trigger.
  boxes->answers.push_back(true);
  click(button("delete_btn"));

  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[1].kind, "error");
  EXPECT_EQ(boxes->shown[1].title, "Error");
  EXPECT_EQ(boxes->shown[1].text, "students are kept");
  EXPECT_TRUE(store::get_student("S-1").has_value());
  EXPECT_EQ(listed_reg_nos(), QStringList({"S-1", "S-2"}));
}

TEST_F(ScreenTest, ALongListShowsItsFirstRowsAtOnceAndTheRestBetweenPaints) {
  // Tied to the 1499 in the SQL below: counting starts at 0, so the rows run from B-0 to B-1499. A
  // change to one needs the other changed too.
  constexpr int kStudents = 1500;
  // In one statement: registering them one by one would take the test most of its time.
  run_sql(
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1499) "
      "INSERT INTO students (reg_no, admission_no, symbol_no, academic_year, student_name, gender, course, "
      "student_number, address) SELECT 'B-' || i, 'ADM', 'SY', '2081', 'Student ' || i, 'Male', 'Arts', "
      "'98', "
      "'Patan' FROM n ORDER BY i");
  open_screen();
  ListView* list = tree();
  // A screenful is there before any delayed work ran; the rest is still to come.
  const int first = list->row_count();
  // Whole rows only, by integer division: a height of 205 with rows of 20 would give 10.
  const int visible = list->viewport()->height() / kListRowHeight;
  EXPECT_GE(first, visible);
  EXPECT_LT(first, kStudents);
  EXPECT_EQ(list->cell(0, 0), "B-0");

  // Usable while it fills: the topmost selected row is the one clicked.
  click_row(1);
  // Lets no time go by, so work scheduled with a delay stays pending and the row count must not
  // move.
  pass_time(0);
  EXPECT_EQ(list->row_count(), first) << "the next page waits for the first paint";
  int turns = 0;
  // Runs until a turn adds no rows. Starting at -1, a count no list can have, lets the first turn
  // happen, and the cap of 100 ends the loop if the list never settles.
  for (int before = -1; list->row_count() != before && turns < 100; ++turns) {
    before = list->row_count();
    pass_time(kAfterFirstPaintMs);
  }
  EXPECT_GE(turns, 2) << "more than one page followed";
  ASSERT_EQ(list->row_count(), kStudents);
  // Comparing all the numbers in order finds a page that was repeated, skipped or misplaced, which
  // the row count alone could miss.
  QStringList expected;
  for (int i = 0; i < kStudents; ++i) expected << QString("B-%1").arg(i);
  EXPECT_EQ(listed_reg_nos(), expected);
  // The row clicked before the later pages arrived is still the selected one, so adding rows
  // neither drops nor shifts the selection.
  EXPECT_EQ(list->topmost_selected_row(), 1);

  // A search while the list fills replaces it whole.
  search_for(QString());
  // Follows the blank search at once, while the pages of that full listing are still to come.
  search_for("Student 99");
  // Gives leftover pages of the replaced listing time to arrive; they would show up as extra rows
  // below.
  for (int turn = 0; turn < 10; ++turn) pass_time(kAfterFirstPaintMs);
  // Student 99 and Student 990 to 999 make eleven hits. Student 1099 is not among them, because
  // the text has to contain "Student 99" in one piece.
  EXPECT_EQ(listed_reg_nos(), QStringList({"B-99", "B-990", "B-991", "B-992", "B-993", "B-994", "B-995",
                                           "B-996", "B-997", "B-998", "B-999"}));
}

}  // namespace
}  // namespace students_test
