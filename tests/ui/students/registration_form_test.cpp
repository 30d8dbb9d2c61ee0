/*
 * Drives the registration form through simulated clicks and key presses, then compares three
 * things: the message boxes recorded in `boxes`, the rows the store holds afterwards and what the
 * form still shows. A test first arranges the store where the starting records or courses matter,
 * then opens the screen, then types and saves. The helpers look the form up again on each call and
 * bring its tab to the front when needed, so the tests never click the tab themselves. File
 * choices are queued in `boxes->file_names` before the click that asks for them.
 */
#include <QClipboard>
#include <QComboBox>
#include <QLabel>

#include "common/dates.h"
#include "store/fees.h"
#include "tests/ui/students/students_fixture.h"
#include "ui/students/registration_form.h"

namespace students_test {
namespace {

// Finds inputs by object name in the live widget tree instead of holding pointers to them. A name
// that is absent, or that belongs to another widget class, comes out as null: entry() on the key
// of a drop-down is null, and so is combo() on the key of a text entry.
class RegistrationTest : public StudentsFixture {
 protected:
  // The form is built when its tab is first opened, so the user's first step is to open it.
  RegistrationForm* form() const {
    // Clicks only while another tab is showing, so the many lookups within a test add no clicks of
    // their own and leave the focus where the last step put it.
    if (notebook()->currentIndex() != 1) click_tab(notebook(), 1);
    return find<RegistrationForm>(QStringLiteral("registration_form"));
  }
  // The form's input of a students column; the edit dialog names its entries alike.
  QWidget* input(const char* key) const { return form()->findChild<QWidget*>(QString::fromUtf8(key)); }
  QLineEdit* entry(const char* key) const { return qobject_cast<QLineEdit*>(input(key)); }
  QComboBox* combo(const char* key) const { return qobject_cast<QComboBox*>(input(key)); }
  QLineEdit* fee_entry() const { return form()->findChild<QLineEdit*>(QStringLiteral("initial_fee_var")); }
  QLabel* photo_box() const { return form()->findChild<QLabel*>(QStringLiteral("photo_box")); }
  QPushButton* upload() const { return form()->findChild<QPushButton*>(QStringLiteral("upload_btn")); }

  // Key clicks insert at the cursor and replace nothing, so this suits an empty entry. Tests that
  // change a filled one call retype() instead.
  void type(const char* key, const QString& text) const { QTest::keyClicks(entry(key), text); }
  void type_fee(const QString& text) const { QTest::keyClicks(fee_entry(), text); }
  void save() const { click(form()->findChild<QPushButton*>(QStringLiteral("save_btn"))); }

