#pragma once

#include <QPointer>
#include <memory>

#include "store/stats.h"
#include "ui/dashboard/later_figures.h"
#include "ui/shell/early_read.h"
#include "ui/shell/screen.h"

class QTabWidget;
class ReportOverviewTab;

// The Reports screen: overview, financial, defaulters and attendance ranking, each built from the
// store when its tab is first shown. A failed read stops that tab where it happened; the other
// tabs still build when shown.
class ReportsScreen : public Screen {
  Q_OBJECT
 public:
  explicit ReportsScreen(const ScreenContext& context);
  ~ReportsScreen() override;

  void build_report_overview(QWidget* parent);
  void build_report_financial(QWidget* parent);
  void build_report_defaulters(QWidget* parent);
  void build_report_attendance_perf(QWidget* parent);

 private:
  QTabWidget* notebook_ = nullptr;
  // The overview's figures and its later ones, read on a worker while the screen is built; the
  // financial tab shows the same totals.
  std::unique_ptr<EarlyReads<store::DashboardStats, LaterFigures>> reads_;

  // The overview, once built; its first figures go in once, when the screen is shown.
  QPointer<ReportOverviewTab> overview_;
  bool first_shown_ = false;
  bool first_failed_ = false;

  void showEvent(QShowEvent* event) override;
  // False when the overview is not built or its figures could not be read.
  bool put_in_first_figures();
  store::DashboardStats stats();
  double discount();
  void _build_header();
};
