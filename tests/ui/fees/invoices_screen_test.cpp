/*
 * Exercises the invoice list from store to preview: tests put students and fees in the store, open
 * the screen, work its search, view and refresh controls, then read back rows, recorded dialogs
 * and preview windows. The list holds what it read when last filled, so data is seeded before
 * open_screen or followed by a click on refresh. Dialogs collect in boxes->shown, which a test
 * clears when it must count afresh. Delayed filling moves on through pass_time, and the last part
 * checks column widths against font measurements.
 */
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>

#include "ui/fees/invoice_preview.h"
#include "ui/shell/type_scale.h"

#include "tests/ui/fees/invoices_fixture.h"
#include "ui/shell/delay.h"

namespace invoices_test {
namespace {

using ScreenTest = InvoicesFixture;

// Invoice numbers follow insertion order, 1 to 5. The orphan entry still uses up number 2, so the
// rows read 5, 4, 3, 1.
TEST_F(ScreenTest, BuildListsEveryInvoiceOfARegisteredStudentHighestNumberFirst) {
  register_student("S-1", "Sita Rai");
  register_student("S-2", "Ram Thapa");
  add_fee("S-1", 1500, "Admission Fee", "2025-01-05");
  add_fee("GONE", 700, "Orphan entry");  // no such student: no list can show it
  add_fee("S-2", 1250.5, "Monthly Fee (Arts)", "2025-02-01", "Discount");
  // An amount this large is listed in exponent form, 1e+16, while 1500 becomes 1500.0. The date is
  // listed as stored even though it is no date.
  add_fee("S-1", 1e16, "Large", "not a date");
  // Raw SQL puts a NULL description and an empty date in the table; both must come out as empty
  // cells.
  run_sql(
      "INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('S-2', 300, NULL, '', 'Paid')");
  open_screen();

  EXPECT_EQ(find<QLabel>("invoices_header_title")->text(), "🧾 INVOICE MANAGEMENT");
  EXPECT_EQ(inv_tree()->row_model()->headings(),
            QStringList({"Invoice #", "Reg No", "Student Name", "Amount", "Description", "Date", "Status"}));
  EXPECT_EQ(inv_tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(search_field()->text().isEmpty());
  ASSERT_EQ(inv_tree()->row_count(), 4);
  EXPECT_EQ(inv_tree()->row_cells(0), QStringList({"5", "S-2", "Ram Thapa", "300.0", "", "", "Paid"}));
  EXPECT_EQ(inv_tree()->row_cells(1),
            QStringList({"4", "S-1", "Sita Rai", "1e+16", "Large", "not a date", "Paid"}));
  EXPECT_EQ(inv_tree()->row_cells(2),
            QStringList({"3", "S-2", "Ram Thapa", "1250.5", "Monthly Fee (Arts)", "2025-02-01", "Discount"}));
  EXPECT_EQ(inv_tree()->row_cells(3),
            QStringList({"1", "S-1", "Sita Rai", "1500.0", "Admission Fee", "2025-01-05", "Paid"}));
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, SearchMatchesNumberRegNoOrNameTrimmedAndRefreshListsEverythingAgain) {
  register_student("AX", "Sita Rai");
  register_student("R-1", "Ram Thapa");
  register_student("NX", "Unit 1 Kid");
  for (int i = 1; i <= 21; ++i) add_fee("AX", 100);
  add_fee("R-1", 200);  // 22: its reg_no holds the digit
  add_fee("NX", 300);   // 23: its name holds the digit
  open_screen();
  ASSERT_EQ(inv_tree()->row_count(), 23);

  // Expected for "1": 23 by name, 22 by reg_no, then 21, 19 down to 10, and 1 by number. 20 has no
  // such digit, which leaves 14 rows.
  QStringList with_one = {"23", "22", "21"};
  for (int i = 19; i >= 10; --i) with_one << QString::number(i);
  with_one << "1";
  QStringList all_sita;
  for (int i = 21; i >= 1; --i) all_sita << QString::number(i);

  struct Case {
    QString typed;
    bool by_button;  // else Return in the entry
    QStringList expected;
  };
  // Typed % and _ act as wildcards. % matches all 23 rows; its expected list is read here, while
  // the array is built and no search has run yet. 2_ needs a character after the 2, so 20 to 23
  // match but 2 and 12 do not.
  const Case cases[] = {
      {"1", false, with_one},
      {"  1  ", true, with_one},
      {"SITA", false, all_sita},
      {" r-1 ", true, {"22"}},
      {"nobody", false, {}},
      {"%", true, listed_invoices()},
      {"2_", false, {"23", "22", "21", "20"}},
  };
  for (const Case& c : cases) {
    retype(search_field(), c.typed);
    if (c.by_button)
      click(button("search_btn"));
    else
      QTest::keyClick(search_field(), Qt::Key_Return);
    EXPECT_EQ(listed_invoices(), c.expected) << "search '" << c.typed.toStdString() << "'";
    // Trimming applies to the query alone: the entry keeps its spaces as typed.
    EXPECT_EQ(search_field()->text(), c.typed);
  }

  search("1");
  ASSERT_EQ(listed_invoices(), with_one);
  // Refresh has to drop the filter as well as clear the entry; with "1" still applied, 14 rows
  // would be listed instead of 23.
  click(button("refresh_btn"));
  EXPECT_TRUE(search_field()->text().isEmpty());
  EXPECT_EQ(inv_tree()->row_count(), 23);
  EXPECT_EQ(inv_tree()->cell(0, 0), "23");
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ScreenTest, ViewWithNothingSelectedWarnsAndOpensNothing) {
  register_student("S-1", "Sita Rai");
  add_fee("S-1", 1500);
  open_screen();

  click(button("view_btn"));

  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->last(),
            (testsupport::ShownDialog{"warning", "Warning", "Please select an invoice from the list.", ""}));
  EXPECT_TRUE(app->findChildren<InvoicePreview*>().isEmpty());
}

TEST_F(ScreenTest, ViewOfAnInvoiceGoneSinceTheListWasFilledShowsAnErrorAndOpensNothing) {
  register_student("S-1", "Sita Rai");
  register_student("S-2", "Ram Thapa");
  add_fee("S-1", 1500);
  add_fee("S-2", 900);
  open_screen();
  // One entry deleted, the other's student removed: neither can be read as an invoice now.
  run_sql("DELETE FROM fees WHERE invoice_no = 2");
  run_sql("DELETE FROM students WHERE reg_no = 'S-1'");

  // Row 0 is invoice 2, whose entry is deleted; row 1 is invoice 1, whose student is removed.
  // Clearing the dialogs on each pass lets the size check count one per click.
  for (int row : {0, 1}) {
    boxes->shown.clear();
    click_row(inv_tree(), row);
    click(button("view_btn"));
    ASSERT_EQ(boxes->shown.size(), 1u) << "row " << row;
    EXPECT_EQ(boxes->last(),
              (testsupport::ShownDialog{"error", "Error", "Could not retrieve invoice details.", ""}));
  }
  // A failed view does not refill the list, so both stale rows stay.
  EXPECT_EQ(listed_invoices(), QStringList({"2", "1"}));
  EXPECT_TRUE(app->findChildren<InvoicePreview*>().isEmpty());
}

TEST_F(ScreenTest, ViewOpensTheTopmostSelectedInvoiceInAPreviewThatOutlivesTheScreen) {
  register_student("S-1", "Sita Rai");
  register_student("S-2", "Ram Thapa");
  add_fee("S-1", 1500, "Admission Fee", "2025-01-05");
  add_fee("S-2", 1250.5, "Monthly Fee (Arts)", "2025-02-01");
  add_fee("S-1", 700, "Exam Fee", "2025-03-01");
  open_screen();
  ASSERT_EQ(listed_invoices(), QStringList({"3", "2", "1"}));

  // Selected bottom-up with Ctrl: the topmost of the two is invoice 2.
  click_row(inv_tree(), 2);
  click_row(inv_tree(), 1, Qt::ControlModifier);
  // Rows come back in ascending order although row 2 was clicked first, so the front one is the
  // topmost.
  ASSERT_EQ(inv_tree()->selected_rows(), std::vector<int>({1, 2}));
  click(button("view_btn"));

  EXPECT_TRUE(boxes->shown.empty());
  const auto previews = app->findChildren<InvoicePreview*>();
  ASSERT_EQ(previews.size(), 1);
  // QPointer turns null if the window is destroyed, so the last check can fail cleanly instead of
  // following a dangling pointer.
  QPointer<InvoicePreview> preview = previews.front();
  EXPECT_TRUE(preview->isWindow());
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->windowTitle(), "Invoice View - 2");
  const QStringList lines = part<QLabel>(preview, "document_text")->text().split('\n');
  // Stops the test before the indexing below, which reaches lines[18].
  ASSERT_GE(lines.size(), 19);
  // The number is centred in 25 columns: 12 spaces, one digit, 12 spaces.
  EXPECT_EQ(lines[4], "INVOICE NO: " + QString(12, ' ') + "2" + QString(12, ' '));
  EXPECT_EQ(lines[5], "Date      : 2025-02-01");
  EXPECT_EQ(lines[8], "Reg No    : S-2");
  EXPECT_EQ(lines[9], "Student   : Ram Thapa");
  // The 18-character description is padded to 25 columns, then come one space and the amount
  // right-aligned in 12: 5 spaces and 7 characters.
  EXPECT_EQ(lines[16], "Monthly Fee (Arts)" + QString(7 + 1 + 5, ' ') + "1250.50");
  // The total is right-aligned in 28 columns and keeps one decimal, 1250.5, unlike the 1250.50
  // above.
  EXPECT_EQ(lines[18], "Total Amount: " + QString(22, ' ') + "1250.5");

