/*
 * Draws small series on a VisualChart and compares the resulting scene items with positions worked
 * out by hand. A canvas of w by h pixels leaves a plot of W = w - 60 by H = h - 60 whose left edge
 * is x = 30 and whose baseline is y = 30 + H. With n values the step is W / n and a bar takes 0.7
 * of it. ShownChart fixes the canvas size and shows it first, since draw() measures the canvas;
 * bars_of() and texts_of() then read the scene back, sorted from left to right.
 */
#include "ui/shell/visual_chart.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QFrame>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

using store::Value;

// The 64-bit integer type matters: a Value made from it prints as "12", one made from a double as
// "45000.0".
Value whole(std::int64_t v) { return Value{v}; }
Value real(double v) { return Value{v}; }

// A copy of one drawn text, so it can still be read after a later draw() has replaced the scene's
// items. The centre is in scene coordinates.
struct Text {
  QString text;
  QPointF centre;
  QString colour;
  int points;
  bool bold;
};

// Also checks that a bar has no outline: a pen would widen the item's bounding rectangle by half
// its width on each side, and the exact edges in expect_bar() would no longer hold.
std::vector<QRectF> bars_of(const VisualChart& chart) {
  std::vector<QRectF> bars;
  for (QGraphicsItem* item : chart.scene()->items())
    if (auto* rect = qgraphicsitem_cast<QGraphicsRectItem*>(item)) {
      EXPECT_EQ(rect->pen().style(), Qt::NoPen);
      EXPECT_EQ(rect->brush().color().name(), chart.color);
      bars.push_back(rect->sceneBoundingRect());
    }
  // The scene returns items in stacking order, which says nothing about their place, so the tests'
  // indexes need this sort.
  std::sort(bars.begin(), bars.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
  return bars;
}

// Sorted by x, then by y. A value and its label share a centre x and y grows downwards, so each
// value comes just before its label: "7", "Jan", "3.5", "Feb".
std::vector<Text> texts_of(const VisualChart& chart) {
  std::vector<Text> texts;
  for (QGraphicsItem* item : chart.scene()->items())
    if (auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item))
      texts.push_back({text->text(), text->sceneBoundingRect().center(), text->brush().color().name(),
                       text->font().pointSize(), text->font().bold()});
  std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) {
    return a.centre.x() != b.centre.x() ? a.centre.x() < b.centre.x() : a.centre.y() < b.centre.y();
  });
  return texts;
}

// Takes the top left and then the bottom right corner. Since y grows downwards, y1 is the baseline
// and y0 the height the value reaches.
void expect_bar(const QRectF& bar, double x0, double y0, double x1, double y1) {
  EXPECT_DOUBLE_EQ(bar.left(), x0);
  EXPECT_DOUBLE_EQ(bar.top(), y0);
  EXPECT_DOUBLE_EQ(bar.right(), x1);
  EXPECT_DOUBLE_EQ(bar.bottom(), y1);
}

// Centres are compared because a text's width and height depend on the installed font, while the
// point it is centred on does not.
void expect_text(const Text& text, const QString& shown, double x, double y) {
  EXPECT_EQ(text.text, shown);
  EXPECT_NEAR(text.centre.x(), x, 1e-9) << shown.toStdString();
  EXPECT_NEAR(text.centre.y(), y, 1e-9) << shown.toStdString();
}

// A chart shown in a window, its canvas laid out at `canvas_size`.
struct ShownChart {
  // Declared before `chart`, because members are initialised in this order and the chart is built
  // with this window as its parent.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  // Not owned here: the chart dies with its frame, and the frame with the window.
  VisualChart* chart;

