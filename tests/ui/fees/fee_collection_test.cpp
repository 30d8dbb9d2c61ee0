/*
 * Drives the Fee Billing screen through its widgets and checks both what it shows and what reaches
 * the store. Most tests register students, open the screen, search for one, type amounts and press
 * a button, then read back the summary, the dues row, the dialogs and the database rows. The
 * summary follows one rule: Net Payable is Total Dues less Discount, and Balance is Net Payable
 * less Received. A save writes the payment and the discount together and reloads the student,
 * which empties the typed amounts and moves on to the next receipt number. Students and course
 * fees have to be in the store before the search that reads them.
 */
#include <QDir>
#include <QTabWidget>

#include "tests/ui/fees/fees_fixture.h"
#include "ui/fees/documents.h"
#include "ui/fees/receipt_preview.h"

namespace fees_test {
namespace {

using CollectionTest = FeesFixture;

// Checks the screen as it stands before a search: placeholders in the profile, no dues row, zero
// amounts, and no month or payment method chosen.
TEST_F(CollectionTest, BuildShowsThreeTabsAndAnEmptyFormWithReceiptNumberAndToday) {
  open_fees();
  EXPECT_EQ(screen->findChild<QLabel*>("fee_title")->text(), "▭ STUDENT FEE COLLECTION");
  EXPECT_EQ(screen->findChild<QWidget*>("fee_header")->height(), 40);
  ASSERT_EQ(find<QTabWidget>("fee_notebook")->count(), 3);
  EXPECT_EQ(find<QTabWidget>("fee_notebook")->tabText(0), "Fee Collection");
  EXPECT_EQ(find<QTabWidget>("fee_notebook")->tabText(1), "Billing History");
  EXPECT_EQ(find<QTabWidget>("fee_notebook")->tabText(2),
            "Course && Fee Setup");  // shown as "Course & Fee Setup"
  EXPECT_EQ(find<QTabWidget>("fee_notebook")->currentIndex(), 0);
  EXPECT_EQ(find<QTabWidget>("fee_notebook")->objectName(), "fee_notebook");

  EXPECT_EQ(entry("receipt_entry")->text(), "7165");
  EXPECT_EQ(entry("fee_date_entry")->text().toStdString(), today());
  // One value label for each profile key. The loop below then finds "-" in all of them.
  EXPECT_EQ(screen->findChildren<QLabel*>("profile_value").size(), 14);
  for (const char* key : FeeCollectionTab::profile_keys()) EXPECT_EQ(profile(key), "-") << key;
  EXPECT_EQ(find<ListView>("dues_tree")->row_count(), 0);
  EXPECT_EQ(find<ListView>("dues_tree")->row_model()->headings(),
            QStringList({"Sn", "Particulars", "Dues", "Paid", "Disc", "Bal"}));
  EXPECT_EQ(amounts(), QStringList({"0.00", "0.00", "0.00", "0.00", "0.00"}));
  EXPECT_EQ(find<QComboBox>("fee_search_var")->count(), 0);
  EXPECT_EQ(find<QComboBox>("month_cb")->currentIndex(), -1);
  EXPECT_EQ(find<QComboBox>("month_cb")->count(), 2);
  EXPECT_EQ(find<QComboBox>("pay_method_cb")->itemText(2), "Bank Transfer");
  EXPECT_EQ(find<QComboBox>("pay_method_cb")->currentIndex(), -1);
  for (const char* name :
       {"fee_search_var", "receipt_entry", "fee_date_entry", "dues_tree", "profile_labels"})
    EXPECT_NE(screen->findChild<QWidget*>(name), nullptr) << name;
  // The other tabs are built, and read the store, when first shown.
  const char* history_names[] = {"history_tree", "receipts_tree"};
  const char* setup_names[] = {"new_course_ent", "course_listbox", "setup_course_cb", "setup_fee_ent",
                               "setup_tree"};
  // A null result shows that the tab's widgets do not exist yet, not merely that they are hidden.
  for (const char* name : history_names) EXPECT_EQ(screen->findChild<QWidget*>(name), nullptr) << name;
  for (const char* name : setup_names) EXPECT_EQ(screen->findChild<QWidget*>(name), nullptr) << name;
  // Showing Billing History builds that tab alone. The setup widgets stay absent until the third
  // tab is clicked.
  click_tab(find<QTabWidget>("fee_notebook"), 1);
  for (const char* name : history_names) EXPECT_NE(screen->findChild<QWidget*>(name), nullptr) << name;
  for (const char* name : setup_names) EXPECT_EQ(screen->findChild<QWidget*>(name), nullptr) << name;
  click_tab(find<QTabWidget>("fee_notebook"), 2);
  for (const char* name : setup_names) EXPECT_NE(screen->findChild<QWidget*>(name), nullptr) << name;
}

// Covers both sources of the monthly fee, the course's own row and the default, and how missing
// profile values are shown.
TEST_F(CollectionTest, SearchFillsProfileDuesAndSummaryWithTheDefaultFee) {
  store::StudentRecord sparse = testsupport::sample_student("S-2", "Hari KC", "Science");
  sparse.father_name = "";
  sparse.mother_name.reset();
  sparse.emergency_contact = "";
  register_all({testsupport::sample_student("S-1", "Sita Rai"), sparse});
  // The two columns are set to NULL directly in the table, so the profile has to cope with a real
  // NULL and not with an empty text.
  run_sql("UPDATE students SET see_year = NULL, see_grade = NULL WHERE reg_no = 'S-2'");
  store::upsert_course_fee("Arts", 1200);
  store::add_fee("S-1", 200, "Admission Fee", "2025-01-01", "Paid");
  // Stored with the status Discount, so it must not count as paid. If it did, the balance below
  // would be 950.00 and not 1000.00.
  store::add_fee("S-1", 50, "Discount Granted", "2025-01-01", "Discount");
  open_fees();

  // The spaces around the number are typed too. The student is found all the same, so the query is
  // trimmed.
  search("  S-1 ");
  const QStringList values = {
      "S-1",       "Sita Rai", "Arts", "SYM-S-1", "Father of Sita Rai", "Mother of Sita Rai",
      "Kathmandu", "ADM-S-1",  "2081", "Female",  "98000S-1",           "97000S-1",
      "2079",      "A"};
  // Values and keys are paired by position, so the list above has to keep the order of
  // profile_keys().
  for (qsizetype i = 0; i < values.size(); ++i)
    EXPECT_EQ(profile(FeeCollectionTab::profile_keys()[static_cast<std::size_t>(i)]), values[i]);
  // Discounts do not reduce the dues.
  EXPECT_EQ(dues_row(), QStringList({"1", "Monthly Fee (Arts)", "1200.00", "200.00", "0.00", "1000.00"}));
  // Total Dues takes the balance of the dues row, 1200 - 200 = 1000, and not the full fee.
  EXPECT_EQ(amounts(), QStringList({"1000.00", "0.00", "1000.00", "0.00", "1000.00"}));

  // Another student by name, through the button: a course without a fee row costs 1500; empty
  // parents and contact show "-", a missing Passed Year and Grade show nothing.
  retype(find<QComboBox>("fee_search_var")->lineEdit(), "hari");
  // Part of the name in lower case is enough to find Hari KC.
  click(button("search_btn"));
  EXPECT_EQ(profile("Reg No:"), "S-2");
  EXPECT_EQ(profile("Father:"), "-");
  EXPECT_EQ(profile("Mother:"), "-");
  EXPECT_EQ(profile("Emergency:"), "-");
  EXPECT_EQ(profile("Passed Year:"), "");
  EXPECT_EQ(profile("Grade:"), "");
  EXPECT_EQ(dues_row(), QStringList({"1", "Monthly Fee (Science)", "1500.00", "0.00", "0.00", "1500.00"}));
  // The second search replaces the dues row of the first student and does not add to it.
  EXPECT_EQ(find<ListView>("dues_tree")->row_count(), 1);
  EXPECT_TRUE(boxes->shown.empty());
}

// Covers the arithmetic of the summary, its rounding and signs, and the texts that must leave the
// computed fields alone.
TEST_F(CollectionTest, SummaryFollowsEveryKeyAndIgnoresTextsThatAreNotNumbers) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  open_fees();
  search("S-1");

