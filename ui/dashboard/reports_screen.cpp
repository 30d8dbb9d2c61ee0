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
#include "ui/shell/type_scale.h"

ReportsScreen::ReportsScreen(const ScreenContext& context)
    : Screen(context, ScreenId::reports, QStringLiteral("reports_screen")) {
  _build_header();
  notebook_ = build_notebook(column, QStringLiteral("reports_notebook"), {10, 5, 10, 5});
  // Its tab look is its own: dashboard_style_rules().
  overview_page_ = add_tab(notebook_, QStringLiteral("🏠 Overview"), QStringLiteral("overview_page"));
  financial_page_ = add_tab(notebook_, QStringLiteral("💰 Financial"), QStringLiteral("financial_page"));
  defaulters_page_ =
      add_tab(notebook_, QStringLiteral("⚠️ Defaulters"), QStringLiteral("defaulters_page"));
  attendance_page_ =
      add_tab(notebook_, QStringLiteral("📅 Attendance Performance"), QStringLiteral("attendance_page"));
  notebook_->setCurrentIndex(0);

  try {
    build_report_overview(overview_page_);
    build_report_financial(financial_page_);
    build_report_defaulters(defaulters_page_);
    build_report_attendance_perf(attendance_page_);
  } catch (const std::exception& failure) {
    // What was built stays; the rest of the screen is not built.
    report_unhandled(navigator().host(), QString::fromUtf8(failure.what()));
  }
}

void ReportsScreen::_build_header() {
  HeaderLook look{QStringLiteral("📊"),
                  font_of(TypeRole::icon_large),
                  QLatin1String(palette::warning),
                  QLatin1String(palette::navy),
                  80,
                  QMargins(30, 15, 20, 15)};
  const ScreenHeader header = build_screen_header(column, look, QStringLiteral("reports_header"));
  auto* lines = new QVBoxLayout;
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  auto* title = make_label(QStringLiteral("SYSTEM ANALYTICS & REPORTS"), font_of(TypeRole::subtitle),
                           QLatin1String(palette::white), QLatin1String(palette::navy));
  title->setObjectName(QStringLiteral("reports_title"));
  lines->addWidget(title, 0, Qt::AlignLeft);
  auto* generated_label = make_label(
      QStringLiteral("Generated: ") +
          QString::fromStdString(common::short_date_time_12h(common::now_local())),
      font_of(TypeRole::caption), QLatin1String(palette::disabled_background), QLatin1String(palette::navy));
  generated_label->setObjectName(QStringLiteral("generated_label"));
  lines->addWidget(generated_label, 0, Qt::AlignLeft);
  header.row->insertSpacing(1, 10);
  header.row->insertLayout(2, lines);

  auto* refresh_btn = make_themed_button(QStringLiteral("🔄 Refresh All"));
  refresh_btn->setObjectName(QStringLiteral("refresh_btn"));
  header.row->addWidget(refresh_btn, 0, Qt::AlignVCenter);
  // A rebuild from fresh data, back on the first tab.
  Navigator* nav = &navigator();
  connect(refresh_btn, &QPushButton::clicked, nav->host(),
          guarded(nav->host(), [nav] { nav->open(ScreenId::reports); }));
}

void ReportsScreen::build_report_overview(QWidget* parent) {
  overview_ = new ReportOverviewTab(parent);
  fill_page(parent, overview_);
  const store::DashboardStats stats = store::get_dashboard_stats();
  const double discount = store::get_total_discount();
  const store::Series classes = store::get_class_wise_student_count();
  const store::Series revenue = store::get_monthly_revenue_stats();
  overview_->show_figures(stats, discount, classes, revenue);
}

void ReportsScreen::build_report_financial(QWidget* parent) {
  const store::DashboardStats stats = store::get_dashboard_stats();
  const double discount = store::get_total_discount();
  financial_ = new ReportFinancialTab(parent, stats.total_fees, discount);
  fill_page(parent, financial_);
  financial_->show_transactions(store::get_all_fee_transactions());
}

void ReportsScreen::build_report_defaulters(QWidget* parent) {
  defaulters_ = new ReportDefaultersTab(parent);
  fill_page(parent, defaulters_);
  defaulters_->show_defaulters(store::get_fee_defaulters());
}

void ReportsScreen::build_report_attendance_perf(QWidget* parent) {
  attendance_ = new ReportAttendanceTab(parent);
  fill_page(parent, attendance_);
  attendance_->_load_rpt_attendance();
}
