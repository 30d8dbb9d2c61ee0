#pragma once

#include <QWidget>

#include "store/stats.h"
#include "ui/shell/chart_pair.h"

class QBoxLayout;
class QFrame;
class QVBoxLayout;

// The Reports screen's "Overview": five report cards and two charts drawn shortly after they are
// built, in a scrollable body.
class ReportOverviewTab : public QWidget {
  Q_OBJECT
 public:
  explicit ReportOverviewTab(QWidget* parent);

  static constexpr int kChartDelayMs = ChartPair::kDrawDelayMs;

  // Builds the cards and the charts and starts the timer that draws the charts; this tab is the
  // timer's context, so a replaced screen draws nothing.
  void show_figures(const store::DashboardStats& stats, double discount, const store::Series& classes,
                    const store::Series& revenue);

  // Draws both charts with the series shown; the timer's work.
  void draw_charts();

 private:
  // `fg` is a palette value; the card is white.
  QFrame* _rpt_card(QBoxLayout* parent, const QString& icon, const QString& label, const QString& value,
                    const char* fg);

  ChartPair* charts_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
};
