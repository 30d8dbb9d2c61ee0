/*
 * Builds a titled white card holding a canvas, and paints a bar chart into that canvas on request.
 * The constructor only sets up the widgets; bars appear when draw() is called, and each call wipes
 * the scene and rebuilds it, so no series is kept between calls. draw() first turns every value
 * into a height and a printed text, then gives each an equal slot across the width. The frame owns
 * this object, while the canvas is held weakly and checked before use.
 */
#include "ui/shell/visual_chart.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "common/text_forms.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/palette.h"

namespace {

// One value in two forms: the number sets the bar's height, the text is printed above it.
struct Bar {
  double amount;
  QString text;
};

Bar read_value(const store::Value& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value))
    return {static_cast<double>(*whole), QString::fromStdString(common::plain_integer(*whole))};
  if (const auto* real = std::get_if<double>(&value))
    return {*real, QString::fromStdString(common::plain_decimal(*real))};
  if (const auto* text = std::get_if<std::string>(&value)) {
    const QString shown = QString::fromStdString(*text);
    // Text that is no number reads as 0, so "abc" gets a flat bar with "abc" above it, while " 12
    // " gets a bar of 12 and keeps its spaces in print.
    return {shown.trimmed().toDouble(), shown};
  }
  return {0.0, QStringLiteral("0")};
}

// A text wider than `room` is elided so that neighbours never run together; the whole text is then
// the item's tooltip.
void add_centred_text(QGraphicsScene* scene, const QString& text, const QFont& font, const QColor& colour,
                      QPointF centre, double room) {
  const QFontMetricsF metrics(font);
  // The room can be negative when there are many bars: 80 values on a 300 px canvas leave 3 - 4 =
  // -1, hence the floor of 0.
  const QString shown = metrics.horizontalAdvance(text) <= room
                            ? text
                            : metrics.elidedText(text, Qt::ElideRight, std::max(0.0, room));
  auto* item = scene->addSimpleText(shown, font);
  if (shown != text) item->setToolTip(text);
  item->setBrush(colour);
  // An item is placed by its top-left corner, so half the box is subtracted to bring its middle
  // onto the centre point.
  const QRectF box = item->boundingRect();
  item->setPos(centre.x() - box.width() / 2.0, centre.y() - box.height() / 2.0);
}

}  // namespace

VisualChart::VisualChart(QWidget* parent, const QString& chart_title, const QString& bar_color)
    : title(chart_title), color(bar_color) {
  frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("chart_frame"));
  frame->setProperty("card", true);  // white with the thin grey border (theme.cpp)
  setParent(frame);                  // the chart lives exactly as long as its frame

  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);  // the styled border already insets the contents
  column->setSpacing(0);
  column->addSpacing(10);
  auto* heading = new QLabel(title);
  heading->setObjectName(QStringLiteral("chart_title"));
  heading->setFont(font_of(TypeRole::label));
  heading->setAlignment(Qt::AlignCenter);
  set_colours(heading, QLatin1String(palette::caption_grey), QLatin1String(palette::white));
  column->addWidget(heading);
  column->addSpacing(5);

  // Created without a parent; adding its row to the column's layout below hands it to the frame,
  // which then deletes it.
  canvas = new ChartCanvas;
  auto* around = new QHBoxLayout;
  around->setContentsMargins(15, 5, 15, 5);
  around->addWidget(canvas);
  column->addLayout(around, 1);
}

QGraphicsScene* VisualChart::scene() const { return canvas ? canvas->scene() : nullptr; }

void VisualChart::draw(const QStringList& labels, const std::vector<store::Value>& values) {
  if (!canvas) return;
  QGraphicsScene* surface = canvas->scene();
  // Clearing comes before the empty check, so an empty series leaves a blank canvas instead of the
  // previous chart.
  surface->clear();
  if (values.empty()) return;

  // A canvas that has never been laid out has no size of its own yet.
  const bool laid_out = canvas->testAttribute(Qt::WA_Resized);
  double w = laid_out ? canvas->width() : 0.0;
  double h = laid_out ? canvas->height() : 0.0;
  if (w < 10) w = 300;
  if (h < 10) h = 180;
  surface->setSceneRect(0, 0, w, h);

  std::vector<Bar> bars;
  bars.reserve(values.size());
  for (const store::Value& value : values) bars.push_back(read_value(value));

  const double p = 30;
  const double plot_w = w - 2 * p;
  const double plot_h = h - 2 * p;
  double m = std::max_element(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
               return a.amount < b.amount;
             })->amount;
  // A series of zeros would divide by zero below; with 1 as the scale its bars lie flat on the
  // base line.
  if (m == 0) m = 1;
  const double n = static_cast<double>(bars.size());
  // Bar and gap share one slot 70 to 30. With w = 300 and 4 values the slot is 240 / 4 = 60, the
  // bar 42 and the gap 18, so the second bar runs from x = 90 to 132.
  const double b = plot_w / n * 0.7;
  const double g = plot_w / n * 0.3;

  const QColor bar_colour(color);
  const QColor caption_colour{QLatin1String(palette::caption_grey)};
  const QFont caption_font = font_of(TypeRole::small);
  const QFont value_font = font_of(TypeRole::small_button);
  // Labels or values without a partner are not drawn, though surplus values still count in the
  // scale and the slot width.
  const std::size_t paired = std::min(static_cast<std::size_t>(labels.size()), bars.size());
  for (std::size_t i = 0; i < paired; ++i) {
    const double x0 = p + static_cast<double>(i) * (b + g);
    const double x1 = x0 + b;
    const double y1 = h - p;
    // Scene y grows downwards, so a taller bar has a smaller y0: with h = 180, a value of 50
    // against a largest of 100 gives 180 - 30 - 60 = 90, above the base line at 150.
    const double y0 = h - p - (bars[i].amount / m) * plot_h;
    surface->addRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized(), Qt::NoPen, bar_colour);
    // Each text has its bar's share of the width, less a small gap to the next.
    const double room = b + g - 4;
    add_centred_text(surface, labels[static_cast<qsizetype>(i)], caption_font, caption_colour,
                     {(x0 + x1) / 2, h - p + 15}, room);
    // The tallest bar ends at y = 30, so its value is centred at 20, inside the top margin.
    add_centred_text(surface, bars[i].text, value_font, bar_colour, {(x0 + x1) / 2, y0 - 10}, room);
  }
}