  // Picks one student's fees out of the full listing by exact registration number, in the
  // listing's order. An empty result means that no fee was recorded for that number.
  std::vector<store::FeeListingRow> fees_of(const std::string& reg_no) const {
    std::vector<store::FeeListingRow> found;
    for (const auto& fee : store::get_all_fees())
      if (fee.reg_no == reg_no) found.push_back(fee);
    return found;
  }
};

// The eleven text entries of students columns. With the three drop-downs they make the fourteen
// inputs; the fee entry is left out because it belongs to no students column and is looked up by
// fee_entry().
const char* const kEntries[] = {
    "reg_no",      "admission_no", "symbol_no",         "student_name", "student_number", "address",
    "father_name", "mother_name",  "emergency_contact", "see_year",     "see_grade"};

// What the user reads: each label sits in the field of its own input, inside the panel with the title
// the field belongs under.
TEST_F(RegistrationTest, EachLabelHeadsTheInputOfItsKeyInItsPanel) {
  open_screen();
  const struct {
    const char* panel;
    const char* label;
    const char* key;
  } fields[] = {
      {"👤 PERSONAL DETAIL", "Reg No:", "reg_no"},
      {"👤 PERSONAL DETAIL", "Admission No:", "admission_no"},
      {"👤 PERSONAL DETAIL", "Symbol No:", "symbol_no"},
      {"👤 PERSONAL DETAIL", "A/Year:", "academic_year"},
      {"👤 PERSONAL DETAIL", "Student Name:", "student_name"},
      {"👤 PERSONAL DETAIL", "Gender:", "gender"},
      {"👤 PERSONAL DETAIL", "Course:", "course"},
      {"📞 CONTACT DETAIL", "Student Number:", "student_number"},
      {"📞 CONTACT DETAIL", "Address:", "address"},
      {"📞 CONTACT DETAIL", "Father's Name:", "father_name"},
      {"📞 CONTACT DETAIL", "Mother's Name:", "mother_name"},
      {"📞 CONTACT DETAIL", "Emergency Contact:", "emergency_contact"},
      {"🎓 ACADEMIC BACKGROUND", "Passed Year:", "see_year"},
      {"🎓 ACADEMIC BACKGROUND", "Grade/GPA:", "see_grade"},
  };
  // Compares the whole caption, icon and colon included, and gives null when no label carries it.
  // The assertions in the loop turn that null into a failure that names the caption.
  const auto label_with = [this](const QString& text) -> QLabel* {
    for (QLabel* label : form()->findChildren<QLabel*>())
      if (label->text() == text) return label;
    return nullptr;
  };
  for (const auto& f : fields) {
    QLabel* label = label_with(QString::fromUtf8(f.label));
    QLabel* title = label_with(QString::fromUtf8(f.panel));
    // These have to be assertions, which end the test, because the checks further down dereference
    // the pointers.
    ASSERT_NE(label, nullptr) << f.label;
    ASSERT_NE(title, nullptr) << f.panel;
    QWidget* field_input = input(f.key);
    ASSERT_NE(field_input, nullptr) << f.key;
    // Sharing the direct parent ties a label to its own input. Lying in the same panel would prove
    // less, since the other fields of that panel do so too.
    EXPECT_EQ(field_input->parentWidget(), label->parentWidget()) << f.label;
    // The title strip is a child of its panel frame, which also holds the panel's fields.
    QWidget* panel = title->parentWidget();
    // Holds at any depth, so containers between the panel and the input do not matter.
    EXPECT_TRUE(panel->isAncestorOf(field_input)) << f.label << " under " << f.panel;
  }
}

TEST_F(RegistrationTest, StartsWithFourteenInputsAndTheDropDownsOnTheirFirstChoice) {
  open_screen();
  for (const char* key : kEntries) {
    ASSERT_NE(entry(key), nullptr) << key;
    EXPECT_TRUE(entry(key)->text().isEmpty()) << key;
  }
  // Compared below as whole lists, so an extra, missing or reordered choice fails. The order also
  // matters to the save test, which counts Down presses from the first choice.
  const std::pair<const char*, QStringList> drop_downs[] = {
      {"academic_year", {"2081", "2082"}},
      {"gender", {"Male", "Female"}},
      {"course", {"Arts", "Commerce", "Management", "web devlopment"}}};
  for (const auto& [key, choices] : drop_downs) {
    ASSERT_NE(combo(key), nullptr) << key;
    EXPECT_FALSE(combo(key)->isEditable()) << key;
    QStringList offered;
    for (int i = 0; i < combo(key)->count(); ++i) offered << combo(key)->itemText(i);
    EXPECT_EQ(offered, choices) << key;
    EXPECT_EQ(combo(key)->currentIndex(), 0) << key;
  }
  EXPECT_EQ(photo_box()->text(), "PHOTO");
}

TEST_F(RegistrationTest, WithoutCoursesTheCourseStartsEmptyAndIsStoredEmpty) {
  // Has to come before the form is built, so that the course drop-down finds nothing to offer.
  for (const std::string& course : store::get_all_courses()) store::delete_course(course);
  open_screen();
  EXPECT_EQ(combo("course")->count(), 0);
  EXPECT_EQ(combo("course")->currentText(), "");

  type("reg_no", "N-1");
  save();
  EXPECT_EQ(boxes->last().title, "Success");
  // Asserted because the next line dereferences the optional.
  ASSERT_TRUE(store::get_student("N-1").has_value());
  EXPECT_EQ(store::get_student("N-1")->course, "");
}

TEST_F(RegistrationTest, SaveStoresTrimmedTextsClearsEntriesAndKeepsDropDownsAndPhoto) {
  open_screen();
  // The spaces at the start and before the dot would reveal any trimming of the path on its way to
  // the store.
  boxes->file_names.push_back(" /home/office/My Photos/sita .png");
  click(upload());
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].kind, "open_file");
  EXPECT_EQ(boxes->shown[0].title, "Select Photo");
  EXPECT_EQ(boxes->shown[0].text, "Image Files (*.png *.jpg *.jpeg *.gif)");
  EXPECT_EQ(photo_box()->text(), "SELECTED");

