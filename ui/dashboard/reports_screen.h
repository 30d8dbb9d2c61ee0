#pragma once

#include <memory>
#include <optional>

#include "store/stats.h"
#include "ui/shell/early_read.h"
#include "ui/shell/screen.h"

class QTabWidget;

// The Reports screen: overview_, financial_, defaulters and attendance ranking, all four built at
// once from the store. A failed read stops the build where it happened: the tabs before stay
// complete, that tab stays as far as it got and the tabs after it stay empty.
class ReportsScreen : public Screen {
  Q_OBJECT
 public:
  explicit ReportsScreen(const ScreenContext& context);

  void build_report_overview(QWidget* parent);
  void build_report_financial(QWidget* parent);
  void build_report_defaulters(QWidget* parent);
  void build_report_attendance_perf(QWidget* parent);

 private:
  QTabWidget* notebook_ = nullptr;
  // Read once, by the first tab that needs them: the overview and the financial tab show the same.
  std::optional<store::DashboardStats> stats_;
  // The overview's figures, read on a worker while the screen is built.
  std::unique_ptr<EarlyRead<store::DashboardStats>> early_stats_;
  std::optional<double> discount_;

  double discount();
  void _build_header();
};
