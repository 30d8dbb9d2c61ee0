#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "store/fees.h"
#include "tests/support/db.h"
#include "tests/support/sql_helpers.h"

namespace {

// Pages of every size, read one below the other, give exactly the whole listing: the same rows in
// the same order, an unregistered student's entries left out as there.
TEST(FeesPage, PagesBelowOneAnotherMakeTheWholeListing) {
  testsupport::init_test_db();
  testsupport::add_student("S-1", "Sita Rai");
  testsupport::add_student("S-2", "Hari KC");
  for (int i = 0; i < 7; ++i) {
    store::add_fee(i % 3 == 2 ? "ghost" : (i % 2 ? "S-1" : "S-2"), 100 + i, "Entry", "2025-01-01", "Paid");
  }
  const std::vector<store::FeeListingRow> whole = store::get_all_fees();
  ASSERT_EQ(whole.size(), 5u);
  for (int limit : {1, 2, 4, 5, 100}) {
    std::vector<store::FeeListingRow> joined;
    std::optional<std::int64_t> before;
    int pages = 0;
    while (true) {
      const std::vector<store::FeeListingRow> page = store::get_fees_page(before, limit);
      ASSERT_LE(page.size(), static_cast<std::size_t>(limit));
      joined.insert(joined.end(), page.begin(), page.end());
      ++pages;
      if (page.size() < static_cast<std::size_t>(limit)) break;
      before = page.back().invoice_no;
    }
    EXPECT_EQ(joined, whole) << "limit " << limit;
    EXPECT_EQ(pages, static_cast<int>(whole.size()) / limit + 1) << "limit " << limit;
  }
}

}  // namespace
