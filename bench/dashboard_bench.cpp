// The Dashboard and the Reports screen, from the click to their first paint and to everything in
// (charts drawn as their timer would, every list filled), against the sum of the same store reads
// and the bare widget work of the same figures and rows: plain labels, chart items on a plain scene
// and plain QTreeViews over the shared row model (the screen's row height), laid into an area of the
// content area's size in a window of its own and painted, in the same iterations. At 2,000
// students (30,000 fee entries) and 20,000 (300,000). Reports opens on its overview; the other tabs
// are built when first shown ("reports_every_tab": each clicked in turn until filled, against the
// bare work of all four). Then both builds on five years of marks against one (target 1.5x).
//
//   build/bench/bench/dashboard_bench

#include <benchmark/benchmark.h>

#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui_support/screen_bench.h"
#include "common/dates.h"
#include "common/text_forms.h"
#include "store/attendance.h"
#include "store/fees.h"
#include "store/stats.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/dashboard/figure_forms.h"
#include "ui/dashboard/report_overview_tab.h"
#include "ui/dashboard/reports_screen.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"
#include "ui/shell/theme.h"
#include "ui/shell/type_scale.h"
#include "ui/shell/visual_chart.h"

namespace {

benchgui::SignedIn* g_window = nullptr;
benchgui::BareWindow* g_bare = nullptr;
benchgui::InstituteFolder* g_one_year = nullptr;
benchgui::InstituteFolder* g_shown = nullptr;  // the institute the case runs on
benchgui::InstituteFolder* g_five_years = nullptr;

QString q(const std::string& text) { return QString::fromStdString(text); }

// The bare widgets of one run: a plain holder in the content area.
struct Bare {
  std::unique_ptr<QWidget> holder;
  std::vector<std::unique_ptr<RowModel>> models;
  QVBoxLayout* column = nullptr;

