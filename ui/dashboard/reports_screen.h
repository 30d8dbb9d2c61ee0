#pragma once

#include "ui/shell/screen.h"

class QTabWidget;
class ReportAttendanceTab;
class ReportDefaultersTab;
class ReportFinancialTab;
class ReportOverviewTab;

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
  // The four tab pages, in order; each holds its tab once that tab has been built.
  QWidget* overview_page_ = nullptr;
  QWidget* financial_page_ = nullptr;
  QWidget* defaulters_page_ = nullptr;
  QWidget* attendance_page_ = nullptr;
  ReportOverviewTab* overview_ = nullptr;
  ReportFinancialTab* financial_ = nullptr;
  ReportDefaultersTab* defaulters_ = nullptr;
  ReportAttendanceTab* attendance_ = nullptr;

  void _build_header();
};