  // The worked example, typed key by key.
  retype(entry("total_dues"), "1,500");
  retype(entry("discount"), "750");
  // An empty Received counts as zero: 1500 - 750 = 750 is payable, and the same 750 is still open.
  retype(entry("received"), "");
  EXPECT_EQ(entry("net_payable")->text(), "750.00");
  EXPECT_EQ(entry("balance")->text(), "750.00");
  // The Disc and Bal cells follow the typed amounts too, before anything is saved.
  EXPECT_EQ(dues_row(), QStringList({"1", "Monthly Fee (Arts)", "1500.00", "0.00", "750.00", "750.00"}));

  struct Case {
    QString total, discount, received;
    QString net, balance, disc;
  };
  // 2.675 has no exact binary form and is held slightly below that value, so it shows as 2.67. In
  // the second case 1000 - 1250.5 leaves -250.50, an overpayment. In the third a negative discount
  // raises the net: 100 + 20 = 120, and 120 - 10 = 110.
  const Case computed[] = {
      {"2.675", "", "", "2.67", "2.67", "0.00"},
      {" 1,000 ", "0", "1,250.5", "1000.00", "-250.50", "0.00"},
      {"100", "-20", "+10", "120.00", "110.00", "-20.00"},
  };
  // The fields are retyped one after another, so the summary passes through mixed states. Only the
  // state after the last field is checked.
  for (const Case& c : computed) {
    retype(entry("total_dues"), c.total);
    retype(entry("discount"), c.discount);
    retype(entry("received"), c.received);
    EXPECT_EQ(entry("net_payable")->text(), c.net) << c.total.toStdString();
    EXPECT_EQ(entry("balance")->text(), c.balance) << c.total.toStdString();
    EXPECT_EQ(dues_row().mid(4), QStringList({c.disc, c.balance})) << c.total.toStdString();
  }

