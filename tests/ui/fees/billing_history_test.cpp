// Billing History fills its list in slices: the first screenful at once, the rest between paints,
// until it holds exactly what the store lists.
#include "tests/ui/fees/fees_fixture.h"
#include "ui/shell/delay.h"

namespace fees_test {
namespace {

class HistoryTest : public FeesFixture {
 protected:
  void SetUp() override {
    FeesFixture::SetUp();
    register_all({testsupport::sample_student("S-1", "Sita Rai")});
    // 10,250 entries: a first page, one full slice and a short one.
    run_sql(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10250) "
        "INSERT INTO fees (reg_no, amount, description, date, status) "
        "SELECT 'S-1', i, 'Entry ' || i, '2025-01-01', 'Paid' FROM n");
  }

  QStringList invoice_column() const {
    QStringList numbers;
    auto* history = find<ListView>("history_tree");
    for (int row = 0; row < history->row_count(); ++row) numbers << history->cell(row, 0);
    return numbers;
  }
  static QStringList stored_order() {
    QStringList numbers;
    for (const store::FeeListingRow& f : store::get_all_fees()) numbers << QString::number(f.invoice_no);
    return numbers;
  }
};

TEST_F(HistoryTest, FirstScreenfulAtOnceThenTheRestInSlicesInTheStoresOrder) {
  open_fees();
  click_tab(find<QTabWidget>("fee_notebook"), 1);
  EXPECT_EQ(find<ListView>("history_tree")->row_count(), 100);
  EXPECT_EQ(invoice_column(), stored_order().mid(0, 100));
  // Nothing more before the first paint; the slices follow it, each scheduling the next.
  pass_time(0);
  EXPECT_EQ(find<ListView>("history_tree")->row_count(), 100);
  pass_time(kAfterFirstPaintMs);
  EXPECT_EQ(invoice_column(), stored_order());
  pass_time(kAfterFirstPaintMs);
  EXPECT_EQ(find<ListView>("history_tree")->row_count(), 10250);  // nothing more came
}

TEST_F(HistoryTest, ARefreshDuringTheFillStartsOverWithoutDoublingRows) {
  open_fees();
  click_tab(find<QTabWidget>("fee_notebook"), 1);
  store::add_fee("S-1", 5, "Later", "2025-01-04", "Paid");
  click(find<QPushButton>("refresh_btn"));
  for (int i = 0; i < 4; ++i) pass_time(kAfterFirstPaintMs);
  EXPECT_EQ(invoice_column(), stored_order());
  EXPECT_EQ(find<ListView>("history_tree")->cell(0, 4), "Later");
}

}  // namespace
}  // namespace fees_test
