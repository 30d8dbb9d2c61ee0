#include "ui/shell/row_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "tests/support/manual_delays.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/shell/list_view.h"

namespace {

using testsupport::ManualDelays;

std::vector<ListRow> numbered(int count, const QString& prefix = QStringLiteral("R")) {
  std::vector<ListRow> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) rows.push_back({{prefix + QString::number(i), QString::number(i * 7)}, {}});
  return rows;
}

class RowModelSlicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = &ManualDelays::install();
    model.set_headings({"Reg No", "Amount"});
  }
  void TearDown() override { ManualDelays::uninstall(); }

  // Every row in order, as given.
  void expect_rows(int count, const QString& prefix = QStringLiteral("R")) {
    ASSERT_EQ(model.row_count(), count);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(model.cell(i, 0), prefix + QString::number(i)) << "row " << i;
      ASSERT_EQ(model.cell(i, 1), QString::number(i * 7)) << "row " << i;
    }
  }

  ManualDelays* clock = nullptr;
  RowModel model;
};

TEST_F(RowModelSlicesTest, FirstRowsAtOnceTheRestOneSliceAtATimeThenExactlyAll) {
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy filled(&model, &RowModel::filled);

  model.set_rows_in_slices(numbered(1003), 10, 100);
  expect_rows(10);
  EXPECT_TRUE(model.is_filling());
  EXPECT_EQ(filled.count(), 0);
  // One slice waits at a time, each queueing the next: the loop paints between them.
  EXPECT_EQ(clock->waiting(), 1);

  clock->advance(0);
  expect_rows(1003);
  EXPECT_FALSE(model.is_filling());
  EXPECT_EQ(filled.count(), 1);
  EXPECT_EQ(clock->waiting(), 0);

  // Rows that all fit the first part are in at once, filled() with them.
  model.set_rows_in_slices(numbered(5), 10, 100);
  expect_rows(5);
  EXPECT_EQ(filled.count(), 2);
  EXPECT_EQ(clock->waiting(), 0);
  model.set_rows_in_slices({}, 10, 100);
  expect_rows(0);
  EXPECT_EQ(filled.count(), 3);
}

TEST_F(RowModelSlicesTest, AnotherFillDropsTheSlicesStillWaiting) {
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy filled(&model, &RowModel::filled);

  // A search typed while the whole list is still filling: only the new rows remain.
  model.set_rows_in_slices(numbered(500), 20, 50);
  model.set_rows_in_slices(numbered(130, QStringLiteral("S")), 20, 50);
  clock->advance(0);
  expect_rows(130, QStringLiteral("S"));
  EXPECT_EQ(filled.count(), 1);

  for (auto replace : {+[](RowModel& m) { m.set_rows(numbered(3)); }, +[](RowModel& m) { m.clear_rows(); }}) {
    model.set_rows_in_slices(numbered(500, QStringLiteral("S")), 20, 50);
    replace(model);
    clock->advance(0);
    EXPECT_LE(model.row_count(), 3);
    EXPECT_FALSE(model.is_filling());
  }
  EXPECT_EQ(filled.count(), 1);

  // An appended row comes after every row of the fill, which it completes.
  model.set_rows_in_slices(numbered(300), 20, 50);
  model.append_row({{"last", "0"}, {}});
  ASSERT_EQ(model.row_count(), 301);
  EXPECT_EQ(model.cell(299, 0), "R299");
  EXPECT_EQ(model.cell(300, 0), "last");
  EXPECT_EQ(filled.count(), 2);
  clock->advance(0);
  EXPECT_EQ(model.row_count(), 301);

  model.set_rows_in_slices(numbered(300), 20, 50);
  model.finish_filling();
  expect_rows(300);
  EXPECT_EQ(filled.count(), 3);
}

TEST_F(RowModelSlicesTest, ExportWhileFillingWritesEveryRow) {
  auto& boxes = testsupport::ScriptedDialogs::install();
  ListView list(nullptr, {{"Reg No"}, {"Amount"}});
  list.set_rows_in_slices(numbered(250), 10, 40);
  ASSERT_TRUE(list.is_filling());
  const QString path = QString::fromStdString((std::filesystem::current_path() / "all.csv").string());
  boxes.file_names.push_back(path);
  list.export_action()->trigger();
  EXPECT_EQ(boxes.last(), (testsupport::ShownDialog{"info", "Success", "Exported 250 rows to " + path}));
  EXPECT_EQ(list.row_count(), 250);
  EXPECT_FALSE(list.is_filling());
}

}  // namespace

namespace {

// Rows whose tag shares `probe`'s text: once every such row is freed, `probe` is its only holder.
std::vector<ListRow> sharing(std::size_t count, const QString& probe) {
  std::vector<ListRow> rows(count);
  for (ListRow& row : rows) row = {{QStringLiteral("R")}, probe};
  return rows;
}

TEST(RowModelFreeing, ReplacedRowsOfAnySizeAreFreedAfterTheClickAndNoneIsKept) {
  // Below the worker's size, the worker's sizes, and the sizes freed in slices after the paint.
  for (const std::size_t count : {std::size_t{500}, std::size_t{30000}, std::size_t{250000}}) {
    SCOPED_TRACE(count);
    const QString probe = QStringLiteral("tag-%1").arg(count);
    RowModel model;
    model.set_headings({"Reg No"});
    model.set_rows(sharing(count, probe));
    EXPECT_FALSE(probe.isDetached());
    model.set_rows({});
    if (count >= 100000) {
      EXPECT_FALSE(probe.isDetached()) << "a large set is not freed inside the click";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.isDetached(); }, 30000))
        << "every replaced row is freed in the end";
  }
}

}  // namespace