  // A text that is not a number changes nothing, whichever key is released in it.
  const QString not_numbers[] = {"abc", "nan", "inf", "-inf", "1e3", QString(400, '9'), "1.2.3", "--5"};
  for (QLineEdit* typed : {entry("total_dues"), entry("discount"), entry("received")}) {
    for (const QString& text : not_numbers) {
      // Valid amounts are put back for each text, giving 1000 - 10 = 990 and 990 - 90 = 900. A bad
      // text from the round before cannot colour the next one.
      retype(entry("total_dues"), "1000");
      retype(entry("discount"), "10");
      retype(entry("received"), "90");
      const QStringList before = amounts();
      const QStringList row_before = dues_row();
      // setText() sends no key event, so the End key that follows is what sets off the
      // computation. End only moves the cursor and leaves the text as it is.
      typed->setText(text);
      QTest::keyClick(typed, Qt::Key_End);
      QStringList expected = before;
      // Indexes 0, 1 and 3 are the places of Total Dues, Discount and Received in amounts().
      // Places 2 and 4 are computed and must keep their earlier values.
      expected[typed == entry("total_dues") ? 0 : typed == entry("discount") ? 1 : 3] = text;
      EXPECT_EQ(amounts(), expected) << typed->objectName().toStdString() << " "
                                     << text.left(10).toStdString();
      EXPECT_EQ(dues_row(), row_before);
    }
  }
  // Typing into Net Payable or Balance recomputes nothing; the next key elsewhere overwrites it.
  retype(entry("total_dues"), "100");
  retype(entry("discount"), "0");
  retype(entry("received"), "0");
  retype(entry("net_payable"), "5");
  EXPECT_EQ(entry("net_payable")->text(), "5");
  // The Right key alters no text, yet its release computes the summary again: 100 - 0 = 100.00
  // replaces the typed 5.
  QTest::keyClick(entry("received"), Qt::Key_Right);
  EXPECT_EQ(entry("net_payable")->text(), "100.00");
  EXPECT_TRUE(boxes->shown.empty());
}

// A search that finds nobody must not disturb the loaded student. One that finds somebody replaces
// the dues but not the amounts already typed.
TEST_F(CollectionTest, AFailedLookupKeepsTheStudentAndAnotherKeepsTheTypedAmounts) {
  register_all(
      {testsupport::sample_student("S-1", "Sita Rai"), testsupport::sample_student("S-2", "Hari KC")});
  open_fees();
  search("S-1");
  retype(entry("discount"), "100");
  retype(entry("received"), "400");
  // Kept as the yardstick for the two searches below, which must leave all five texts as they are.
  const QStringList loaded = amounts();

  search("nobody");
  EXPECT_EQ(boxes->last(), box("info", "Not Found", "No student matches the search query."));
  search("   ");  // an empty query does nothing at all
  // The list still holds the one box from the search before, so the blank query added none.
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>({box("info", "Not Found", "No student matches the search query.")}));
  EXPECT_EQ(profile("Reg No:"), "S-1");
  EXPECT_EQ(amounts(), loaded);

