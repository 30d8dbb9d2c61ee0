/*
 * Checks the list widget and its row model by what a user would see: selection after real clicks,
 * pixel colours, column widths and the tooltips of cut cells. Most tests build a themed window
 * through the fixture, load rows, then click, resize or grab an image and compare. The model's own
 * consistency is checked separately, without a window. Sizes and colours are read from the shown
 * widget, so the window must be exposed, and resizes processed, before measuring.
 */
#include "ui/shell/list_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "ui/shell/theme.h"
#include "ui/shell/type_scale.h"

namespace {

// The rows carry no tag; tests that need tags write their rows out in full.
std::vector<ListRow> rows_of(std::initializer_list<QStringList> cells) {
  std::vector<ListRow> rows;
  for (const QStringList& row : cells) rows.push_back({row, {}});
  return rows;
}

// A shown list in a window of a known size, under the program's theme.
class ListViewTest : public ::testing::Test {
 protected:
  // The window owns the returned list. A second call replaces the window and destroys the list
  // made before it, so earlier pointers must not be used afterwards.
  ListView* show(std::vector<ListColumn> columns, ListSelection selection = ListSelection::single) {
    apply_theme();
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new ListView(nullptr, std::move(columns), selection);
    column->addWidget(view);
    window->resize(600, 400);
    window->show();
    // Positions and grabbed pixels mean little until the window is really on screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return view;
  }

