/*
 * Checks the Students screen's button that leads to Fee Billing: who gets it, and which student it
 * hands over. An admin's click with no row selected gives an error box and stays on the screen;
 * with a selection it opens Fee Billing with that student already searched for. A teacher has
 * neither the button nor the way to Fee Billing.
 */
#include "tests/ui/fees/fees_fixture.h"
#include "ui/students/students_screen.h"

namespace students_test {
using namespace fees_test;
namespace {

class FeeButtonTest : public FeesFixture {
 protected:
  // The role must be given on opening, since it decides whether the screen has the button at all.
  StudentsScreen* open_students(const QString& role = "admin") {
    students = open<StudentsScreen>(role);
    return students;
  }
  StudentsScreen* students = nullptr;
};

TEST_F(FeeButtonTest, OpensFeeBillingForTheTopmostSelectedStudentAsASearchWould) {
  register_all({testsupport::sample_student("S-1", "Sita Rai"), testsupport::sample_student("S-2", "Hari KC"),
                testsupport::sample_student("S-3", "Gita KC")});
  open_students();
  ASSERT_NE(students->fee_btn, nullptr);
  EXPECT_EQ(students->fee_btn->text(), "➕ ADD FEE TO SELECTED");

  // Nothing is selected yet, so this click must explain itself and leave the screen where it is.
  click(students->fee_btn);
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>(
                              {box("error", "Error", "Please select a student from the list first.")}));
  EXPECT_EQ(app->shown_screen<StudentsScreen>(), students);

  // S-3 is clicked first and S-2 added above it, so the result shows that the topmost row wins
  // over the first one clicked.
  click_row(students->student_tree, 2);
  click_row(students->student_tree, 1, Qt::ControlModifier);
  click(students->fee_btn);
  settle();
  auto* fees = app->shown_screen<FeeBillingScreen>();
  ASSERT_NE(fees, nullptr);
  EXPECT_EQ(find<QComboBox>("fee_search_var")->currentText(), "S-2");
  EXPECT_EQ(fees->findChild<FeeCollectionTab*>()->profile_value("Reg No:"), "S-2");
  // The dues are listed without a further click, so the search was carried out and not merely
  // filled in.
  EXPECT_EQ(find<ListView>("dues_tree")->row_cells(0),
            QStringList({"1", "Monthly Fee (Arts)", "1500.00", "0.00", "0.00", "1500.00"}));
  EXPECT_EQ(app->_active_btn, nullptr);  // the sidebar's mark stays as it was
  // Still the one box from the click without a selection.
  EXPECT_EQ(boxes->shown.size(), 1u);
}

TEST_F(FeeButtonTest, IsAbsentForEveryOtherRoleAndFeeBillingCannotBeOpened) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  open_students("teacher");
  EXPECT_EQ(students->fee_btn, nullptr);
  // Looks the button up by name too, so a null pointer cannot hide one that was built anyway.
  EXPECT_EQ(students->findChild<QPushButton*>("fee_btn"), nullptr);
  // Calls the app directly, past the missing button: the role has to be refused here as well.
  app->show_fees();
  settle();
  EXPECT_EQ(app->shown_screen<FeeBillingScreen>(), nullptr);
}

}  // namespace
}  // namespace students_test