  // Each Down moves one choice on from the first: 2081 to 2082, Male to Female, and with two
  // presses Arts over Commerce to Management.
  QTest::keyClick(combo("academic_year"), Qt::Key_Down);
  QTest::keyClick(combo("gender"), Qt::Key_Down);
  QTest::keyClick(combo("course"), Qt::Key_Down);
  QTest::keyClick(combo("course"), Qt::Key_Down);
  // The entries carry spaces in front, behind or at both ends. Only the outer ones may go: "  Sita
  // Rai " has to arrive as "Sita  Rai", with both inner spaces kept.
  type("reg_no", "  R-10 ");
  type("admission_no", " A1");
  type("symbol_no", "SY 9 ");
  type("student_name", "  Sita  Rai ");
  type("student_number", " 9800000001 ");
  type("address", " Patan ");
  type("father_name", " Hari Rai");
  type("mother_name", "Gita Rai ");
  type("emergency_contact", " 01-5550000");
  type("see_year", " 2079 ");
  type("see_grade", " A+ ");
  type_fee(" 1500 ");
  save();

  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[1].kind, "info");
  EXPECT_EQ(boxes->shown[1].title, "Success");
  EXPECT_EQ(boxes->shown[1].text, "Student registered successfully.");
  // Compared as a whole record, so a value saved into the wrong column fails as surely as a
  // missing one. PrintTo() in the fixture makes such a mismatch readable.
  store::StudentRecord expected;
  expected.reg_no = "R-10";
  expected.admission_no = "A1";
  expected.symbol_no = "SY 9";
  expected.academic_year = "2082";
  expected.student_name = "Sita  Rai";
  expected.gender = "Female";
  expected.course = "Management";
  expected.student_number = "9800000001";
  expected.photo = " /home/office/My Photos/sita .png";  // the chosen path, untouched
  expected.address = "Patan";
  expected.see_year = "2079";
  expected.see_grade = "A+";
  expected.father_name = "Hari Rai";
  expected.mother_name = "Gita Rai";
  expected.emergency_contact = "01-5550000";
  // Needs no has_value() check first, because an empty optional equals no record.
  EXPECT_EQ(store::get_student("R-10"), expected);

  for (const char* key : kEntries) EXPECT_TRUE(entry(key)->text().isEmpty()) << key;
  EXPECT_TRUE(fee_entry()->text().isEmpty());
  EXPECT_EQ(combo("academic_year")->currentText(), "2082");
  EXPECT_EQ(combo("gender")->currentText(), "Female");
  EXPECT_EQ(combo("course")->currentText(), "Management");
  EXPECT_EQ(photo_box()->text(), "SELECTED");
  // The list on the other tab already holds the new student, with no search or reopening in
  // between.
  EXPECT_EQ(listed_reg_nos(), QStringList({"R-10"}));

  // The next student, saved without choosing anything again, gets the same choices and photo.
  type("reg_no", "R-11");
  save();
  const auto next = store::get_student("R-11");
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->photo, " /home/office/My Photos/sita .png");
  EXPECT_EQ(next->academic_year, "2082");
  EXPECT_EQ(next->gender, "Female");
  EXPECT_EQ(next->course, "Management");
  // The name entry was cleared by the first save, and a blank name does not stop the second one.
  EXPECT_EQ(next->student_name, "");
  EXPECT_EQ(listed_reg_nos(), QStringList({"R-10", "R-11"}));
}

