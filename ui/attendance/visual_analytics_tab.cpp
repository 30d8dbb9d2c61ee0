/*
 * Builds a scrollable page with a row for three figure cards above two charts side by side, and
 * fills both after the build by timers. The cards come from one read of the dashboard figures; the
 * charts come from two monthly series, read and drawn in load_visual_analytics. The constructor
 * creates the card row and the chart objects before it starts the timer that uses them. Until the
 * timers fire, the card row is empty and the charts have no data from here.
 */
#include "ui/attendance/visual_analytics_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <variant>

#include "common/text_forms.h"
#include "store/stats.h"
#include "ui/attendance/attendance_widgets.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/delay.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/visual_chart.h"

namespace {

// Turns a store value into a number for display: a whole 86 becomes 86.0, a double passes
// unchanged, and a value of another kind counts as 0.0.
double as_double(const store::Value& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return 0.0;
}

// Keeps the order of the series, so each label stays at the same position as its value when both
// go to the chart.
QStringList labels_of(const store::Series& series) {
  QStringList labels;
  for (const auto& label : series.labels) labels << q(label);
  return labels;
}

}  // namespace

VisualAnalyticsTab::VisualAnalyticsTab(QWidget* page) : QWidget(page) {
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->setSpacing(0);
  QWidget* inner = setup_scrollable_frame(this);

  auto* body = new QWidget;
  paint_background(body, QStringLiteral("visual_analytics_view"), QLatin1String(palette::screen_background));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);
  auto* inner_column = new QVBoxLayout(inner);
  inner_column->setContentsMargins(0, 0, 0, 0);
  inner_column->addWidget(body);

  auto* cards = new QWidget;
  paint_background(cards, QStringLiteral("analytics_cards"), QLatin1String(palette::screen_background));
  auto* card_row = new QHBoxLayout(cards);
  card_row->setContentsMargins(10, 0, 10, 0);
  card_row->setSpacing(20);
  // The institute's figures take a read of every fee and student: made right after the screen's
  // first paint, since the tab is not the one shown first.
  delay(kAfterFirstPaintMs, this, guarded(this, [card_row] {
          // card_row belongs to a widget inside this tab, and the tab is the timer's context, so
          // the layout still exists when this runs. One read serves all three cards, which keeps
          // their figures from the same moment.
          const store::DashboardStats stats = store::get_dashboard_stats();
          build_matrix_card(
              card_row, QStringLiteral("GROSS REVENUE"),
              QStringLiteral("Rs. ") + q(common::group_thousands(common::plain_decimal(stats.total_fees))),
              QLatin1String(palette::dark_text));
          build_matrix_card(card_row, QStringLiteral("AVG ATTENDANCE"),
                            q(common::rate_text(as_double(stats.att_perc))) + QStringLiteral("%"),
                            QLatin1String(palette::success));
          build_matrix_card(card_row, QStringLiteral("TOTAL ADMISSIONS"),
                            q(common::plain_integer(stats.total_students)), QLatin1String(palette::primary));
        }));
  column->addWidget(cards);
  column->addSpacing(20);

  auto* charts = new QWidget;
  paint_background(charts, QStringLiteral("analytics_charts"), QLatin1String(palette::screen_background));
  auto* chart_row = new QHBoxLayout(charts);
  chart_row->setContentsMargins(5, 0, 5, 0);
  chart_row->setSpacing(10);
  // The chart object itself is not put in the layout; its frame is, further down. Both frames get
  // the stretch 1, so they share the width evenly.
  enroll_chart = new VisualChart(charts, QStringLiteral("Student Enrollment Trends (Last 6 Months)"),
                                 QLatin1String(palette::primary));
  enroll_chart->setObjectName(QStringLiteral("enroll_chart"));
  revenue_chart = new VisualChart(charts, QStringLiteral("Revenue Collection Analysis (Monthly)"),
                                  QLatin1String(palette::purple));
  revenue_chart->setObjectName(QStringLiteral("revenue_chart"));
  chart_row->addWidget(enroll_chart->frame, 1);
  chart_row->addWidget(revenue_chart->frame, 1);
  column->addWidget(charts);
  // Takes the spare height, so cards and charts stay at the top of a tall window.
  column->addStretch(1);

  // The chart is the timer's context: once this screen is gone, the drawing is cancelled with it.
  delay(kDrawDelayMs, enroll_chart, guarded(this, [this] { load_visual_analytics(); }));
}

// Each series is drawn before the next is read: if the revenue read throws, the enrollment chart
// is already on screen.
void VisualAnalyticsTab::load_visual_analytics() {
  const store::Series enrollment = store::get_monthly_enrollment_stats();
  enroll_chart->draw(labels_of(enrollment), enrollment.values);
  const store::Series revenue = store::get_monthly_revenue_stats();
  revenue_chart->draw(labels_of(revenue), revenue.values);
}