  // Saving writes the invoice of the number shown.
  click(part<QPushButton>(preview, "preview_save_btn"));
  QFile saved(QStringLiteral("prints/invoice_2.txt"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(saved.readAll()), part<QLabel>(preview, "document_text")->text());

  app->show_students();
  settle();
  EXPECT_TRUE(preview && preview->isVisible());
}

TEST_F(ScreenTest, ALongListShowsItsFirstRowsAtOnceFillsTheRestLaterAndASearchDropsTheOldFill) {
  register_student("S-1", "Sita Rai");
  register_student("R-7", "Ram Thapa");
  const int first = static_cast<int>(InvoicesScreen::kFirstRows);
  // Two full pages and 5 more rows remain after the first ones, so the fill also has to cope with
  // a short last page.
  const int total = first + 2 * static_cast<int>(InvoicesScreen::kPageRows) + 5;
  std::vector<store::NewFeeEntry> entries;
  for (int i = 1; i <= total; ++i)
    entries.push_back({i % 2 ? "S-1" : "R-7", 1.0 * i, "Fee", "2025-01-05", "Paid"});
  ASSERT_TRUE(store::add_fees(entries).ok);
  QStringList every, of_r7;
  for (int i = total; i >= 1; --i) {
    every << QString::number(i);
    if (i % 2 == 0) of_r7 << QString::number(i);
  }

  open_screen();
  EXPECT_EQ(listed_invoices(), every.mid(0, first));  // the first screenful, newest first
  pass_time(0);
  EXPECT_EQ(listed_invoices(), every.mid(0, first));  // the pages wait for the first paint
  pass_time(kAfterFirstPaintMs);
  EXPECT_EQ(listed_invoices(), every);

  // A search while the list is still filling lists its own matches only, each once.
  click(button("refresh_btn"));
  // Confirms that the refill has only begun when the search starts. If it survived the search, it
  // would add S-1 rows or repeat R-7 ones.
  ASSERT_EQ(inv_tree()->row_count(), first);
  search("R-7");
  pass_time(kAfterFirstPaintMs);
  EXPECT_EQ(listed_invoices(), of_r7);
  // The dropped fill must not leave a delayed call behind either.
  EXPECT_EQ(testsupport::ManualDelays::get().waiting(), 0);
  EXPECT_TRUE(boxes->shown.empty());
}

}  // namespace
}  // namespace invoices_test

