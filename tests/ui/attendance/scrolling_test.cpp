#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include "tests/support/fits.h"
#include "tests/ui/attendance/attendance_fixture.h"
#include "ui/shell/building_blocks.h"

namespace attendance_test {
namespace {

class Scrolling : public AttendanceFixture {
 protected:
  // Forty students, each marked on the 2nd and the 3rd of May 2024 and today.
  void SetUp() override {
    AttendanceFixture::SetUp();
    for (int i = 1; i <= 40; ++i) {
      const std::string reg_no = "S-" + std::to_string(i);
      register_all({{reg_no, "Student " + std::to_string(i)}});
      mark(reg_no, "2024-05-02", "P");
      mark(reg_no, "2024-05-03", "A");
      mark(reg_no, today(), "L");
    }
  }

  // The Attendance screen in a window of the smallest size the main window allows.
  void open_small() {
    sign_in();
    root->setWindowState(Qt::WindowNoState);
    root->resize(1100, 680);
    open_screen();
    settle();
  }

  // Turns the wheel over the middle of the list by `notches` (positive: down).
  static void turn_wheel(QAbstractScrollArea* list, int notches) {
    QWidget* port = list->viewport();
    const QPointF at = QRectF(port->rect()).center();
    QWheelEvent wheel(at, QPointF(port->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &wheel);
    settle();
  }
};

TEST_F(Scrolling, TheWheelMovesEveryListUnderThePointerAndLongListsShowABar) {
  open_small();
  auto* notebook = find<QTabWidget>("att_notebook");
  retype(entry("start_date_ent"), "2024-05-01");
  retype(entry("end_date_ent"), "2024-05-31");
  click(button("filter_btn"));
  retype(entry("summary_month_ent"), "2024-05");
  click(button("summary_load_btn"));

  struct Case {
    int tab;
    const char* list;
    int rows;
  };
  for (const Case& c : {Case{0, "matrix_tree", 40}, Case{2, "range_tree", 80}, Case{4, "summary_tree", 40}}) {
    click_tab(notebook, c.tab);
    settle();
    auto* list = find<ListView>(c.list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->row_count(), c.rows) << c.list;
    QScrollBar* bar = list->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible()) << c.list << ": rows out of sight but no bar";
    ASSERT_GT(bar->maximum(), 0) << c.list;
    EXPECT_EQ(bar->value(), 0) << c.list;
    turn_wheel(list, 2);
    EXPECT_GT(bar->value(), 0) << c.list << " did not move down";
    const int down = bar->value();
    turn_wheel(list, -1);
    EXPECT_LT(bar->value(), down) << c.list << " did not move up";
  }
  // The wheel over the fixed names moves the days' rows with them.
  click_tab(notebook, 0);
  settle();
  auto* names = find<QTreeView>("matrix_names");
  turn_wheel(names, 3);
  EXPECT_GT(names->verticalScrollBar()->value(), 0);
  EXPECT_EQ(matrix()->verticalScrollBar()->value(), names->verticalScrollBar()->value());
}

TEST_F(Scrolling, AtTheSmallestWindowTodayIsInViewAndTheNamesStayWhileTheDaysScroll) {
  open_small();
  ListView* tree = matrix();
  auto* names = find<QTreeView>("matrix_names");
  ASSERT_TRUE(tree && names);
  QScrollBar* days = tree->horizontalScrollBar();
  ASSERT_GT(days->maximum(), 0) << "the days fit: nothing to check";
  const int fixed = tree->columnWidth(0) + tree->columnWidth(1);

  // Today's column opens in sight, right of the names.
  const int today_column = common::today_local().day + 1;
  const QRect today_cell = tree->visualRect(tree->row_model()->index(0, today_column));
  EXPECT_GE(today_cell.left(), fixed);
  EXPECT_LE(today_cell.right(), tree->viewport()->width());
  EXPECT_EQ(tree->cell(0, today_column), "L");

  // The names are drawn over the matrix's left edge, whichever day is scrolled to.
  for (auto action : {QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderPageStepAdd,
                      QAbstractSlider::SliderToMaximum}) {
    days->triggerAction(action);
    settle();
    const int value = days->value();
    EXPECT_TRUE(names->isVisible());
    EXPECT_EQ(names->geometry().topLeft(), QPoint(tree->frameWidth(), tree->frameWidth())) << value;
    EXPECT_EQ(names->viewport()->width(), fixed) << value;
    const QRect name = names->visualRect(names->model()->index(0, 1));
    EXPECT_TRUE(names->viewport()->rect().contains(name)) << value;
    EXPECT_EQ(names->model()->index(0, 1).data().toString(), "Student 1");
    // The day under the names' right edge moves with the bar.
    EXPECT_EQ(tree->header()->sectionViewportPosition(2),
              tree->columnWidth(0) + tree->columnWidth(1) - value);
  }

  // Up and down, the names follow the days.
  tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
  settle();
  EXPECT_EQ(names->verticalScrollBar()->value(), tree->verticalScrollBar()->value());
  const int top_row = names->indexAt(QPoint(5, 5)).row();
  EXPECT_GT(top_row, 0);
  EXPECT_EQ(top_row, tree->indexAt(QPoint(tree->viewport()->width() - 5, 5)).row());
  EXPECT_TRUE(names->viewport()->rect().contains(names->visualRect(names->model()->index(39, 1))));

  // Picking a name selects the student's row without moving the days.
  days->triggerAction(QAbstractSlider::SliderToMaximum);
  click_name(39);
  EXPECT_EQ(selected_reg_nos(), QStringList({"S-40"}));
  EXPECT_EQ(days->value(), days->maximum());
}

// The bar above Today's Presence holds a long date, an entry, two buttons and a legend: at the
// smallest window the date elides and the entry narrows, so nothing runs under a neighbour.
TEST_F(Scrolling, AtTheSmallestWindowTodaysBarKeepsItsTextsClearOfEachOther) {
  open_small();
  click_tab(find<QTabWidget>("att_notebook"), 1);
  settle();
  testsupport::expect_texts_fit(find<QWidget>("today_bar"));
}

// Six tabs side by side: at the smallest window every tab is in sight (none behind scroll arrows),
// drawn with less room beside its title; in a wider window the tabs keep their usual room.
TEST_F(Scrolling, EveryTabIsInSightAtTheSmallestWindowAndKeepsItsRoomInAWideOne) {
  open_small();
  QTabBar* bar = find<QTabWidget>("att_notebook")->tabBar();
  ASSERT_EQ(bar->count(), 6);
  auto all_in_sight = [bar] {
    for (int i = 0; i < bar->count(); ++i)
      if (!bar->rect().contains(bar->tabRect(i))) return false;
    return true;
  };
  EXPECT_TRUE(all_in_sight());
  const int narrow = bar->tabRect(0).width();

  root->resize(1920, 1080);
  settle();
  EXPECT_TRUE(all_in_sight());
  EXPECT_EQ(bar->tabRect(0).width(), narrow + 2 * (kTabSide - kTightTabSide));

  root->resize(1100, 680);
  settle();
  EXPECT_TRUE(all_in_sight());
  EXPECT_EQ(bar->tabRect(0).width(), narrow);
}

}  // namespace
}  // namespace attendance_test