  // The size is fixed before the window shows, and the constructor waits for exposure, so the
  // first draw() finds the canvas laid out rather than falling back to 300 by 180.
  explicit ShownChart(QSize canvas_size, const QString& color = "#27ae60")
      : chart(new VisualChart(window.get(), "Revenue", color)) {
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(chart->frame);
    chart->canvas->setFixedSize(canvas_size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
};

TEST(VisualChartTest, BarsAndLabelsFollowTheArithmeticOnTheLaidOutCanvas) {
  // w = 460, h = 200: W = 400, H = 140; two values give b = 140, g = 60.
  ShownChart shown({460, 200});
  VisualChart& chart = *shown.chart;
  chart.draw({"Jan", "Feb"}, {whole(7), real(3.5)});

  const std::vector<QRectF> bars = bars_of(chart);
  ASSERT_EQ(bars.size(), 2u);
  // The largest value fills the plot: 140 high from y = 30 to the baseline at 170, and 0.7 * 200 =
  // 140 wide.
  expect_bar(bars[0], 30, 30, 170, 170);
  // Starts one step further, at 30 + 200 = 230. Its height is 3.5 / 7 * 140 = 70, so its top is at
  // 170 - 70 = 100.
  expect_bar(bars[1], 230, 100, 370, 170);

  const std::vector<Text> texts = texts_of(chart);
  ASSERT_EQ(texts.size(), 4u);
  // Value texts are centred 10 px above their bar's top, labels 15 px below the baseline, both at
  // the bar's middle: 30 + 140 / 2 = 100.
  expect_text(texts[0], "7", 100, 20);
  expect_text(texts[1], "Jan", 100, 185);
  expect_text(texts[2], "3.5", 300, 90);
  expect_text(texts[3], "Feb", 300, 185);
  EXPECT_EQ(texts[0].colour, "#27ae60");
  EXPECT_EQ(texts[0].points, 9);
  EXPECT_TRUE(texts[0].bold);
  EXPECT_EQ(texts[1].colour, "#7f8c8d");
  EXPECT_EQ(texts[1].points, 8);
  EXPECT_FALSE(texts[1].bold);

  // Scene coordinates are the canvas's own pixels.
  EXPECT_EQ(chart.canvas->mapFromScene(QPointF(30, 30)), QPoint(30, 30));
  EXPECT_EQ(chart.canvas->mapFromScene(QPointF(370, 170)), QPoint(370, 170));
  // Checks real pixels as well as items: x = 100 lies inside the first bar, x = 200 in the gap
  // between 170 and 230.
  const QImage drawn = chart.canvas->viewport()->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(100, 150).name(), "#27ae60");
  EXPECT_EQ(drawn.pixelColor(200, 150).name(), "#ffffff");
}

// One chart is drawn again for each case, so the counts also show that draw() removes the earlier
// items. The traces last until the test ends: a failure in a late case lists the earlier traces
// too, the newest first.
TEST(VisualChartTest, EdgeCasesOfTheSeries) {
  ShownChart shown({460, 200});
  VisualChart& chart = *shown.chart;

  SCOPED_TRACE("all zero: bars of no height, \"0\" 10 px above the baseline");
  // The largest value is 0 here, so there is no ratio to scale by; the bars lie flat on the
  // baseline.
  chart.draw({"A", "B"}, {whole(0), whole(0)});
  std::vector<QRectF> bars = bars_of(chart);
  ASSERT_EQ(bars.size(), 2u);
  expect_bar(bars[0], 30, 170, 170, 170);
  std::vector<Text> texts = texts_of(chart);
  ASSERT_EQ(texts.size(), 4u);
  expect_text(texts[0], "0", 100, 160);
  expect_text(texts[1], "A", 100, 185);

  SCOPED_TRACE("one value: a bar 0.7 W wide from x = 30");
  chart.draw({"Only"}, {whole(12)});
  bars = bars_of(chart);
  ASSERT_EQ(bars.size(), 1u);
  expect_bar(bars[0], 30, 30, 30 + 0.7 * 400, 170);

  SCOPED_TRACE("fewer labels than values: widths still from all values");
  // The third value has no label and gets no bar, yet it still counts: the step is 400 / 3, and
  // the largest value is 4, giving heights of 1/4 and 2/4 of 140.
  chart.draw({"A", "B"}, {whole(1), whole(2), whole(4)});
  bars = bars_of(chart);
  ASSERT_EQ(bars.size(), 2u);
  const double step = 400.0 / 3;
  expect_bar(bars[0], 30, 170 - 0.25 * 140, 30 + step * 0.7, 170);
  expect_bar(bars[1], 30 + step, 170 - 0.5 * 140, 30 + step + step * 0.7, 170);
  // Two texts for each of the two bars; the value without a label leaves none.
  EXPECT_EQ(texts_of(chart).size(), 4u);

  SCOPED_TRACE("fewer values than labels");
  chart.draw({"A", "B", "C"}, {whole(5)});
  EXPECT_EQ(bars_of(chart).size(), 1u);

  SCOPED_TRACE("an empty series blanks what was drawn");
  chart.draw({"A"}, {});
  EXPECT_TRUE(chart.scene()->items().isEmpty());
}

TEST(VisualChartTest, WholeAndRealValuesPrintDifferently) {
  ShownChart shown({460, 200});
  shown.chart->draw({"Students", "Revenue", "Fee", "Neg"},
                    {whole(12), real(45000.0), real(1500.5), whole(-3)});
  QStringList shown_values;
  // Value texts are 9 points and labels 8, so the size picks out the values, already in left to
  // right order.
  for (const Text& text : texts_of(*shown.chart))
    if (text.points == 9) shown_values << text.text;
  EXPECT_EQ(shown_values, QStringList({"12", "45000.0", "1500.5", "-3"}));
}

TEST(VisualChartTest, ACanvasNotYetLaidOutCountsAs300By180) {
  QWidget never_shown;
  // Declared after its parent so that it is destroyed first. In the other order the parent would
  // delete the frame, and with it this chart on the stack.
  VisualChart chart(&never_shown, "Attendance");
  EXPECT_EQ(chart.color, "#3498db");
  chart.draw({"Mon"}, {whole(4)});
  // W = 240, H = 120.
  const std::vector<QRectF> bars = bars_of(chart);
  ASSERT_EQ(bars.size(), 1u);
  // The bar is 168 wide and ends at x = 198; the baseline is at 30 + 120 = 150.
  expect_bar(bars[0], 30, 30, 30 + 0.7 * 240, 150);
  EXPECT_EQ(chart.scene()->sceneRect(), QRectF(0, 0, 300, 180));
}

TEST(VisualChartTest, NothingIsDrawnOnceTheCanvasIsGoneAndTheChartDiesWithItsFrame) {
  auto holder = std::make_unique<QWidget>();
  // A QPointer, as it turns null when the chart is destroyed, which the last check relies on.
  QPointer<VisualChart> chart = new VisualChart(holder.get(), "Revenue");
  EXPECT_EQ(chart->frame->parentWidget(), holder.get());
  auto* title = chart->frame->findChild<QLabel*>("chart_title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Revenue");

  // Deletes the canvas alone; the chart and its frame live on, as when Qt tears down a widget tree
  // piece by piece.
  delete chart->canvas.data();
  chart->draw({"A"}, {whole(1)});  // must not touch the destroyed canvas
  EXPECT_EQ(chart->scene(), nullptr);

  delete chart->frame;
  EXPECT_TRUE(chart.isNull());
}

}  // namespace
