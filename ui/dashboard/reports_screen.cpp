#include "ui/dashboard/reports_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "common/dates.h"
#include "store/fees.h"
#include "store/stats.h"
#include "ui/dashboard/report_attendance_tab.h"
#include "ui/dashboard/report_defaulters_tab.h"
#include "ui/dashboard/report_financial_tab.h"
#include "ui/dashboard/report_overview_tab.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"

namespace {

// This notebook's own look: tabs 2 px in from the left and 5 px down, a tighter inner margin.
const char* const kNotebookLook =
    "QTabWidget#reports_notebook::pane { background: #f4f6f9; border: none; }"
    "QTabWidget#reports_notebook::tab-bar { left: 2px; }"
    "QTabWidget#reports_notebook > QTabBar { margin-top: 5px; }"
    "QTabWidget#reports_notebook > QTabBar::tab { font: bold 10pt \"Helvetica\"; padding: 8px 16px; }";

}  // namespace

ReportsScreen::ReportsScreen(const ScreenContext& context)
    : Screen(context, ScreenId::reports, QStringLiteral("reports_screen")) {
  _build_header();
  notebook = build_notebook(column, QStringLiteral("reports_notebook"), {10, 5, 10, 5});
  notebook->setStyleSheet(QLatin1String(kNotebookLook));
  overview_page = add_tab(notebook, QStringLiteral("🏠 Overview"), QStringLiteral("overview_page"));
  financial_page = add_tab(notebook, QStringLiteral("💰 Financial"), QStringLiteral("financial_page"));
  defaulters_page = add_tab(notebook, QStringLiteral("⚠️ Defaulters"), QStringLiteral("defaulters_page"));
  attendance_page =
      add_tab(notebook, QStringLiteral("📅 Attendance Performance"), QStringLiteral("attendance_page"));
  notebook->setCurrentIndex(0);

  try {
    build_report_overview(overview_page);
    build_report_financial(financial_page);
    build_report_defaulters(defaulters_page);
    build_report_attendance_perf(attendance_page);
  } catch (const std::exception& failure) {
    // What was built stays; the rest of the screen is not built.
    report_unhandled(navigator().host(), QString::fromUtf8(failure.what()));
  }
}

void ReportsScreen::_build_header() {
  HeaderLook look{
      QStringLiteral("📊"),     helvetica(22), QStringLiteral("#f39c12"), QLatin1String(palette::navy), 80,
      QMargins(30, 15, 20, 15)};
  const ScreenHeader header = build_screen_header(column, look, QStringLiteral("reports_header"));
  auto* lines = new QVBoxLayout;
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  auto* title = make_label(QStringLiteral("SYSTEM ANALYTICS & REPORTS"), helvetica(16, true),
                           QLatin1String(palette::white), QLatin1String(palette::navy));
  title->setObjectName(QStringLiteral("reports_title"));
  lines->addWidget(title, 0, Qt::AlignLeft);
  generated_label = make_label(QStringLiteral("Generated: ") +
                                   QString::fromStdString(common::short_date_time_12h(common::now_local())),
                               helvetica(9), QStringLiteral("#95a5a6"), QLatin1String(palette::navy));
  generated_label->setObjectName(QStringLiteral("generated_label"));
  lines->addWidget(generated_label, 0, Qt::AlignLeft);
  header.row->insertSpacing(1, 10);
  header.row->insertLayout(2, lines);

  refresh_btn = make_themed_button(QStringLiteral("🔄 Refresh All"));
  refresh_btn->setObjectName(QStringLiteral("refresh_btn"));
  header.row->addWidget(refresh_btn, 0, Qt::AlignVCenter);
  // A rebuild from fresh data, back on the first tab.
  Navigator* nav = &navigator();
  connect(refresh_btn, &QPushButton::clicked, nav->host(),
          guarded(nav->host(), [nav] { nav->open(ScreenId::reports); }));
}

void ReportsScreen::build_report_overview(QWidget* parent) {
  overview = new ReportOverviewTab(parent);
  fill_page(parent, overview);
  const store::DashboardStats stats = store::get_dashboard_stats();
  const double discount = store::get_total_discount();
  const store::Series classes = store::get_class_wise_student_count();
  const store::Series revenue = store::get_monthly_revenue_stats();
  overview->show_figures(stats, discount, classes, revenue);
}

void ReportsScreen::build_report_financial(QWidget* parent) {
  const store::DashboardStats stats = store::get_dashboard_stats();
  const double discount = store::get_total_discount();
  financial = new ReportFinancialTab(parent, stats.total_fees, discount);
  fill_page(parent, financial);
  financial->show_transactions(store::get_all_fee_transactions());
}

void ReportsScreen::build_report_defaulters(QWidget* parent) {
  defaulters = new ReportDefaultersTab(parent);
  fill_page(parent, defaulters);
  defaulters->show_defaulters(store::get_fee_defaulters());
}

void ReportsScreen::build_report_attendance_perf(QWidget* parent) {
  attendance = new ReportAttendanceTab(parent);
  fill_page(parent, attendance);
  rpt_att_month = attendance->rpt_att_month;
  rpt_att_tree = attendance->rpt_att_tree;
  attendance->_load_rpt_attendance();
}
