#include <QListWidget>

#include "tests/ui/fees/fees_fixture.h"

namespace fees_test {
namespace {

class SetupTest : public FeesFixture {
 protected:
  CourseFeeSetupTab* open_setup() {
    open_fees();
    click_tab(find<QTabWidget>("fee_notebook"), 2);
    setup = screen->findChild<CourseFeeSetupTab*>();
    return setup;
  }
  QStringList listed_courses() const {
    QStringList names;
    for (int i = 0; i < setup->course_listbox->count(); ++i) names << setup->course_listbox->item(i)->text();
    return names;
  }
  QStringList choices() const {
    QStringList names;
    for (int i = 0; i < setup->setup_course_cb->count(); ++i) names << setup->setup_course_cb->itemText(i);
    return names;
  }
  QStringList fee_rows() const {
    QStringList rows;
    for (int i = 0; i < setup->setup_tree->row_count(); ++i)
      rows << setup->setup_tree->row_cells(i).join("=");
    return rows;
  }
  void choose_course(const QString& name) {
    setup->setup_course_cb->setCurrentIndex(setup->setup_course_cb->findText(name));
  }
  void select_listed(const QString& name) {
    const auto found = setup->course_listbox->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(setup->course_listbox->viewport(), Qt::LeftButton, {},
                      setup->course_listbox->visualItemRect(found.front()).center());
  }

  CourseFeeSetupTab* setup = nullptr;
};

const QStringList kSeeded = {"Arts", "Commerce", "Management", "web devlopment"};

TEST_F(SetupTest, AddingTrimsTheNameRefusesADuplicateAndIgnoresABlankOne) {
  open_setup();
  EXPECT_EQ(listed_courses(), kSeeded);
  EXPECT_EQ(choices(), kSeeded);
  EXPECT_EQ(setup->setup_course_cb->currentText(), "");

  retype(setup->new_course_ent, "  Science ");
  click(setup->add_btn);
  EXPECT_EQ(setup->new_course_ent->text(), "");
  retype(setup->new_course_ent, "arts");  // letter case makes another course
  click(setup->add_btn);
  EXPECT_TRUE(boxes->shown.empty());
  const QStringList added = {"Arts", "Commerce", "Management", "Science", "arts", "web devlopment"};
  EXPECT_EQ(listed_courses(), added);
  EXPECT_EQ(choices(), added);

  retype(setup->new_course_ent, " Arts");
  click(setup->add_btn);
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({box("error", "Error", "Course already exists.")}));
  EXPECT_EQ(setup->new_course_ent->text(), " Arts");
  retype(setup->new_course_ent, "   ");
  click(setup->add_btn);
  EXPECT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(store::get_all_courses().size(), 6u);
}

TEST_F(SetupTest, ADeletedCourseKeepsItsFeeRowTheDropDownTextAndItsCharge) {
  register_all({testsupport::sample_student("S-1", "Sita Rai", "Commerce")});
  store::upsert_course_fee("Commerce", 900);
  open_setup();
  choose_course("Commerce");

  click(setup->delete_btn);  // nothing selected: nothing asked
  EXPECT_TRUE(boxes->shown.empty());

  select_listed("Commerce");
  boxes->answers = {false};
  click(setup->delete_btn);
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>(
                {box("ask_yes_no", "Confirm",
                     "Delete course 'Commerce'? This won't delete students but may affect fee loading.")}));
  EXPECT_EQ(listed_courses(), kSeeded);

  select_listed("Commerce");
  boxes->answers = {true};
  click(setup->delete_btn);
  EXPECT_EQ(listed_courses(), QStringList({"Arts", "Management", "web devlopment"}));
  EXPECT_EQ(choices(), QStringList({"Arts", "Management", "web devlopment"}));
  EXPECT_TRUE(setup->course_listbox->selectedItems().isEmpty());
  EXPECT_EQ(setup->setup_course_cb->currentText(), "Commerce");
  EXPECT_EQ(fee_rows(), QStringList({"Commerce=900.0"}));
  EXPECT_EQ(boxes->shown.size(), 2u);  // no message after deleting