  explicit Bare(QWidget* content) : holder(std::make_unique<QWidget>(content)) {
    holder->setGeometry(content->rect());
    column = new QVBoxLayout(holder.get());
  }
  // A plain label with the text and the font the screen shows it in.
  void label(const QString& text, const QFont& font) {
    auto* shown = new QLabel(text);
    shown->setFont(font);
    column->addWidget(shown);
  }
  // Bars and value labels of a series on a plain scene, as many items as the chart draws.
  void chart(const store::Series& series) {
    auto* view = new QGraphicsView;
    auto* scene = new QGraphicsScene(view);
    view->setScene(scene);
    for (std::size_t i = 0; i < series.values.size(); ++i) {
      const double value = number_of(series.values[i]);
      scene->addRect(QRectF(30.0 + 40.0 * static_cast<double>(i), 150.0 - value / 1e6, 28.0, value / 1e6),
                     Qt::NoPen, Qt::blue);
      scene->addSimpleText(q(series.labels[i]));
      scene->addSimpleText(QString::number(value));
    }
    column->addWidget(view);
  }
  void list(std::vector<ListRow> rows, int columns) {
    auto model = std::make_unique<RowModel>();
    QStringList headings;
    for (int i = 0; i < columns; ++i) headings << QStringLiteral("Heading");
    model->set_headings(headings);
    model->set_row_height(kListRowHeight);
    model->set_rows(std::move(rows));
    auto* view = new QTreeView;
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setModel(model.get());
    column->addWidget(view);
    models.push_back(std::move(model));
  }
  void paint() {
    holder->show();
    benchgui::paint_now(holder.get());
  }
};

void bare_cards(Bare& bare, TypeRole icon, TypeRole value) {
  const store::DashboardStats stats = store::get_dashboard_stats();
  const double discount = store::get_total_discount();
  const store::Series classes = store::get_class_wise_student_count();
  const store::Series revenue = store::get_monthly_revenue_stats();
  const QString values[] = {count_text(stats.total_students), card_money(stats.total_fees),
                            card_money(discount), card_money(stats.total_fees - discount),
                            rate_percent(number_of(stats.att_perc))};
  const char* icons[] = {"🎓", "💵", "🏷️", "📈", "✅"};
  const char* captions[] = {"Total Students", "Fees Collected", "Total Discounts", "Net Revenue",
                            "Attendance Rate"};
  for (int i = 0; i < 5; ++i) {
    bare.label(QString::fromUtf8(icons[i]), font_of(icon));
    bare.label(values[i], font_of(value));
    bare.label(QString::fromUtf8(captions[i]), font_of(TypeRole::caption));
  }
  bare.chart(classes);
  bare.chart(revenue);
}

// The Dashboard's reads and widgets, bare.
void bare_dashboard(QWidget* content) {
  Bare bare(content);
  bare.label(QStringLiteral("Admin Dashboard"), font_of(TypeRole::title));
  bare.label(QStringLiteral("Welcome back! Today is ") + q(common::long_date(common::today_local())),
             font_of(TypeRole::caption));
  bare.label(q(common::time_12h(common::now_local())), font_of(TypeRole::title));
  bare_cards(bare, TypeRole::icon, TypeRole::figure);
  bare.label(QStringLiteral("⚡ Quick Actions"), font_of(TypeRole::section));
  for (const char* tile :
       {"🎓", "Register Student", "📅", "Mark Attendance", "💰", "Collect Fee", "📊", "View Reports"})
    bare.label(QString::fromUtf8(tile), font_of(TypeRole::label));
  bare.paint();
}

void bare_reports_header(Bare& bare) {
  bare.label(QStringLiteral("📊"), font_of(TypeRole::icon_large));
  bare.label(QStringLiteral("SYSTEM ANALYTICS & REPORTS"), font_of(TypeRole::subtitle));
  bare.label(QStringLiteral("Generated: ") + q(common::short_date_time_12h(common::now_local())),
             font_of(TypeRole::caption));
  bare_cards(bare, TypeRole::icon_large, TypeRole::figure_small);
}

// The Reports overview's reads and widgets, bare: what the screen shows on opening.
void bare_overview(QWidget* content) {
  Bare bare(content);
  bare_reports_header(bare);
  bare.paint();
}

// The Reports screen's reads and widgets, bare: the overview, the three boxes and the three lists.
void bare_reports(QWidget* content) {
  Bare bare(content);
  bare_reports_header(bare);
  const store::DashboardStats stats = store::get_dashboard_stats();
  const double discount = store::get_total_discount();
  bare.label(box_money(stats.total_fees), font_of(TypeRole::title));
  bare.label(box_money(discount), font_of(TypeRole::title));
  bare.label(box_money(stats.total_fees - discount), font_of(TypeRole::title));
  std::vector<ListRow> transactions;
  for (const auto& row : store::get_all_fee_transactions())
    transactions.push_back(
        {{q(common::plain_integer(row.invoice_no)), q(row.student_name), q(row.course),
          q(common::plain_decimal(row.amount)), q(row.description.value_or("")), q(row.date), q(row.status)},
         QStringLiteral("paid")});
  bare.list(std::move(transactions), 7);
  std::vector<ListRow> defaulters;
  for (const auto& row : store::get_fee_defaulters())
    defaulters.push_back(
        {{q(row.reg_no), q(row.student_name), q(row.course), q(common::whole_number(number_of(row.paid))),
          q(common::whole_number(number_of(row.fee))),
          q(common::whole_number(number_of(row.fee) - number_of(row.paid)))},
         QStringLiteral("danger")});
  bare.list(std::move(defaulters), 6);
  std::vector<ListRow> ranking;
  int rank = 0;
  for (const auto& row : store::get_monthly_attendance_rate(common::month_key(common::today_local()))) {
    const std::int64_t total = row.present + row.absent + row.late;
    const double rate =
        total > 0 ? static_cast<double>(row.present) / static_cast<double>(total) * 100.0 : 0.0;
    ranking.push_back({{QString::number(++rank), q(row.reg_no), q(row.student_name), count_text(row.present),
                        count_text(row.absent), count_text(row.late), rate_percent(rate)},
                       QStringLiteral("top")});
  }
  bare.list(std::move(ranking), 7);
  bare.paint();
}

// The first frame after a click: the layout and paint requests the build posted, and the paint;
// not the timers, which is where the screens leave the reads that can wait (benchgui::paint_now
// would run those too, as its event processing fires every timer already due).
void first_paint(QWidget* widget) {
  QCoreApplication::sendPostedEvents();
  widget->repaint();
}

// A click on the sidebar item: the screen built and its first frame painted (frame, header, cards,
// the first screenful of its lists). What the screen reads after that first paint comes through
// the event loop.
void open_dashboard() {
  g_window->app->show_dashboard();
  first_paint(g_window->app->current_frame);
}

void open_reports() {
  g_window->app->show_reports();
  first_paint(g_window->app->current_frame);
}

bool charts_drawn(QWidget* shown) {
  auto* frame = shown->findChild<QFrame*>(QStringLiteral("chart_frame"));
  auto* chart = frame ? frame->findChild<VisualChart*>() : nullptr;
  return chart && chart->scene() && !chart->scene()->items().isEmpty();
}

// Whether every card shows its figure (the discount total is read after the first paint).
bool figures_in(QWidget* shown, const QString& value_name) {
  const QList<QLabel*> values = shown->findChildren<QLabel*>(value_name);
  if (values.size() != 5) return false;
  for (QLabel* value : values)
    if (value->text() == QStringLiteral("…")) return false;
  return true;
}

// Once the reads after the first paint are in, draws the charts as their 400 ms timer would (called
// at once, so no idle wait is timed) and paints; true when the screen is complete.
template <class S, class Draw>
bool finished(const QString& value_name, Draw draw) {
  auto* shown = g_window->app->shown_screen<S>();
  if (!shown || !figures_in(shown, value_name)) return false;
  if (!charts_drawn(shown)) {
    draw(shown);
    benchgui::paint_now(shown);
  }
  return charts_drawn(shown);
}

bool dashboard_complete() {
  return finished<DashboardScreen>(QStringLiteral("kpi_value"),
                                   [](DashboardScreen* shown) { shown->draw_charts(); });
}

bool overview_complete() {
  return finished<ReportsScreen>(QStringLiteral("rpt_value"), [](ReportsScreen* shown) {
    if (auto* overview = shown->findChild<ReportOverviewTab*>()) overview->draw_charts();
  });
}

// Runs the event loop until `done` holds (a minute at most).
template <class Done>
bool pump_until(Done done) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void dashboard_vs_bare(benchmark::State& state, benchgui::InstituteFolder* data) {
  g_shown = data;
  data->enter();
  benchgui::screen_vs_bare(state, open_dashboard, dashboard_complete, [] { bare_dashboard(g_bare->area()); });
  if (!dashboard_complete()) state.SkipWithError("the Dashboard was not built in full");
}

// The Reports screen as it opens: the overview tab, against the overview's reads and widgets.
void reports_vs_bare(benchmark::State& state, benchgui::InstituteFolder* data) {
  g_shown = data;
  data->enter();
  benchgui::screen_vs_bare(state, open_reports, overview_complete, [] { bare_overview(g_bare->area()); });
  if (!overview_complete()) state.SkipWithError("the Reports overview was not built in full");
}

// Whether the tab `index` of the Reports screen shown has all its rows.
bool tab_filled(int index) {
  auto* shown = g_window->app->shown_screen<ReportsScreen>();
  if (!shown) return false;
  switch (index) {
    case 1:
      return shown->findChild<ListView*>(QStringLiteral("transactions_tree")) != nullptr;
    case 2:
      return shown->findChild<QLabel*>(QStringLiteral("total_defaulters")) != nullptr;
    case 3: {
      auto* ranking = shown->findChild<ListView*>(QStringLiteral("rpt_att_tree"));
      return ranking && ranking->row_count() == g_shown->size.students;
    }
    default:
      return overview_complete();
  }
}

// Opening Reports and then every other tab in turn, each filled, against the store reads and bare
// widgets of all four tabs. Counters: "first_paint_us" (click to the screen's first paint),
// "tab_first_paint_us" (the slowest of the three tab clicks to that tab's first paint),
// "all_rows_us" (click to the last tab filled), "baseline_us", "all_ratio".
void reports_every_tab_vs_bare(benchmark::State& state, benchgui::InstituteFolder* data) {
  using Clock = std::chrono::steady_clock;
  const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  g_shown = data;
  data->enter();
  double first_total = 0, tab_total = 0, all_total = 0, baseline_total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    open_reports();
    const auto t1 = Clock::now();
    if (!pump_until([] { return tab_filled(0); })) return state.SkipWithError("the overview did not fill");
    auto* notebook = g_window->app->current_frame->findChild<QTabWidget*>(QStringLiteral("reports_notebook"));
    double slowest_tab = 0;
    for (int tab = 1; tab < 4; ++tab) {
      const auto clicked = Clock::now();
      notebook->setCurrentIndex(tab);
      first_paint(g_window->app->current_frame);
      slowest_tab = std::max(slowest_tab, us(Clock::now() - clicked));
      if (!pump_until([tab] { return tab_filled(tab); })) return state.SkipWithError("a tab did not fill");
    }
    benchgui::paint_now(g_window->app->current_frame);
    const auto t2 = Clock::now();
    const auto b0 = Clock::now();
    bare_reports(g_bare->area());
    baseline_total += us(Clock::now() - b0);
    first_total += us(t1 - t0);
    tab_total += slowest_tab;
    all_total += us(t2 - t0);
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_paint_us"] = first_total / n;
  state.counters["tab_first_paint_us"] = tab_total / n;
  state.counters["all_rows_us"] = all_total / n;
  state.counters["baseline_us"] = baseline_total / n;
  state.counters["all_ratio"] = baseline_total > 0 ? all_total / baseline_total : 0.0;
}

void show_dashboard_drawn() {
  open_dashboard();
  pump_until(dashboard_complete);
}

void show_reports_drawn() {
  open_reports();
  pump_until(overview_complete);
}

// The same build on five years of marks (op) and on one (baseline).
template <void (*Build)(), bool (*Complete)()>
void five_years_vs_one(benchmark::State& state) {
  g_shown = g_one_year;  // the same number of students
  bool complete = true;
  benchgui::paired(
      state,
      [&] {
        g_five_years->enter();
        Build();
        complete = complete && Complete();
      },
      [&] {
        g_one_year->enter();
        Build();
        complete = complete && Complete();
      });
  if (!complete) state.SkipWithError("a build was not complete");
}

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::InstituteSize five;
  five.years_of_marks = 5;
  benchgui::InstituteFolder five_years("dashboard-bench-5y", five);
  benchgui::InstituteFolder ten_times("dashboard-bench-20000", bench::kTenTimes);
  benchgui::InstituteFolder one_year("dashboard-bench-1y", bench::InstituteSize{});
  g_one_year = &one_year;
  g_five_years = &five_years;
  g_shown = &one_year;
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::BareWindow bare(window.app->main_content);
  g_bare = &bare;

  for (auto [size, data] : {std::pair{"2000", &one_year}, std::pair{"20000", &ten_times}})
    for (auto [name, fn] :
         {std::pair{"dashboard/", &dashboard_vs_bare}, std::pair{"reports/", &reports_vs_bare},
          std::pair{"reports_every_tab/", &reports_every_tab_vs_bare}})
      benchmark::RegisterBenchmark((std::string(name) + size + "/click_vs_reads_plus_bare").c_str(), fn, data)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(2.0);
  for (auto [name, fn] :
       {std::pair{"dashboard/five_years_vs_one",
                  &five_years_vs_one<show_dashboard_drawn, dashboard_complete>},
        std::pair{"reports/five_years_vs_one", &five_years_vs_one<show_reports_drawn, overview_complete>}})
    benchgui::add_paired(name, fn);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}