namespace invoices_test {
namespace {

using FitTest = InvoicesFixture;

// Every heading and every value of the list is as wide as its column allows, without cutting.
void expect_nothing_cut(ListView* list) {
  // Headings and cells use different fonts, so each needs its own metrics.
  const QFontMetrics heading(font_of(TypeRole::heading));
  const QFontMetrics cell(list->font());
  const QStringList headings = list->row_model()->headings();
  for (int column = 0; column < headings.size(); ++column) {
    const int width = list->columnWidth(column);
    // The column must exceed the text by 20 pixels for a heading and 6 for a value: an 80-pixel
    // heading needs a column of at least 100.
    EXPECT_LE(heading.horizontalAdvance(headings[column]) + 20, width) << headings[column].toStdString();
    for (int row = 0; row < list->row_count(); ++row)
      EXPECT_LE(cell.horizontalAdvance(list->cell(row, column)) + 6, width)
          << headings[column].toStdString() << " row " << row << ": "
          << list->cell(row, column).toStdString();
  }
}

TEST_F(FitTest, At1100x680NoHeadingOrValueIsCutAndShortValuesNeedNoSidewaysScrolling) {
  register_student("S-1", "Sita Rai");
  add_fee("S-1", 1500, "Monthly Fee");
  sign_in_small();
  open_screen();
  expect_nothing_cut(inv_tree());
  // The columns give way to the view rather than run past it.
  int total = 0;
  // Seven is the number of headings. A sum within the viewport's width means no sideways
  // scrolling.
  for (int column = 0; column < 7; ++column) total += inv_tree()->columnWidth(column);
  EXPECT_LE(total, inv_tree()->viewport()->width());

  // Long values widen their columns; the list then scrolls sideways rather than cut them.
  register_student("REG-2025-000123", "Siddhartha Bahadur Shrestha-Karmacharya");
  add_fee("REG-2025-000123", 1234567.5, "Computer Science and Information Technology, Semester 3",
          "2025-01-05", "Discount");
  // The new entry is not listed until this refresh, which must widen columns already fitted to the
  // short row.
  click(button("refresh_btn"));
  ASSERT_EQ(inv_tree()->row_count(), 2);
  expect_nothing_cut(inv_tree());
}

}  // namespace
}  // namespace invoices_test