TEST_F(RegistrationTest, CancelledPhotoChoiceChangesNothingAndALaterChoiceReplacesThePath) {
  open_screen();
  // With no file name queued, the dialog comes back as cancelled.
  click(upload());
  EXPECT_EQ(photo_box()->text(), "PHOTO");

  boxes->file_names.push_back("/a/first.png");
  click(upload());
  boxes->file_names.push_back("/a/second.jpg");
  click(upload());
  click(upload());  // cancelled: the second choice stays
  // The box reads the same for either file, so only the stored path below tells which choice
  // counted.
  EXPECT_EQ(photo_box()->text(), "SELECTED");

  type("reg_no", "P-1");
  save();
  EXPECT_EQ(store::get_student("P-1")->photo, "/a/second.jpg");
}

TEST_F(RegistrationTest, AdmissionFeeTextDecidesWhetherAFeeIsRecorded) {
  open_screen();
  struct Case {
    QString typed;
    // Without a value the student is saved but no fee is. That differs from 0.0, which expects a
    // recorded fee of zero.
    std::optional<double> amount;
  };
  // After trimming, digits with at most one point count as an amount: ".5" gives 0.5, "5." gives 5
  // and "0007" gives 7. A sign, an exponent, a comma, an inner space or a lone point leaves the
  // fee out, even where a general number parser would accept the text, as with "1e3".
  const Case cases[] = {
      {"1500", 1500.0},
      {"12.50", 12.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"0", 0.0},
      {"  750  ", 750.0},
      {"0007", 7.0},
      {"1,500", std::nullopt},
      {"-100", std::nullopt},
      {"+100", std::nullopt},
      {"1e3", std::nullopt},
      {"12.5.0", std::nullopt},
      {".", std::nullopt},
      {"Rs 100", std::nullopt},
      {"1 500", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      // Too long for a double: it would become an infinite fee.
      {QString(400, QChar('9')), std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A number of its own for each case, from F-1 on, avoids the refusal of duplicates and lets
    // fees_of() pick out this case's fee alone.
    const std::string reg_no = "F-" + std::to_string(++n);
    const std::string what = "fee '" + c.typed.toStdString() + "'";
    // Typed without clearing first: the previous case's successful save has emptied the entries.
    type("reg_no", QString::fromStdString(reg_no));
    type_fee(c.typed);
    // Emptied so that index 0 below is this case's message and not that of an earlier one.
    boxes->shown.clear();
    save();

    ASSERT_EQ(boxes->shown.size(), 1u) << what;
    EXPECT_EQ(boxes->shown[0].title, "Success") << what;
    EXPECT_TRUE(store::get_student(reg_no).has_value()) << what;
    const auto fees = fees_of(reg_no);
    // A text that is no amount is not reported to the user: the box checked above says Success and
    // the student is stored.
    if (!c.amount) {
      EXPECT_TRUE(fees.empty()) << what;
      continue;
    }
    ASSERT_EQ(fees.size(), 1u) << what;
    // Exact comparison works here because all the expected amounts, such as 12.5 and 0.5, have
    // exact binary forms.
    EXPECT_EQ(fees[0].amount, *c.amount) << what;
    EXPECT_EQ(fees[0].description, "Admission Fee") << what;
    EXPECT_EQ(fees[0].status, "Paid") << what;
    EXPECT_EQ(fees[0].date, common::date_text(common::today_local())) << what;
  }
}

TEST_F(RegistrationTest, RefusedSavesStoreNothingAndKeepTheForm) {
  register_all({student("D-1", "Sita Rai")});
  open_screen();

  // Blank number.
  type("reg_no", "   ");
  type("student_name", "Nobody");
  type_fee("1500");
  save();
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].kind, "error");
  EXPECT_EQ(boxes->shown[0].title, "Error");
  EXPECT_EQ(boxes->shown[0].text, "Reg No empty.");
  // The one record is D-1 from the setup, so the refused save added nothing.
  EXPECT_EQ(store::search_students().size(), 1u);
  EXPECT_EQ(entry("reg_no")->text(), "   ");
  EXPECT_EQ(entry("student_name")->text(), "Nobody");
  EXPECT_EQ(fee_entry()->text(), "1500");

  // Existing number: neither the student nor the fee is stored.
  retype(entry("reg_no"), " D-1 ");
  // The spaces around D-1 show that the duplicate check uses the trimmed number.
  save();
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[1].kind, "error");
  EXPECT_EQ(boxes->shown[1].title, "Error");
  EXPECT_EQ(boxes->shown[1].text, "Registration No already exists.");
  // The whole record is compared, to show that the refused save did not put the typed name
  // "Nobody" over the existing student.
  EXPECT_EQ(store::get_student("D-1"), student("D-1", "Sita Rai"));
  EXPECT_TRUE(store::get_all_fees().empty());
  EXPECT_EQ(entry("reg_no")->text(), " D-1 ");
  EXPECT_EQ(entry("student_name")->text(), "Nobody");
  EXPECT_EQ(fee_entry()->text(), "1500");
}

