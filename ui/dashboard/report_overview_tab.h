#pragma once

#include <QWidget>

#include "store/stats.h"
#include "ui/dashboard/later_figures.h"
#include "ui/shell/chart_pair.h"

class QBoxLayout;
class FitLabel;
class QVBoxLayout;

// The Reports screen's "Overview": five report cards and two charts drawn shortly after they are
// built, in a scrollable body.
class ReportOverviewTab : public QWidget {
  Q_OBJECT
 public:
  explicit ReportOverviewTab(QWidget* parent);

  static constexpr int kChartDelayMs = ChartPair::kDrawDelayMs;

  // Builds the cards and the charts and starts the timer that draws the charts; the charts are the
  // timer's context, so a replaced screen draws nothing. The cards show "…" until show_figures()
  // (total students, gross revenue, attendance rate) and show_later() (discount, net revenue, and
  // the charts' series, which must come before their timer).
  void build_figures();
  void show_figures(const store::DashboardStats& stats);
  void show_later(const LaterFigures& later);
  // Takes away what build_figures() made: the tab as it was before, when the figures cannot be read.
  void clear_figures();

  // Draws both charts with the series handed over; the timer's work.
  void draw_charts();

 private:
  // `fg` is a palette value; the card is white. Returns the card's figure.
  FitLabel* _rpt_card(QBoxLayout* parent, const QString& icon, const QString& label, const QString& value,
                      const char* fg);

  ChartPair* charts_ = nullptr;
  FitLabel* students_label_ = nullptr;
  FitLabel* paid_label_ = nullptr;
  FitLabel* rate_label_ = nullptr;
  FitLabel* discount_label_ = nullptr;
  FitLabel* net_label_ = nullptr;
  double paid_ = 0.0;
  QWidget* body_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};
