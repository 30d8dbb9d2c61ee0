/*
 * Opens edit windows from the Students screen, types into them, saves, and compares the stored
 * record, the list and the message boxes with what was typed. A test registers students in the
 * store first and opens the screen after, so that the list has rows to click; the edit button then
 * opens a window for the selected student. Saving goes from the entries to the store, and on
 * success closes the window and refreshes the list, while on failure the window stays as typed.
 * Windows are held by QPointer where a test checks whether they were destroyed, after settle() has
 * let pending work finish.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "tests/ui/students/students_fixture.h"
#include "ui/shell/window_cap.h"
#include "ui/students/edit_student_dialog.h"

namespace students_test {
namespace {

using EditTest = StudentsFixture;

// Names of StudentRecord fields that are also the object names of their entries. reg_no is left
// out because its entry is locked, and photo because it has no entry.
const char* const kEditable[] = {"admission_no",     "symbol_no", "academic_year",  "student_name",
                                 "gender",           "course",    "student_number", "address",
                                 "see_year",         "see_grade", "father_name",    "mother_name",
                                 "emergency_contact"};

// The edit windows are top-level windows but still children of the app, which is how they are
// found here. Several can be open at once, so callers check the count before taking the first.
QList<EditStudentDialog*> open_dialogs(AttendanceApp* app) { return app->findChildren<EditStudentDialog*>(); }
// The dialog's entry of a StudentRecord field, by the field's name.
QLineEdit* field(QWidget* dialog, const char* name) {
  // Null when the dialog has no entry of that name.
  return dialog->findChild<QLineEdit*>(QString::fromUtf8(name));
}
QPushButton* update_button(QWidget* dialog) {
  return dialog->findChild<QPushButton*>(QStringLiteral("update_btn"));
}

TEST_F(EditTest, OpensForTheTopmostSelectedRowWithStoredValuesAndNullsEmpty) {
  // Fields that may be null are cleared here so the test can tell a null from a stored text when
  // the window fills its entries.
  store::StudentRecord old_row = student("S-2", "Ram Thapa");
  old_row.see_year = std::nullopt;
  old_row.father_name = std::nullopt;
  old_row.emergency_contact = std::nullopt;
  old_row.photo = std::nullopt;
  register_all({student("S-1", "Sita Rai"), old_row, student("S-3", "Hari KC")});
  open_screen();

  // The lower row is clicked first and the upper one added with Ctrl, so opening S-2 shows that
  // the place in the list decides, not the order of the clicks.
  click_row(2);
  click_row(1, Qt::ControlModifier);
  click(button("edit_btn"));

  ASSERT_EQ(open_dialogs(app).size(), 1);
  EditStudentDialog* dialog = open_dialogs(app).front();
  EXPECT_TRUE(dialog->isWindow());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->windowTitle(), "Edit Student - Ram Thapa");
  // 900 x 700, held to the screen (the test screen is 800 px wide).
  const QSize frame = dialog->frameGeometry().size() - dialog->size();
  // The available area is reduced by the frame's own size first, because size() leaves out the
  // title bar and borders. On a screen large enough the result is the full 900 by 700.
  EXPECT_EQ(dialog->size(), QSize(900, 700).boundedTo(available_area(dialog).size() - frame));
  // The thirteen names in kEditable and the locked registration number.
  EXPECT_EQ(dialog->findChildren<QLineEdit*>().size(), 14);
  EXPECT_EQ(field(dialog, "reg_no")->text(), "S-2");
  EXPECT_FALSE(field(dialog, "reg_no")->isEnabled());
  EXPECT_EQ(field(dialog, "student_name")->text(), "Ram Thapa");
  EXPECT_EQ(field(dialog, "gender")->text(), "Female");
  EXPECT_EQ(field(dialog, "see_grade")->text(), "A");
  for (const char* null_field : {"see_year", "father_name", "emergency_contact"})
    EXPECT_TRUE(field(dialog, null_field)->text().isEmpty()) << null_field;
  EXPECT_TRUE(boxes->shown.empty());

  // Another press opens a second window beside the first.
  click(button("edit_btn"));
  // Possible because the window is not modal: the screen behind it still takes clicks.
  EXPECT_EQ(open_dialogs(app).size(), 2);
}

TEST_F(EditTest, SaveWritesTextsAsTypedKeepsNumberAndPhotoAndRefreshesTheList) {
  register_all({student("S-1", "Sita Rai"), student("S-2", "Ram Thapa")});
  open_screen();
  // A search that matches both students, so the refresh after saving can be seen to keep the rows
  // of the current search.
  retype(search_entry(), "S-");
  QTest::keyClick(search_entry(), Qt::Key_Return);
  click_row(0);
  click(button("edit_btn"));
  ASSERT_EQ(open_dialogs(app).size(), 1);
  QPointer<EditStudentDialog> dialog = open_dialogs(app).front();

  // The leading, double and trailing spaces are deliberate: the store must receive the text
  // untrimmed.
  retype(field(dialog, "student_name"), "  Sita  Rai Sharma ");
  retype(field(dialog, "address"), "");
  retype(field(dialog, "see_grade"), " B+");
  click(update_button(dialog));

  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].kind, "info");
  EXPECT_EQ(boxes->shown[0].title, "Success");
  EXPECT_EQ(boxes->shown[0].text, "Student updated successfully!");
  // The sample record with just the three typed changes. Comparing whole records also catches a
  // changed registration number, photo or untouched field.
  store::StudentRecord expected = student("S-1", "Sita Rai");
  expected.student_name = "  Sita  Rai Sharma ";
  expected.address = "";
  expected.see_grade = " B+";
  EXPECT_EQ(store::get_student("S-1"), expected);
  // The update must reach one row; the other student stays as registered.
  EXPECT_EQ(store::get_student("S-2"), student("S-2", "Ram Thapa"));
  settle();
  // Checked after settle(), since a window that closes itself from its own button's click may be
  // deleted only once control is back in the event loop.
  EXPECT_TRUE(dialog.isNull());
  // Column 2 shows the name. The new text there proves that the list was filled again from the
  // store.
  EXPECT_EQ(tree()->cell(0, 2), "  Sita  Rai Sharma ");
  EXPECT_EQ(listed_reg_nos(), QStringList({"S-1", "S-2"}));
}

TEST_F(EditTest, SavingUnchangedRewritesTheSameValuesAndEmptiesNulls) {
  store::StudentRecord old_row = student("S-1", "Sita Rai");
  // An entry cannot show the difference between null and empty, so saving turns this null into an
  // empty text. The photo has no entry and keeps its null.
  old_row.mother_name = std::nullopt;
  old_row.photo = std::nullopt;
  register_all({old_row});
  open_screen();
  click_row(0);
  click(button("edit_btn"));
  ASSERT_EQ(open_dialogs(app).size(), 1);
  click(update_button(open_dialogs(app).front()));

  EXPECT_EQ(boxes->last().text, "Student updated successfully!");
  store::StudentRecord expected = old_row;
  expected.mother_name = "";  // shown empty, saved as the empty text
  EXPECT_EQ(store::get_student("S-1"), expected);
  EXPECT_FALSE(store::get_student("S-1")->photo.has_value()) << "photo path written back as it was";
}

TEST_F(EditTest, FailedUpdateShowsTheStoreMessageAndKeepsTheDialogAsTyped) {
  register_all({student("S-1", "Sita Rai")});
  open_screen();
  click_row(0);
  click(button("edit_btn"));
  ASSERT_EQ(open_dialogs(app).size(), 1);
  QPointer<EditStudentDialog> dialog = open_dialogs(app).front();
  // Makes SQLite refuse each update of the table with this message while reading still works. It
  // is created after the window has opened, so the failure comes from the save alone.
  run_sql(
      "CREATE TRIGGER frozen BEFORE UPDATE ON students BEGIN SELECT RAISE(ABORT, 'records are frozen'); END");

  retype(field(dialog, "student_name"), "Changed");
  click(update_button(dialog));
  // Gives a window that was wrongly closed the time to disappear before the checks below look for
  // it.
  settle();

  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].kind, "error");
  EXPECT_EQ(boxes->shown[0].title, "Error");
  // The text raised by the trigger, passed on unchanged to the user.
  EXPECT_EQ(boxes->shown[0].text, "records are frozen");
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(field(dialog, "student_name")->text(), "Changed");
  // The aborted statement leaves the row as it was, although the entry still shows "Changed" for
  // another try.
  EXPECT_EQ(store::get_student("S-1"), student("S-1", "Sita Rai"));
}

TEST_F(EditTest, StudentRemovedMeanwhileIsNeitherOpenedNorReportedAsUpdated) {
  register_all({student("S-1", "Sita Rai"), student("S-2", "Ram Thapa")});
  open_screen();
  click_row(1);
  click(button("edit_btn"));
  ASSERT_EQ(open_dialogs(app).size(), 1);
  QPointer<EditStudentDialog> dialog = open_dialogs(app).front();

  // Removed while the window is open: saving must not claim success for a record that is gone.
  ASSERT_TRUE(store::delete_student("S-2").ok);
  // In SQL an UPDATE that matches no row is not an error, so a missing record has to be noticed
  // separately from a failed statement.
  click(update_button(dialog));
  settle();
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].kind, "error");
  EXPECT_EQ(boxes->shown[0].title, "Error");
  EXPECT_EQ(boxes->shown[0].text, "Student S-2 no longer exists.");
  EXPECT_FALSE(dialog.isNull());
  // Saving must not bring the deleted student back as a new row.
  EXPECT_FALSE(store::get_student("S-2").has_value());

  // Removed after the list was filled: the edit button opens nothing and says nothing.
  boxes->shown.clear();
  // Deleted directly in the store, behind the screen's back, so the list still offers the row that
  // is clicked next.
  ASSERT_TRUE(store::delete_student("S-1").ok);
  click_row(0);
  click(button("edit_btn"));
  EXPECT_TRUE(boxes->shown.empty());
  // The one window left is the earlier one for S-2; no second one was opened.
  EXPECT_EQ(open_dialogs(app).size(), 1);
}

TEST_F(EditTest, SaveRefreshesOnlyTheStudentsScreenShownAtThatMoment) {
  register_all({student("S-1", "Sita Rai"), student("S-2", "Ram Thapa")});
  open_screen();
  click_row(0);
  click(button("edit_btn"));
  click_row(1);
  click(button("edit_btn"));
  ASSERT_EQ(open_dialogs(app).size(), 2);
  // Saving either window destroys it, so both are held by pointers that turn null.
  QPointer<EditStudentDialog> first = open_dialogs(app).at(0);
  QPointer<EditStudentDialog> second = open_dialogs(app).at(1);
  // The order in which the windows are found is not relied on: the locked number tells which one
  // belongs to S-1.
  if (field(first, "reg_no")->text() != "S-1") std::swap(first, second);

  // Another screen is shown: the save stores, and there is no list to refresh.
  app->clear_main_content();
  // The window outlives the screen it was opened from, so the save must not reach for the list
  // that was there.
  retype(field(first, "student_name"), "Sita R.");
  click(update_button(first));
  settle();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(store::get_student("S-1")->student_name, "Sita R.");

  // A new Students screen, filtered: the later save refreshes that one with its search text.
  open_screen();
  retype(search_entry(), "ram");
  QTest::keyClick(search_entry(), Qt::Key_Return);
  register_all({student("S-3", "Ramesh KC")});
  // S-3 also matches "ram" but was stored after the search, so the list does not show it yet. That
  // makes the coming refresh visible.
  ASSERT_EQ(listed_reg_nos(), QStringList({"S-2"}));
  retype(field(second, "student_name"), "Ram T.");
  click(update_button(second));
  settle();
  EXPECT_TRUE(second.isNull());
  // S-3 appears because the list was read again, and S-1, now "Sita R.", stays out because the
  // search text was applied again.
  EXPECT_EQ(listed_reg_nos(), QStringList({"S-2", "S-3"}));
  EXPECT_EQ(tree()->cell(0, 2), "Ram T.");
  EXPECT_EQ(store::get_student("S-2")->student_name, "Ram T.");
}

TEST_F(EditTest, EveryEditableEntryReachesItsOwnField) {
  register_all({student("S-1", "Sita Rai")});
  open_screen();
  click_row(0);
  click(button("edit_btn"));
  ASSERT_EQ(open_dialogs(app).size(), 1);
  EditStudentDialog* dialog = open_dialogs(app).front();
  // Each entry gets a text of its own, such as "new gender". With one text for all, two entries
  // saved into each other's fields would pass unnoticed.
  for (const char* name : kEditable) retype(field(dialog, name), QString("new ") + name);
  click(update_button(dialog));

  const auto stored = store::get_student("S-1");
  ASSERT_TRUE(stored.has_value());
  // The two fields that no editable entry reaches must come through the save unchanged.
  EXPECT_EQ(stored->reg_no, "S-1");
  EXPECT_EQ(stored->photo, "/photos/S-1.png");
  // Pairs each entry's name with the record field it must reach. A null in an optional field is
  // read as an empty text, so it fails the comparison below instead of being dereferenced.
  const std::pair<const char*, std::string> fields[] = {
      {"admission_no", stored->admission_no},
      {"symbol_no", stored->symbol_no},
      {"academic_year", stored->academic_year},
      {"student_name", stored->student_name},
      {"gender", stored->gender},
      {"course", stored->course},
      {"student_number", stored->student_number},
      {"address", stored->address},
      {"see_year", stored->see_year.value_or("")},
      {"see_grade", stored->see_grade.value_or("")},
      {"father_name", stored->father_name.value_or("")},
      {"mother_name", stored->mother_name.value_or("")},
      {"emergency_contact", stored->emergency_contact.value_or("")}};
  for (const auto& [name, value] : fields) EXPECT_EQ(value, std::string("new ") + name);
}

// What the user reads beside each entry: the labels top to bottom, each on the row of its field's entry.
TEST_F(EditTest, EachLabelStandsBesideTheEntryOfItsField) {
  register_all({student("S-1", "Sita Rai")});
  open_screen();
  click_row(0);
  click(button("edit_btn"));
  ASSERT_EQ(open_dialogs(app).size(), 1);
  EditStudentDialog* dialog = open_dialogs(app).front();
  // Positions are final only after the layout has run for the shown window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

  // Listed from top to bottom as on the screen; the loop below relies on this order.
  const std::pair<const char*, const char*> rows[] = {{"Registration No (Locked):", "reg_no"},
                                                      {"Admission No:", "admission_no"},
                                                      {"Symbol/Roll No:", "symbol_no"},
                                                      {"Academic Year:", "academic_year"},
                                                      {"Student Name:", "student_name"},
                                                      {"Gender:", "gender"},
                                                      {"Course:", "course"},
                                                      {"Student Number:", "student_number"},
                                                      {"Address:", "address"},
                                                      {"Year:", "see_year"},
                                                      {"Grade:", "see_grade"},
                                                      {"Father's Name:", "father_name"},
                                                      {"Mother's Name:", "mother_name"},
                                                      {"Emergency Contact:", "emergency_contact"}};
  // Below any real position, so the first row passes the comparison with the row before it.
  int previous_y = -1;
  for (const auto& [text, name] : rows) {
    QLabel* label = nullptr;
    // Labels are looked up by the words the user reads, so a changed wording fails here too.
    for (QLabel* candidate : dialog->findChildren<QLabel*>())
      if (candidate->text() == QString::fromUtf8(text)) label = candidate;
    ASSERT_NE(label, nullptr) << text;
    QLineEdit* input = field(dialog, name);
    ASSERT_NE(input, nullptr) << name;
    // Both centres are converted to the dialog's coordinates, because positions within different
    // parents cannot be compared.
    const int label_y = label->mapTo(dialog, label->rect().center()).y();
    const int input_y = input->mapTo(dialog, input->rect().center()).y();
    EXPECT_NEAR(label_y, input_y, 3) << text;
    // The label's right edge must lie left of the entry's left edge, so the two never overlap.
    EXPECT_LT(label->mapTo(dialog, QPoint(label->width(), 0)).x(), input->mapTo(dialog, QPoint(0, 0)).x())
        << text;
    // Each label must stand lower than the one before it, which catches rows that were swapped as
    // a pair.
    EXPECT_GT(label_y, previous_y) << text;
    previous_y = label_y;
  }
}

// The entries take the window's width beside their labels: a long course or address shows whole
// where the window has room for it, rather than cut at forty characters.
TEST_F(EditTest, EntriesUseTheWindowsWidthSoLongValuesShowWhole) {
  store::StudentRecord record = student("S-1", "Sita Rai");
  // 53 characters, more than an entry sized for forty could show.
  record.course = "Computer Science and Information Technology (Evening)";
  register_all({record});
  open_screen();
  click_row(0);
  click(button("edit_btn"));
  ASSERT_EQ(open_dialogs(app).size(), 1);
  EditStudentDialog* dialog = open_dialogs(app).front();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  QLineEdit* course = field(dialog, "course");
  // The text is measured in the entry's own font, with 12 px to spare because the widget's width
  // also includes its frame and margins.
  EXPECT_LT(course->fontMetrics().horizontalAdvance(course->text()) + 12, course->width());
  // Every entry ends at the same place, near the window's right edge.
  for (const char* name : kEditable) {
    EXPECT_EQ(field(dialog, name)->width(), course->width()) << name;
    // The right edge may lie at most 60 px from the window's. Equal widths alone would also hold
    // for entries that were all too narrow.
    EXPECT_GT(field(dialog, name)->mapTo(dialog, QPoint(field(dialog, name)->width(), 0)).x(),
              dialog->width() - 60)
        << name;
  }
}

}  // namespace
}  // namespace students_test