  void click_row(ListView* view, int row, Qt::KeyboardModifiers modifiers = {}) {
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the list
    // itself.
    const QRect cell = view->visualRect(view->row_model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  QColor drawn_at(ListView* view, int row, int column) {
    const QRect cell = view->visualRect(view->row_model()->index(row, column));
    // The point lies two pixels in from the top right corner, clear of short left-aligned text, so
    // it reads the row's background.
    return view->viewport()->grab().toImage().pixelColor(cell.right() - 2, cell.top() + 2);
  }

  // Whether the cell (row, column) is drawn cut: hovering it shows its text as a tooltip. (A tip
  // once shown fades out only later, so the tip's text tells whose it is.)
  static bool is_cut(ListView* view, int row, int column) {
    QToolTip::hideText();
    const QRect cell = view->visualRect(view->row_model()->index(row, column));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    // The event is sent straight to the viewport, so no hover delay has to pass.
    QApplication::sendEvent(view->viewport(), &hover);
    return QToolTip::isVisible() && QToolTip::text() == view->cell(row, column);
  }

  std::unique_ptr<QWidget> window;
};

TEST_F(ListViewTest, ModelStaysConsistentThroughReloadsAppendsTagsAndAlignment) {
  RowModel model;
  // In fatal mode the tester aborts at the first broken model rule, so the steps below are the
  // real check and the final counts are secondary. They include a row with too few cells and one
  // with too many.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.set_headings({"Reg No", "Name", "Course"});
  model.set_rows(rows_of({{"R1", "Ann", "Python"}, {"R2", "Bob"}}));
  model.set_tag("P", {QColor("#eafaf1"), QColor("#1e8449")});
  model.append_row({{"R3", "Cy", "Java", "extra"}, "P"});
  model.set_alignment(1, Qt::AlignCenter);
  model.set_row_height(35);
  model.set_rows(rows_of({{"R9"}}));
  model.clear_rows();
  model.set_headings({"Only"});
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 1);
}

TEST_F(ListViewTest, ReloadEmptiesBeforeItInsertsAndCellsReadBack) {
  ListView* view = show({{"Reg No"}, {"Name"}, {"Course"}});
  view->set_rows(rows_of({{"R1", "Ann", "Python"}, {"R2", "Bob", "Java"}, {"R3", "Cy", "C"}}));
  view->select_rows({2});
  // The first row lacks a cell, which reads back as empty text. The second has one too many, which
  // is dropped. The new set is also shorter than the selected index 2.
  view->set_rows(rows_of({{"R7", "Dee"}, {"R8", "Eve", "Go", "ignored"}}));

  EXPECT_EQ(view->row_count(), 2);
  EXPECT_EQ(view->row_cells(0), QStringList({"R7", "Dee", ""}));
  EXPECT_EQ(view->row_cells(1), QStringList({"R8", "Eve", "Go"}));
  // A row outside the list reads as empty text.
  EXPECT_EQ(view->cell(5, 0), QString());
  EXPECT_EQ(view->topmost_selected_row(), -1) << "a reload drops the old selection";
  EXPECT_EQ(view->header()->count(), 3);
  EXPECT_EQ(view->row_model()->headerData(1, Qt::Horizontal).toString(), "Name");

  view->append_row({{"R9", "Fay", "C"}, {}});
  view->clear_rows();
  EXPECT_EQ(view->row_count(), 0);
}

TEST_F(ListViewTest, TopmostSelectedRowIsTheSmallestIndexNotTheFirstClicked) {
  ListView* view = show({{"Reg No"}, {"Name"}}, ListSelection::extended);
  view->set_rows(rows_of({{"R0"}, {"R1"}, {"R2"}, {"R3"}, {"R4"}}));
  EXPECT_EQ(view->topmost_selected_row(), -1);

  // The clicks go 3, 1, 4, so a list that reported click order would give 3 as the topmost row
  // instead of 1.
  click_row(view, 3);
  click_row(view, 1, Qt::ControlModifier);
  click_row(view, 4, Qt::ControlModifier);
  EXPECT_EQ(view->selected_rows(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(view->topmost_selected_row(), 1);

  // A plain click drops the earlier selection and sets the anchor, from which the Shift click
  // extends to give 0, 1, 2.
  click_row(view, 0);
  click_row(view, 2, Qt::ShiftModifier);
  EXPECT_EQ(view->selected_rows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ListViewTest, SingleSelectionKeepsOneRow) {
  ListView* view = show({{"Reg No"}});
  view->set_rows(rows_of({{"R0"}, {"R1"}, {"R2"}}));
  click_row(view, 2);
  // In single mode, Ctrl moves the selection instead of adding to it.
  click_row(view, 0, Qt::ControlModifier);
  EXPECT_EQ(view->selected_rows(), (std::vector<int>{0}));
  // Row 7 does not exist and is passed over; of the remaining two, the last one given stays
  // selected.
  view->select_rows({1, 2, 7});
  EXPECT_EQ(view->selected_rows(), (std::vector<int>{2}));
}

TEST_F(ListViewTest, TaggedRowsAreDrawnInTheirColoursAndSelectionInTheThemeBlue) {
  ListView* view = show({{"Reg No"}, {"Status"}}, ListSelection::extended);
  view->tag_configure("P", QColor("#eafaf1"), QColor("#1e8449"));
  view->tag_configure("A", QColor("#fdedec"), QColor("#b03a2e"));
  // The last row carries a tag that was never configured. It keeps its tag but is drawn like an
  // untagged row.
  view->set_rows({{{"R1", "P"}, "P"}, {{"R2", "A"}, "A"}, {{"R3", ""}, ""}, {{"R4", "?"}, "unknown"}});

  EXPECT_EQ(drawn_at(view, 0, 1).name(), "#eafaf1");
  EXPECT_EQ(drawn_at(view, 1, 1).name(), "#fdedec");
  EXPECT_EQ(drawn_at(view, 2, 1).name(), "#ffffff");
  EXPECT_EQ(drawn_at(view, 3, 1).name(), "#ffffff");
  const QModelIndex present = view->row_model()->index(0, 0);
  EXPECT_EQ(present.data(Qt::ForegroundRole).value<QBrush>().color().name(), "#1e8449");
  // An invalid value leaves the text colour to the view, where a made-up default would override
  // it.
  EXPECT_FALSE(view->row_model()->index(3, 0).data(Qt::ForegroundRole).isValid());
  EXPECT_EQ(view->row_tag(1), "A");

  view->select_rows({0, 2});
  EXPECT_EQ(drawn_at(view, 0, 1).name(), "#3498db");
  EXPECT_EQ(drawn_at(view, 2, 1).name(), "#3498db");
  // Row 1 is not selected, so it keeps its tag colour between two blue rows.
  EXPECT_EQ(drawn_at(view, 1, 1).name(), "#fdedec");

  // Colours given to a tag later reach the rows already carrying it.
  view->tag_configure("A", QColor("#fef9e7"), QColor("#b7770d"));
  EXPECT_EQ(drawn_at(view, 1, 1).name(), "#fef9e7");
}

TEST_F(ListViewTest, ThemeGivesRowHeightHeadingAndFonts) {
  ListView* view = show({{"Reg No"}});
  view->set_rows(rows_of({{"R1"}, {"R2"}}));
  EXPECT_EQ(view->visualRect(view->row_model()->index(1, 0)).height(), 35);
  EXPECT_EQ(view->font().pointSize(), 11);
  const QImage heading = view->header()->grab().toImage();
  // Three pixels below the top edge is above the heading's text, so this reads the background.
  EXPECT_EQ(heading.pixelColor(view->columnWidth(0) / 2, 3).name(), "#f8f9fa");

  view->set_visible_rows(5);
  // Five rows of 35 pixels add 175 to the height of the header.
  EXPECT_EQ(view->sizeHint().height(), view->header()->sizeHint().height() + 5 * 35);
}

TEST_F(ListViewTest, StretchingColumnsShareTheWidthAndOthersKeepTheirs) {
  ListView* fixed = show({{"A", 120}, {"B", 80}});
  EXPECT_EQ(fixed->columnWidth(0), 120);
  EXPECT_EQ(fixed->columnWidth(1), 80);

  ListView* view =
      show({{"Reg", 100}, {"Name", 150, Qt::AlignCenter, true}, {"Course", 150, Qt::AlignRight, true}});
  // The widths shrink and then grow, so a result that depended on the previous width would show.
  for (int width : {800, 500, 700}) {
    SCOPED_TRACE(width);
    window->resize(width, 300);
    QCoreApplication::processEvents();
    const int viewport = view->viewport()->width();
    // The preferred widths add up to 400, and the two stretching columns halve what is left. A
    // viewport of 700 pixels leaves 300, so the name column becomes 150 + 150 = 300. An odd
    // remainder explains the tolerance of one pixel.
    const int spare = viewport - 400;
    EXPECT_EQ(view->columnWidth(0), 100);
    EXPECT_EQ(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2), viewport);
    EXPECT_NEAR(view->columnWidth(1), 150 + spare / 2, 1);  // NOLINT(bugprone-integer-division): whole pixels
  }
  view->set_rows(rows_of({{"R1", "Ann", "Python"}}));
  EXPECT_EQ(view->row_model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignCenter);
  EXPECT_EQ(view->row_model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight);
  // A column given no alignment falls back to left, vertically centred.
  EXPECT_EQ(view->row_model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignLeft | Qt::AlignVCenter);
}

// Equal shares would cut a long name while the short columns beside it have room to spare: the name
// takes what they spare, down to what their own texts need. Where even that is too little, every
// short column stays whole and only the name is cut; headings are never cut.
TEST_F(ListViewTest, AStretchingColumnTooNarrowForItsValueTakesTheRoomOthersSpare) {
  const QString name = QStringLiteral("Maximiliana Alexandrina Bhattarai-Wolfenschiessen");
  const QString huge = name + name + name;
  const Qt::Alignment centred = Qt::AlignCenter;
  ListView* view = show({{"Reg No", 150, centred, true},
                         {"Student Name", 300, centred, true},
                         {"Balance (Rs)", 150, centred, true},
                         {"Status", 60}});
  const int name_width = view->fontMetrics().horizontalAdvance(name);
  struct Case {
    int window_width;
    QString value;
    bool name_cut;
  };
  // The first case leaves about 360 pixels for the two short stretching columns once Status has
  // its 60. The second and third share a width of 600, so the new values alone, without a resize,
  // must make the columns divide the room again.
  for (const Case& c : {Case{name_width + 420, name, false}, Case{600, huge, true}, Case{600, name, true},
                        Case{520, huge, true}}) {
    SCOPED_TRACE(c.window_width);
    view->set_rows(rows_of({{"REG031", c.value, "1250000.00", "Paid"}, {"REG032", "Ann", "0.00", "Paid"}}));
    window->resize(c.window_width, 300);
    QCoreApplication::processEvents();
    for (int column : {0, 2, 3}) EXPECT_FALSE(is_cut(view, 0, column)) << column;
    EXPECT_EQ(is_cut(view, 0, 1), c.name_cut);
    // Headings have a font of their own, so measuring them with the list's font would give the
    // wrong minimum.
    const QFontMetrics headings(font_of(TypeRole::heading));
    for (int column : {0, 1, 2})
      EXPECT_GE(view->columnWidth(column),
                headings.horizontalAdvance(view->row_model()->headings()[column]) + 20)
          << column;
    EXPECT_EQ(view->columnWidth(3), 60);
    // A shorter header would leave a gap at the right, and a longer one would need sideways
    // scrolling.
    EXPECT_EQ(view->header()->length(), view->viewport()->width()) << "the columns fill the list exactly";
  }
  // Short values: the equal shares hold everything, and stay as they were.
  view->set_rows(rows_of({{"R1", "Ann", "0", "Paid"}}));
  window->resize(800, 300);
  QCoreApplication::processEvents();
  // Spare room is shared equally, so the preferred difference of 300 - 150 stays. A viewport of
  // 800 leaves 140 beyond the preferred 660, about 47 for each of the three columns; the tolerance
  // covers the rounding.
  EXPECT_NEAR(view->columnWidth(0) + 150, view->columnWidth(1), 2);
  EXPECT_NEAR(view->columnWidth(0), view->columnWidth(2), 2);
}

}  // namespace