  // The fee still applies, and SAVE FEE stores one for the name still shown.
  retype(setup->setup_fee_ent, "950");
  click(setup->save_fee_btn);
  EXPECT_EQ(boxes->last(), box("info", "Success", "Fee updated for Commerce"));
  EXPECT_EQ(store::get_course_fee("Commerce"), 950.0);
  search("S-1");
  EXPECT_EQ(dues_row().at(2), "950.00");
}

TEST_F(SetupTest, SavingAFeeReplacesItsRowAndRefusesMissingOrNonNumericFees) {
  open_setup();
  struct Case {
    QString course;
    QString fee;
    ShownDialog shown;
  };
  const Case cases[] = {
      {"", "1500", box("warning", "Warning", "Please select course and enter fee.")},
      {"Arts", "", box("warning", "Warning", "Please select course and enter fee.")},
      {"Arts", "12a", box("error", "Error", "Monthly fee is not a number: 12a")},
      {"Arts", "nan", box("error", "Error", "Monthly fee is not a number: nan")},
      {"Arts", "inf", box("error", "Error", "Monthly fee is not a number: inf")},
      {"Arts", "1,500", box("error", "Error", "Monthly fee is not a number: 1,500")},
  };
  for (const Case& c : cases) {
    boxes->shown.clear();
    setup->setup_course_cb->setCurrentIndex(c.course.isEmpty() ? -1
                                                               : setup->setup_course_cb->findText(c.course));
    retype(setup->setup_fee_ent, c.fee);
    click(setup->save_fee_btn);
    EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({c.shown})) << c.fee.toStdString();
  }
  EXPECT_EQ(count_rows("course_fees"), 0);

  choose_course("Management");
  retype(setup->setup_fee_ent, "0");
  click(setup->save_fee_btn);
  choose_course("Arts");
  retype(setup->setup_fee_ent, " 1500 ");
  click(setup->save_fee_btn);
  EXPECT_EQ(fee_rows(), QStringList({"Management=0.0", "Arts=1500.0"}));
  choose_course("Management");
  retype(setup->setup_fee_ent, "-12.5");
  click(setup->save_fee_btn);
  EXPECT_EQ(fee_rows(), QStringList({"Arts=1500.0", "Management=-12.5"}));
  EXPECT_EQ(boxes->last(), box("info", "Success", "Fee updated for Management"));
  EXPECT_EQ(setup->setup_fee_ent->text(), "-12.5");  // both inputs keep their contents
  EXPECT_EQ(setup->setup_course_cb->currentText(), "Management");
}

TEST_F(SetupTest, BillingHistoryListsEveryEntryNewestFirstInPlainDecimalForm) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  store::add_fee("S-1", 1500, "Admission Fee", "2025-01-01", "Paid");
  store::add_fee("ghost", 10, "No student", "2025-01-02", "Paid");
  store::add_fee("S-1", 250.5, "Discount Granted", "2025-01-03", "Discount");
  open_fees();
  click_tab(find<QTabWidget>("fee_notebook"), 1);
  ListView* history = find<ListView>("history_tree");
  EXPECT_EQ(history->row_model()->headings(),
            QStringList({"Invoice", "Reg No", "Student Name", "Amount", "Particulars", "Date", "Status"}));
  ASSERT_EQ(history->row_count(), 2);
  EXPECT_EQ(history->row_cells(0),
            QStringList({"3", "S-1", "Sita Rai", "250.5", "Discount Granted", "2025-01-03", "Discount"}));
  EXPECT_EQ(history->row_cells(1),
            QStringList({"1", "S-1", "Sita Rai", "1500.0", "Admission Fee", "2025-01-01", "Paid"}));

  store::add_fee("S-1", 5, "Later", "2025-01-04", "Paid");
  EXPECT_EQ(history->row_count(), 2);  // read when shown
  click(find<QPushButton>("refresh_btn"));
  EXPECT_EQ(history->row_count(), 3);
  EXPECT_EQ(history->cell(0, 0), "4");
}

}  // namespace
}  // namespace fees_test
