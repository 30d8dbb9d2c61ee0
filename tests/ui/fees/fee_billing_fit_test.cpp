// Fee Billing at the smallest window the program supports (1100 × 680), with long values: no value
// cut without a sign, amounts never cut, Bal in sight.
#include <QFontMetrics>
#include <QHeaderView>

#include "tests/ui/fees/fees_fixture.h"
#include "ui/shell/eliding.h"
#include "ui/shell/type_scale.h"

namespace fees_test {
namespace {

// Signs in and shrinks the main window before each test body runs, so a screen opened later is
// laid out at the small size from the start.
class FitTest : public FeesFixture {
 protected:
  void SetUp() override {
    FeesFixture::SetUp();
    sign_in();
    // A maximized window would not keep the size asked for, so the state goes back to normal
    // before the resize.
    root->setWindowState(Qt::WindowNoState);
    root->resize(1100, 680);
    settle();
  }

  // Every cell of the list fits its column (with the cell's margins).
  static void expect_cells_fit(ListView* list, const std::vector<int>& columns) {
    const QFontMetrics metrics(list->font());
    // A text that measures 60 px needs a column of at least 68. A list without rows passes
    // unchecked, so callers make sure that there is something to measure.
    for (int column : columns)
      for (int row = 0; row < list->row_count(); ++row)
        EXPECT_LE(metrics.horizontalAdvance(list->cell(row, column)) + 8, list->columnWidth(column))
            << list->objectName().toStdString() << " column " << column << ": "
            << list->cell(row, column).toStdString();
  }
};

TEST_F(FitTest, LongNamesElideWithTooltipAndBalStaysInSight) {
  const std::string name(92, 'N');
  store::StudentRecord student = testsupport::sample_student("S-1", "Aishwarya " + name);
  student.address = "Ward 12, Maharajgunj Chakrapath, Kathmandu Metropolitan City, Bagmati Province";
  register_all({student});
  open_fees();
  // Long content could force a window wider than asked. The width is asserted first, because the
  // fit checks below would mean little in a wider window.
  ASSERT_EQ(root->width(), 1100);
  search("S-1");
  settle();

  int elided = 0;
  // The text drawn is measured against the space inside the label, in the label's own font. text()
  // keeps the full value throughout, and only shown_text() may be shortened.
  for (ElidingLabel* value : screen->findChildren<ElidingLabel*>("profile_value")) {
    const QFontMetrics metrics(value->font());
    EXPECT_LE(metrics.horizontalAdvance(value->shown_text()), value->contentsRect().width())
        << value->text().toStdString();
    if (value->is_elided()) {
      ++elided;
      EXPECT_TRUE(value->shown_text().endsWith(QStringLiteral("…"))) << value->shown_text().toStdString();
      EXPECT_EQ(value->toolTip(), value->text());
    } else {
      // A tooltip on a value shown whole would only repeat it, so it has to be empty.
      EXPECT_EQ(value->toolTip(), "");
    }
  }
  EXPECT_GE(elided, 2);                                            // the name and the address at least
  EXPECT_EQ(profile("Name:").toStdString(), "Aishwarya " + name);  // the value itself is whole

  auto* dues = find<ListView>("dues_tree");
  // Section positions count from the left edge of the visible area. Position plus width therefore
  // gives the right edge of Bal, which must not lie past the viewport.
  const int bal_right = dues->header()->sectionViewportPosition(5) + dues->header()->sectionSize(5);
  EXPECT_LE(bal_right, dues->viewport()->width());
  // Columns 2 to 5 hold Dues, Paid, Disc and Bal. Particulars, column 1, is left out.
  expect_cells_fit(dues, {2, 3, 4, 5});
}

TEST_F(FitTest, SevenDigitAmountsAndReceiptParticularsAreNeverCut) {
  register_all({testsupport::sample_student("S-1", "Sita Rai")});
  // With this fee and the payment below, the reloaded row holds 1250000.00, 1000000.00 and a
  // balance of 250000.00.
  store::upsert_course_fee("Arts", 1250000);
  open_fees();
  search("S-1");
  retype(entry("received"), "1000000");
  click(button("save_btn"));
  settle();
  auto* dues = find<ListView>("dues_tree");
  expect_cells_fit(dues, {2, 3, 4, 5});
  EXPECT_LE(dues->header()->sectionViewportPosition(5) + dues->header()->sectionSize(5),
            dues->viewport()->width())
      << "Bal is out of sight";

  click_tab(find<QTabWidget>("fee_notebook"), 1);
  settle();
  auto* history = find<ListView>("history_tree");
  // Asserted first, so that the width check on column 4 really measures a receipt text.
  ASSERT_EQ(history->cell(0, 4), "Fee Payment (Rcpt: 7165)");
  expect_cells_fit(history, {0, 3, 4, 5, 6});
  expect_cells_fit(find<ListView>("receipts_tree"), {0, 1, 4, 5, 6});
  // The headings too.
  const QFontMetrics headings(font_of(TypeRole::heading));
  // Headings use a font of their own, so they are measured apart from the cells, with 20 px to
  // spare.
  EXPECT_LE(headings.horizontalAdvance("Particulars") + 20, history->columnWidth(4));
}

}  // namespace
}  // namespace fees_test