TEST_F(RegistrationTest, OutrightStoreFailureShowsExceptionAndSkipsTheRest) {
  open_screen();
  // The fee cannot be written: the student stays registered, and nothing after the fee happens.
  run_sql("CREATE TRIGGER no_fees BEFORE INSERT ON fees BEGIN SELECT RAISE(ABORT, 'fees are closed'); END");
  type("reg_no", "X-1");
  type("student_name", "Sita Rai");
  type_fee("1500");
  save();
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].kind, "error");
  EXPECT_EQ(boxes->shown[0].title, "Exception");
  // This is the text raised by the trigger, so the database's message reaches the user unchanged.
  EXPECT_EQ(boxes->shown[0].text, "fees are closed");
  // The student is written before the fee and is not rolled back when the fee fails.
  EXPECT_TRUE(store::get_student("X-1").has_value());
  EXPECT_EQ(entry("student_name")->text(), "Sita Rai");
  EXPECT_EQ(fee_entry()->text(), "1500");
  // Refreshing the list comes after the fee, so it was skipped: the list is still empty although
  // X-1 is stored.
  EXPECT_TRUE(listed_reg_nos().isEmpty());

  // The students table cannot be written at all.
  run_sql(
      "ALTER TABLE students RENAME TO students_kept; CREATE VIEW students AS SELECT * FROM students_kept");
  // SQLite refuses to insert into a view that has no INSTEAD OF trigger, while reading students
  // still works through it. The save therefore fails at writing the student, before any fee.
  retype(entry("reg_no"), "X-2");
  save();
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[1].title, "Exception");
  // The wording comes from the database here and not from a trigger of this test, so it is only
  // required to be there.
  EXPECT_FALSE(boxes->shown[1].text.isEmpty());
  EXPECT_EQ(entry("reg_no")->text(), "X-2");
}

// A long paste is stored whole: the toolkit would otherwise cut an entry at 32,767 characters and
// still report success.
TEST_F(RegistrationTest, AFortyThousandCharacterPasteIsStoredWhole) {
  open_screen();
  const QString address = QString(40000, QLatin1Char('a'));
  type("reg_no", "S-1");
  entry("address")->setFocus();
  // Ctrl+V puts the whole text in at once, as a user's paste would, so the entry's length limit
  // applies to a single insertion.
  QApplication::clipboard()->setText(address);
  QTest::keyClick(entry("address"), Qt::Key_V, Qt::ControlModifier);
  // Separates two places where text could be lost: a cut by the entry fails here, a cut on the way
  // to the store fails at the last comparison.
  ASSERT_EQ(entry("address")->text().size(), 40000);
  save();
  EXPECT_EQ(boxes->last().title, "Success");
  EXPECT_EQ(store::get_student("S-1")->address, address.toStdString());
}

}  // namespace
}  // namespace students_test