  // Loading another student keeps Discount and Received and computes the balance with them.
  search("S-2");
  EXPECT_EQ(profile("Reg No:"), "S-2");
  // Total Dues is loaded afresh, then 1500 - 100 = 1400 and 1400 - 400 = 1000. Discount and
  // Received keep the texts as typed, "100" and not "100.00".
  EXPECT_EQ(amounts(), QStringList({"1500.00", "100", "1400.00", "400", "1000.00"}));
  EXPECT_EQ(dues_row().mid(4), QStringList({"100.00", "1000.00"}));
}

// Follows one save from the typed amounts to the fee rows, the message, the reloaded form and both
// lists of Billing History.
TEST_F(CollectionTest, SavingStoresPaidThenDiscountAndShowsWhereTheStudentStandsNow) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  open_fees();
  search("S-1");
  ASSERT_EQ(entry("receipt_entry")->text(), "7165");
  retype(entry("received"), "500");
  retype(entry("discount"), "100");
  ASSERT_EQ(amounts(), QStringList({"1500.00", "100", "1400.00", "500", "900.00"}));
  // Billing History, once shown, follows the saves.
  click_tab(find<QTabWidget>("fee_notebook"), 1);
  // The visit builds the tab while nothing is stored. The rows found after the save then prove a
  // refresh and not a first load.
  ASSERT_EQ(find<ListView>("history_tree")->row_count(), 0);
  click_tab(find<QTabWidget>("fee_notebook"), 0);

  click(button("save_btn"));
  // The order matters in this comparison: the payment row comes first and the discount row second,
  // both dated today.
  const std::vector<StoredFee> saved = {{"S-1", 500, "Fee Payment (Rcpt: 7165)", today(), "Paid"},
                                        {"S-1", 100, "Discount Granted", today(), "Discount"}};
  EXPECT_EQ(stored_fees(), saved);
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>({box("info", "Success", "Receipt 7165 saved successfully!")}));
  // Reloaded from the store: the payment counted once, an empty payment, the next number.
  EXPECT_EQ(dues_row(), QStringList({"1", "Monthly Fee (Arts)", "1500.00", "500.00", "0.00", "1000.00"}));
  // The new Total Dues is already 1500 - 500 = 1000. Received has to be empty by now, or the same
  // 500 would be taken off a second time.
  EXPECT_EQ(amounts(), QStringList({"1000.00", "", "1000.00", "", "1000.00"}));
  EXPECT_EQ(entry("receipt_entry")->text(), "7166");
  EXPECT_EQ(find<QLabel>("save_status")->text(), "✅ Receipt 7165 saved.");
  EXPECT_EQ(find<ListView>("history_tree")->row_count(), 2);
  // The discount was stored last and stands in row 0, so the history lists the newest entry first.
  EXPECT_EQ(find<ListView>("history_tree")->cell(0, 6), "Discount");
  // The register keeps one line for the receipt, with payment and discount side by side, where the
  // history has two.
  EXPECT_EQ(find<ListView>("receipts_tree")->row_cells(0),
            QStringList({"7165", today().c_str(), "S-1", "Sita Rai", "500.00", "100.00", "admin"}));
}

// A save with nothing positive in it has to warn, and must add neither a fee row nor a receipt.
TEST_F(CollectionTest, NothingToStoreIsSaidAndStoresNoReceipt) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  store::add_fee("S-1", 2000, "Old payment", "2024-01-01", "Paid");
  open_fees();
  search("S-1");
  // More paid than the month's fee: negative balance and Total Dues.
  EXPECT_EQ(dues_row().at(5), "-500.00");
  // 1500 - 2000 = -500. The overpayment is carried into Total Dues with its sign and is not cut
  // off at zero.
  EXPECT_EQ(entry("total_dues")->text(), "-500.00");

  // Zero, empty and negative amounts all count as nothing to store. The blanks around -5 do not
  // turn it into an error.
  const std::pair<QString, QString> cases[] = {{"0.00", "0.00"}, {"", ""}, {"-300", " -5 "}};
  for (const auto& [received, discount] : cases) {
    boxes->shown.clear();
    retype(entry("received"), received);
    retype(entry("discount"), discount);
    click(button("save_btn"));
    EXPECT_EQ(boxes->shown,
              std::vector<ShownDialog>(
                  {box("warning", "Warning",
                       "Receipt 7165 records neither a payment nor a discount: nothing was stored.")}))
        << received.toStdString();
    // The one row is the old payment added above, so the save contributed none.
    EXPECT_EQ(count_rows("fees"), 1) << received.toStdString();
    EXPECT_EQ(count_rows("receipts"), 0) << received.toStdString();
  }
}

