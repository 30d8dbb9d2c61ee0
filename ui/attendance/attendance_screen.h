#pragma once

#include <QString>

#include "ui/attendance/matrix_tab.h"
#include "ui/shell/screen.h"

class HistoryRangeTab;
class IndividualReportTab;
class MonthlySummaryTab;
class QTabWidget;
class TodayPresenceTab;
class VisualAnalyticsTab;

// The Attendance screen: today's counts in the header and a notebook of six tabs, the marking
// matrix first, the other five built right after the first paint. Built afresh on every visit and
// after every marking.
class AttendanceScreen : public Screen {
  Q_OBJECT
 public:
  explicit AttendanceScreen(const ScreenContext& context);

  // Tab builders, each given its notebook page (the matrix also what it shows first).
  void build_matrix_view(QWidget* tab, MatrixTab::FirstReads first);
  void build_today_presence_view(QWidget* tab);
  void build_history_range_view(QWidget* tab);
  void build_individual_report_view(QWidget* tab);
  void build_monthly_summary_view(QWidget* tab);
  void build_visual_analytics_view(QWidget* tab);

  // Marks the students selected in the matrix with `status` for today, then has the screen rebuilt.
  void _mark_with_status(const QString& status);

  // The file a failed marking is described in, in the working directory.
  static constexpr const char* kErrorFile = "err.txt";
  // Delay between a marking and the rebuild that shows it.
  static constexpr int kRebuildDelayMs = 10;

 private:
  QTabWidget* att_notebook = nullptr;
  MatrixTab* matrix_view = nullptr;
  TodayPresenceTab* today_view = nullptr;
  HistoryRangeTab* range_view = nullptr;
  IndividualReportTab* report_view = nullptr;
  MonthlySummaryTab* summary_view = nullptr;
  VisualAnalyticsTab* analytics_view = nullptr;
};
