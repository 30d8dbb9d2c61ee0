#pragma once

#include "ui/shell/screen.h"

class ListView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ReportAttendanceTab;
class ReportDefaultersTab;
class ReportFinancialTab;
class ReportOverviewTab;

// The Reports screen: overview, financial, defaulters and attendance ranking, all four built at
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

  QLabel* generated_label = nullptr;
  QPushButton* refresh_btn = nullptr;
  QTabWidget* notebook = nullptr;
  // The four tab pages, in order; each holds its tab once that tab has been built.
  QWidget* overview_page = nullptr;
  QWidget* financial_page = nullptr;
  QWidget* defaulters_page = nullptr;
  QWidget* attendance_page = nullptr;
  ReportOverviewTab* overview = nullptr;
  ReportFinancialTab* financial = nullptr;
  ReportDefaultersTab* defaulters = nullptr;
  ReportAttendanceTab* attendance = nullptr;
  // The attendance tab's month entry and list.
  QLineEdit* rpt_att_month = nullptr;
  ListView* rpt_att_tree = nullptr;

 private:
  void _build_header();
};
