#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>

#include "store/attendance.h"
#include "store/fees.h"
#include "tests/ui/students/students_fixture.h"

namespace students_test {
namespace {

using ScreenTest = StudentsFixture;

TEST_F(ScreenTest, BuildListsEveryStudentInStorageOrderUnderSixHeadings) {
  register_all({student("S-2", "Ram Thapa"), student("S-1", "Sita Rai"), student("RAM-7", "Hari KC")});
  open_screen();

  EXPECT_EQ(screen->findChild<QLabel*>("students_title")->text(), "Student Management");
  ASSERT_EQ(screen->notebook->count(), 2);
  EXPECT_EQ(screen->notebook->tabText(0), "Search && List");  // shown as "Search & List"
  EXPECT_EQ(screen->notebook->tabText(1), "Quick Registration");
  EXPECT_EQ(screen->notebook->currentIndex(), 0);
  EXPECT_EQ(screen->student_tree->row_model()->headings(),
            QStringList({"Reg No", "Admission", "Name", "Gender", "Course", "Contact"}));
  EXPECT_EQ(listed_reg_nos(), QStringList({"S-2", "S-1", "RAM-7"}));
  EXPECT_EQ(screen->student_tree->row_cells(1),
            QStringList({"S-1", "ADM-S-1", "Sita Rai", "Female", "Arts", "98000S-1"}));
  EXPECT_TRUE(screen->search_var->text().isEmpty());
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
  const Case cases[] = {
      {"ram", false, {"S-2", "RAM-7"}},
      {"   ram  ", false, {"S-2", "RAM-7"}},
      {"  sita ", true, {"S-1"}},
      {"", true, {"S-2", "S-1", "RAM-7"}},
      {"     ", false, {"S-2", "S-1", "RAM-7"}},
      {"nobody", true, {}},
      {"S-1", false, {"S-1"}},
  };
  for (const Case& c : cases) {
    retype(screen->search_var, c.typed);
    if (c.by_button)
      click(screen->search_btn);
    else
      QTest::keyClick(screen->search_var, Qt::Key_Return);
    EXPECT_EQ(listed_reg_nos(), c.expected) << "search '" << c.typed.toStdString() << "'";
    // The typed text itself stays as typed.
    EXPECT_EQ(screen->search_var->text(), c.typed);
  }
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, FeeButtonIsAbsentForTeacherWhileTheRestIsTheSame) {
  register_all({student("S-1", "Sita Rai")});
  for (const QString& role : {QStringLiteral("teacher"), QStringLiteral("clerk")}) {
    root.reset();
    open_screen(role);
    click_tab(screen->notebook, 1);  // the form's buttons exist once its tab has been opened
    bool fee_button = false;
    QStringList buttons;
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

  click(screen->edit_btn);
  click(screen->delete_btn);

  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0].kind, "warning");
  EXPECT_EQ(boxes->shown[0].title, "Warning");
  EXPECT_EQ(boxes->shown[0].text, "Select a student to edit.");
  EXPECT_EQ(boxes->shown[1].kind, "warning");
  EXPECT_EQ(boxes->shown[1].title, "Warning");
  EXPECT_EQ(boxes->shown[1].text, "Select a student to delete.");
  EXPECT_TRUE(app->findChildren<QWidget*>("edit_student_dialog").isEmpty());
  EXPECT_TRUE(store::get_student("S-1").has_value());
}

TEST_F(ScreenTest, DeclinedDeletionOfTopmostSelectedRowKeepsStudentMarksAndFees) {
  register_all({student("S-1", "Sita Rai"), student("S-2", "Ram Thapa"), student("S-3", "Hari KC")});
  store::mark_student_attendance("S-2", "2025-01-05", "P");
  store::add_fee("S-2", 1500, "Admission Fee", "2025-01-05", "Paid");
  open_screen();

  // Selected bottom-up: the question still names the topmost of the two rows.
  click_row(2);
  click_row(1, Qt::ControlModifier);
  ASSERT_EQ(screen->student_tree->selected_rows(), std::vector<int>({1, 2}));
  boxes->answers.push_back(false);
  click(screen->delete_btn);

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
  store::add_fee("S-3", 700, "Admission Fee", "2025-01-05", "Paid");
  open_screen();
  retype(screen->search_var, " ram ");
  QTest::keyClick(screen->search_var, Qt::Key_Return);
  ASSERT_EQ(listed_reg_nos(), QStringList({"S-2", "S-3"}));

  click_row(1);
  click_row(0, Qt::ControlModifier);
  boxes->answers.push_back(true);
  click(screen->delete_btn);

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
  boxes->answers.push_back(true);
  click(screen->delete_btn);

  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[1].kind, "error");
  EXPECT_EQ(boxes->shown[1].title, "Error");
  EXPECT_EQ(boxes->shown[1].text, "students are kept");
  EXPECT_TRUE(store::get_student("S-1").has_value());
  EXPECT_EQ(listed_reg_nos(), QStringList({"S-1", "S-2"}));
}

}  // namespace
}  // namespace students_test
