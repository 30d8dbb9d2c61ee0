/*
 * Shows five report cards and a pair of charts, filled in steps so that the layout can stand
 * before the numbers are read. build_figures() must come first, because it creates the labels and
 * charts that the other methods write to. show_figures() then fills three cards and keeps the
 * revenue in paid_, from which show_later() works out the net figure before it hands the charts
 * their series. clear_figures() undoes the build and nulls the pointers, so nothing may be filled
 * or drawn after it until the next build.
 */
#include "ui/dashboard/report_overview_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/dashboard/figure_forms.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/chart_pair.h"
#include "ui/shell/fit_label.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

// Makes only the scrolling frame and an empty body. What build_figures() adds goes into body_ and
// rows_, so clear_figures() can empty these two and leave the frame around them standing.
ReportOverviewTab::ReportOverviewTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("report_overview"));
  QWidget* inner = setup_scrollable_frame(this);
  auto* inner_column = new QVBoxLayout(inner);
  inner_column->setContentsMargins(0, 0, 0, 0);
  inner_column->setSpacing(0);
  body_ = new QWidget;
  paint_background(body_, QStringLiteral("overview_body"), QLatin1String(palette::screen_background));
  inner_column->addWidget(body_);
  rows_ = new QVBoxLayout(body_);
  rows_->setContentsMargins(20, 20, 20, 20);
  rows_->setSpacing(0);
}

void ReportOverviewTab::build_figures() {
  // Each card keeps 6 px on both sides.
  auto* card_row = new QHBoxLayout;
  card_row->setContentsMargins(6, 0, 6, 0);
  card_row->setSpacing(12);
  const QString pending = QStringLiteral("…");
  students_label_ = _rpt_card(card_row, QStringLiteral("🎓"), QStringLiteral("Total Students"), pending,
                              palette::primary_active);
  paid_label_ =
      _rpt_card(card_row, QStringLiteral("💵"), QStringLiteral("Gross Revenue"), pending, palette::success);
  discount_label_ = _rpt_card(card_row, QStringLiteral("🏷️"), QStringLiteral("Total Discount"), pending,
                              palette::orange);
  net_label_ =
      _rpt_card(card_row, QStringLiteral("📈"), QStringLiteral("Net Revenue"), pending, palette::purple);
  rate_label_ =
      _rpt_card(card_row, QStringLiteral("✅"), QStringLiteral("Attendance Rate"), pending, palette::teal);
  // Adding the row to rows_ makes the cards children of body_, which is where clear_figures()
  // looks for them.
  rows_->addLayout(card_row);
  rows_->addSpacing(15);

  // 16 px between: 8 px to the right of the left chart, 8 px to the left of the right one.
  charts_ = new ChartPair(
      body_, rows_,
      {QStringLiteral("📚 Class-wise Enrollment"), QLatin1String(palette::primary_active),
       QStringLiteral("💰 Monthly Revenue (Rs.)"), QLatin1String(palette::success), QMargins(0, 5, 0, 5), 16},
      {}, {});
}

void ReportOverviewTab::show_figures(const store::DashboardStats& stats) {
  // Kept as a number because the label holds only formatted text, and show_later() has to subtract
  // from it.
  paid_ = stats.total_fees;
  students_label_->set_text(count_text(stats.total_students));
  paid_label_->set_text(card_money(paid_));
  rate_label_->set_text(rate_percent(number_of(stats.att_perc)));
}

// Widgets are deleted apart from the layout items, since deleting a layout item does not delete
// the widget it holds: emptying rows_ alone would leave the cards in body_.
void ReportOverviewTab::clear_figures() {
  // Direct children only: a recursive search would also list the labels inside each card, which
  // die with the card and would then be deleted a second time.
  qDeleteAll(body_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  delete charts_;
  charts_ = nullptr;
  students_label_ = paid_label_ = rate_label_ = discount_label_ = net_label_ = nullptr;
  // The card and chart rows and the spacing between them.
  while (QLayoutItem* item = rows_->takeAt(0)) delete item;
}

void ReportOverviewTab::show_later(const LaterFigures& later) {
  discount_label_->set_text(card_money(later.discount));
  // Relies on show_figures() having run: with paid_ at 50000 and a discount of 2000 the card gets
  // 48000, but with paid_ still at its initial 0 it would get -2000.
  net_label_->set_text(card_money(paid_ - later.discount));
  charts_->set_classes(later.classes);
  charts_->set_revenue(later.revenue);
}

// Needs the charts to exist, so it may run only after build_figures() and not after
// clear_figures().
void ReportOverviewTab::draw_charts() { charts_->draw(); }

// Only the value label is returned, as the icon and caption are not changed later. The card owns
// it, so the pointer is good only as long as the card is.
FitLabel* ReportOverviewTab::_rpt_card(QBoxLayout* parent, const QString& icon, const QString& label,
                                       const QString& value, const char* fg) {
  QFrame* card = make_card(QStringLiteral("rpt_card"));
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // the row is shared equally
  auto* inside = new QVBoxLayout(card);
  inside->setContentsMargins(18, 12, 18, 12);
  inside->setSpacing(0);
  const QString colour = QLatin1String(fg);
  const QString white = QLatin1String(palette::white);
  auto* icon_label = make_label(icon, font_of(TypeRole::icon_large), colour, white);
  icon_label->setObjectName(QStringLiteral("rpt_icon"));
  auto* value_label = make_fit_label(value, font_of(TypeRole::figure_small), colour, white);
  value_label->setObjectName(QStringLiteral("rpt_value"));
  auto* caption =
      make_fit_label(label, font_of(TypeRole::caption), QLatin1String(palette::caption_grey), white);
  caption->setObjectName(QStringLiteral("rpt_label"));
  inside->addWidget(icon_label, 0, Qt::AlignLeft);
  inside->addWidget(value_label, 0, Qt::AlignLeft);
  inside->addWidget(caption, 0, Qt::AlignLeft);
  parent->addWidget(card, 1);
  return value_label;
}