// The save reads amounts more strictly than the summary does, and one bad amount stops the whole
// receipt, even when the other is valid.
TEST_F(CollectionTest, AmountsThatAreNotNumbersAtSaveStoreNothing) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  open_fees();
  search("S-1");
  // The summary reads 1,500 as 1500, but a saved amount takes no commas; nor nan, inf or overflow.
  const std::pair<QString, QString> cases[] = {
      {"1,500", "0"}, {"500", "nan"}, {"inf", "0"}, {QString(400, '9'), "0"}, {"500", "1e2"}};
  for (const auto& [received, discount] : cases) {
    boxes->shown.clear();
    retype(entry("received"), received);
    retype(entry("discount"), discount);
    click(button("save_btn"));
    // Only the first ten characters go into the failure message, because one of the texts is 400
    // digits long.
    ASSERT_EQ(boxes->shown.size(), 1u) << received.left(10).toStdString();
    EXPECT_EQ(boxes->shown[0].kind, "error");
    EXPECT_EQ(boxes->shown[0].title, "Exception");
    // The message has to quote the text at fault. Where Received is "500" that is the discount,
    // otherwise it is Received itself.
    EXPECT_TRUE(boxes->shown[0].text.contains(received == "500" ? discount : received));
  }
  EXPECT_EQ(count_rows("fees"), 0);
}

// Shows that payment and discount are stored as one unit, so a failure halfway leaves no trace and
// the same receipt can be saved again.
TEST_F(CollectionTest, AFailingDiscountEntryStoresNeitherAndARetryStoresBothOnce) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  // The trigger lets the Paid row through and aborts on the Discount row, so the failure strikes
  // after the payment has been inserted.
  run_sql(
      "CREATE TRIGGER refuse_discount BEFORE INSERT ON fees WHEN NEW.status = 'Discount' "
      "BEGIN SELECT RAISE(ABORT, 'discounts are refused'); END");
  open_fees();
  search("S-1");
  retype(entry("received"), "500");
  retype(entry("discount"), "100");
  click(button("save_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>({box("error", "Exception", "discounts are refused")}));
  // No row at all means that the payment inserted first was rolled back with the refused discount.
  EXPECT_EQ(count_rows("fees"), 0);
  // The Paid cell must not count the payment that was undone.
  EXPECT_EQ(dues_row().at(3), "0.00");

  run_sql("DROP TRIGGER refuse_discount");
  click(button("save_btn"));  // not the same receipt as a stored one: nothing was stored
  EXPECT_EQ(boxes->last(), box("info", "Success", "Receipt 7165 saved successfully!"));
  // One payment and one discount: the failed attempt left nothing behind that would be counted
  // twice.
  EXPECT_EQ(count_rows("fees"), 2);
}

// Both buttons depend on a loaded student, and each refuses with a message of its own.
TEST_F(CollectionTest, WithoutAStudentSaveAndPrintRefuse) {
  open_fees();
  click(button("save_btn"));
  click(button("print_btn"));
  EXPECT_EQ(boxes->shown,
            std::vector<ShownDialog>({box("error", "Error", "Please search and select a student first."),
                                      box("error", "Error", "Nothing to print. Please select a student.")}));
  // The refusal comes before a preview window is made, so none may exist under the application
  // window.
  EXPECT_TRUE(app->findChildren<ReceiptPreview*>().isEmpty());
}

// The student shown in the profile decides whom a save belongs to. A text waiting in the search
// field has no say in it.
TEST_F(CollectionTest, SaveStoresForTheShownStudentAndReloadsThatStudentWhateverTheSearchText) {
  register_all(
      {testsupport::sample_student("S-1", "Sita Rai"), testsupport::sample_student("S-2", "Hari KC")});
  open_fees();
  search("S-1");
  // Far from today on purpose, so that a stored row shows which of the two dates was used.
  retype(entry("fee_date_entry"), "2001-02-03");
  retype(entry("received"), "300");
  retype(find<QComboBox>("fee_search_var")->lineEdit(), "S-2");  // typed, not searched
  click(button("save_btn"));
  // Stored for S-1 with the clock's date; the Date entry is not used.
  EXPECT_EQ(stored_fees(),
            std::vector<StoredFee>({{"S-1", 300, "Fee Payment (Rcpt: 7165)", today(), "Paid"}}));
  EXPECT_EQ(profile("Reg No:"), "S-1");
  EXPECT_EQ(find<QComboBox>("fee_search_var")->currentText(), "S-2");
  // 1500 - 300 = 1200 is the balance of S-1 after the reload. A switch to S-2, who has paid
  // nothing, would show 1500.00.
  EXPECT_EQ(amounts(), QStringList({"1200.00", "", "1200.00", "", "1200.00"}));

  // The changed Date reaches the printed receipt and the register.
  click(button("print_btn"));
  const auto previews = app->findChildren<ReceiptPreview*>();
  ASSERT_EQ(previews.size(), 1);
  EXPECT_TRUE(previews.front()->text().contains("\nDate      : 2001-02-03\n"));
}

// Clearing drops the student and the amounts, while the receipt number and the chosen month stay
// for the next entry.
TEST_F(CollectionTest, ClearFormEmptiesTheStudentButKeepsReceiptDateAndChoices) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  open_fees();
  search("S-1");
  // Differs from the number the form proposes, so a reset of the field would be noticed.
  retype(entry("receipt_entry"), "88");
  retype(entry("received"), "10");
  find<QComboBox>("month_cb")->setCurrentIndex(1);
  click(button("clear_btn"));
  EXPECT_EQ(find<QComboBox>("fee_search_var")->currentText(), "");
  for (const char* key : FeeCollectionTab::profile_keys()) EXPECT_EQ(profile(key), "-") << key;
  EXPECT_EQ(find<ListView>("dues_tree")->row_count(), 0);
  EXPECT_EQ(amounts(), QStringList({"0.00", "0.00", "0.00", "0.00", "0.00"}));
  EXPECT_EQ(entry("receipt_entry")->text(), "88");
  EXPECT_EQ(find<QComboBox>("month_cb")->currentText(), "Shrawan");
  // The refusal proves that the student itself is gone and not only the labels that described it.
  click(button("save_btn"));
  EXPECT_EQ(boxes->last(), box("error", "Error", "Please search and select a student first."));
}

