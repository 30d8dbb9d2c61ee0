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
#include "ui/dashboard/after_first_paint.h"
#include "ui/dashboard/report_attendance_tab.h"
#include "ui/dashboard/report_defaulters_tab.h"
#include "ui/dashboard/report_financial_tab.h"
#include "ui/dashboard/report_overview_tab.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/delay.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

ReportsScreen::ReportsScreen(const ScreenContext& context)
    : Screen(context, ScreenId::reports, QStringLiteral("reports_screen")) {
  // The overview's figures and, right after them, what it puts in after its first paint, read on a
  // worker while the screen is built.
  reads_ = std::make_unique<EarlyReads<store::DashboardStats, LaterFigures>>(
      [] { return store::get_dashboard_stats(); }, [] { return read_later_figures(); });
  _build_header();
  notebook_ = build_notebook(column, QStringLiteral("reports_notebook"), {10, 5, 10, 5});
  // Its tab look is its own: dashboard_style_rules().
  // Each tab is built, and reads the store, when it is first shown: the overview at once, the
  // others when their tab is clicked, so the screen shows without waiting for lists nobody opened.
  // A failed read stops that tab where it happened; the other tabs still build when shown.
  const auto tab = [this](const QString& title, const QString& name, void (ReportsScreen::*build)(QWidget*)) {
    return add_tab(notebook_, title, name, [this, build](QWidget* page) {
      try {
        (this->*build)(page);
      } catch (const std::exception& failure) {
        report_unhandled(navigator().host(), QString::fromUtf8(failure.what()));
      }
    });
  };
  tab(QStringLiteral("🏠 Overview"), QStringLiteral("overview_page"), &ReportsScreen::build_report_overview);
  tab(QStringLiteral("💰 Financial"), QStringLiteral("financial_page"),
      &ReportsScreen::build_report_financial);
  tab(QStringLiteral("⚠️ Defaulters"), QStringLiteral("defaulters_page"),
      &ReportsScreen::build_report_defaulters);
  tab(QStringLiteral("📅 Attendance Performance"), QStringLiteral("attendance_page"),
      &ReportsScreen::build_report_attendance_perf);
  notebook_->setCurrentIndex(0);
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
  auto* overview = new ReportOverviewTab(parent);
  fill_page(parent, overview);
  // The figures were read while the screen was built; the discount total, the students per class and
  // the revenue series (the last two for the charts drawn later) come on the turn after the first
  // paint, from the same worker, which has been reading them meanwhile.
  overview->build_figures();
  overview_ = overview;
  // The figures go in when the screen is shown, so that styling and laying out its widgets overlap
  // the read; a screen never shown puts them in with the later ones.
  if (isVisible()) put_in_first_figures();
  delay(kAfterFirstPaintMs, overview, guarded(this, [this, overview] {
          if (put_in_first_figures()) overview->show_later(reads_->later());
        }));
}

void ReportsScreen::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  put_in_first_figures();
}

bool ReportsScreen::put_in_first_figures() {
  if (!overview_ || first_failed_) return false;
  if (first_shown_) return true;
  first_shown_ = true;
  try {
    overview_->show_figures(reads_->first());
    return true;
  } catch (const std::exception& failure) {
    // The tab stops where the read failed, as a failure while building it would leave it.
    first_failed_ = true;
    overview_->clear_figures();
    report_unhandled(navigator().host(), QString::fromUtf8(failure.what()));
    return false;
  }
}

ReportsScreen::~ReportsScreen() = default;

// A tab built later reads again what the overview could not read: the failure may have passed.
store::DashboardStats ReportsScreen::stats() {
  try {
    return reads_->first();
  } catch (const std::exception&) {
    return store::get_dashboard_stats();
  }
}

double ReportsScreen::discount() {
  try {
    return reads_->later().discount;
  } catch (const std::exception&) {
    return store::get_total_discount();
  }
}

void ReportsScreen::build_report_financial(QWidget* parent) {
  // The totals the overview shows.
  auto* financial = new ReportFinancialTab(parent, stats().total_fees, discount());
  fill_page(parent, financial);
  financial->show_transactions(store::get_all_fee_transactions());
}

void ReportsScreen::build_report_defaulters(QWidget* parent) {
  auto* defaulters = new ReportDefaultersTab(parent);
  fill_page(parent, defaulters);
  // Read after the tab's first paint: at many thousand students the read takes a tenth of a second.
  delay(kAfterFirstPaintMs, defaulters,
        guarded(this, [defaulters] { defaulters->show_defaulters(store::get_fee_defaulters()); }));
}

void ReportsScreen::build_report_attendance_perf(QWidget* parent) {
  auto* attendance = new ReportAttendanceTab(parent);
  fill_page(parent, attendance);
  // Filled after the tab's first paint: the month's ranking reads every mark of the month.
  delay(kAfterFirstPaintMs, attendance, guarded(this, [attendance] { attendance->_load_rpt_attendance(); }));
}