// The text of a receipt is fixed when it is printed. The name of its file is settled only at the
// moment of saving.
TEST_F(CollectionTest, APrintedReceiptIsSavedByteForByteUnderItsNumber) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  open_fees();
  search("S-1");
  retype(entry("fee_date_entry"), "2026-01-15");
  click(button("print_btn"));
  auto* preview = app->findChildren<ReceiptPreview*>().value(0);
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->isModal());
  // The expected receipt is put together by hand from the values on the form and run through the
  // same formatter, so the comparison covers every field passed on.
  ReceiptFields expected;
  expected.receipt_no = "7165";
  expected.date = "2026-01-15";
  expected.reg_no = "S-1";
  expected.student_name = "Sita Rai";
  expected.course = "Arts";
  expected.symbol_no = "SYM-S-1";
  expected.dues = {{"Monthly Fee (Arts)", "1500.00"}};
  // With neither discount nor payment, the dues, the net and the balance are the same 1500.00.
  expected.total_dues = expected.net_payable = expected.balance = "1500.00";
  expected.discount = expected.received = "0.00";
  EXPECT_EQ(preview->text().toStdString(), receipt_text(expected));

  // The file carries the Receipt # at the click: "/" and "\" become "_", an empty one is kept.
  retype(entry("receipt_entry"), "A/7\\1");
  click(preview_button(preview, "preview_save_btn"));
  // Only the file name follows the changed number. The receipt inside still says 7165.
  EXPECT_EQ(file_bytes("prints/receipt_A_7_1.txt"), receipt_text(expected));
  retype(entry("receipt_entry"), "");
  click(preview_button(preview, "preview_save_btn"));
  EXPECT_EQ(file_bytes("prints/receipt_.txt"), receipt_text(expected));
  EXPECT_EQ(boxes->shown.at(boxes->shown.size() - 2),
            box("info", "Success", "Receipt saved to " + QDir::currentPath() + "/prints/receipt_.txt"));

  // Once Fee Billing is gone, the number it was opened with names the file; the text never changes.
  app->show_students();
  settle();
  click(preview_button(preview, "preview_save_btn"));
  // The field was emptied last, so the name with 7165 can only come from the number held by the
  // preview itself.
  EXPECT_EQ(file_bytes("prints/receipt_7165.txt"), receipt_text(expected));
}

}  // namespace
}  // namespace fees_test
