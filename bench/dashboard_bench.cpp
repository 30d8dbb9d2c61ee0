// The Dashboard and the Reports screen, each built, its charts drawn and painted, against the sum
// of its store reads and the bare widget work of the same figures and rows: plain labels, chart
// items on a plain scene and plain QTreeViews over the shared row model (the screen's row height),
// laid into an area of the content area's size in a window of its own and painted, in the same
// iterations. At 2,000 students (30,000 fee entries) and 20,000 (300,000); target: within 1.5x.
// Then both builds on five years of marks against one (target 1.5x).
//
//   build/bench/bench/dashboard_bench

#include <benchmark/benchmark.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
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
#include "ui/dashboard/report_attendance_tab.h"
#include "ui/dashboard/report_overview_tab.h"
#include "ui/dashboard/reports_screen.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"
#include "ui/shell/theme.h"
#include "ui/shell/visual_chart.h"

namespace {

// The cases are plain functions handed to the benchmark library, so they reach the windows and
// institutes through these pointers. The pointers own nothing: main sets them to its own locals
// before any case is registered, and those locals live until the runs are over.
benchgui::SignedIn* g_window = nullptr;
benchgui::BareWindow* g_bare = nullptr;
benchgui::InstituteFolder* g_one_year = nullptr;
// Each case sets it before its first build, because reports_complete takes the expected number of
// rows from it.
benchgui::InstituteFolder* g_shown = nullptr;  // the institute the case runs on
benchgui::InstituteFolder* g_five_years = nullptr;

QString q(const std::string& text) { return QString::fromStdString(text); }

// The bare widgets of one run: a plain holder in the content area.
struct Bare {
  // Owns each label, view and scene of the run, through Qt's parent chain. Being declared before
  // the models, it is destroyed after them.
  std::unique_ptr<QWidget> holder;
  // The views only point at their models, so the models are kept here for as long as the run
  // lasts.
  std::vector<std::unique_ptr<RowModel>> models;
  QVBoxLayout* column = nullptr;

  explicit Bare(QWidget* content) : holder(std::make_unique<QWidget>(content)) {
    // No layout places the holder inside the content area, so it takes the area's size by hand,
    // once, at construction.
    holder->setGeometry(content->rect());
    column = new QVBoxLayout(holder.get());
  }
  // A plain label with the text and the font the screen shows it in.
  void label(const QString& text, const QFont& font) {
    auto* shown = new QLabel(text);
    shown->setFont(font);
    // Adding the label to the layout makes the holder its parent, which is what frees it; the same
    // goes for the views added below.
    column->addWidget(shown);
  }
  // Bars and value labels of a series on a plain scene, as many items as the chart draws.
  void chart(const store::Series& series) {
    auto* view = new QGraphicsView;
    // A view does not take ownership of the scene set on it, so the scene is made its child to go
    // away with it.
    auto* scene = new QGraphicsScene(view);
    view->setScene(scene);
    for (std::size_t i = 0; i < series.values.size(); ++i) {
      const double value = number_of(series.values[i]);
      // Bars stand on the line y = 150, and y grows downwards, so the top is 150 less the height.
      // The third bar (i = 2) with a value of 3,000,000 starts at x = 30 + 80 = 110, is 3 high and
      // has its top at 147.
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
    // With uniform heights the view measures one row and applies it to the rest, instead of asking
    // for the height of every row.
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setModel(model.get());
    column->addWidget(view);
    // Moving the unique_ptr leaves the model at the same address, so the pointer the view was
    // given above stays valid.
    models.push_back(std::move(model));
  }
  void paint() {
    // A widget added to a parent that is already visible stays hidden until it is shown, so this
    // has to come before the painting.
    holder->show();
    benchgui::paint_now(holder.get());
  }
};

// The store reads are made in here, not by the caller, so that they count towards the bare side.
// The two point sizes differ because the Dashboard passes 20 and 22, the Reports screen 22 and 20.
void bare_cards(Bare& bare, int icon_points, int value_points) {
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
  // Values, icons and captions are matched by position; a card added to one array needs its entry
  // in the other two and a higher bound here.
  for (int i = 0; i < 5; ++i) {
    bare.label(QString::fromUtf8(icons[i]), helvetica(icon_points));
    bare.label(values[i], helvetica(value_points, true));
    bare.label(QString::fromUtf8(captions[i]), helvetica(9));
  }
  bare.chart(classes);
  bare.chart(revenue);
}

// The Dashboard's reads and widgets, bare.
void bare_dashboard(QWidget* content) {
  // Destroyed on return together with its widgets, so each run starts without those of the run
  // before.
  Bare bare(content);
  bare.label(QStringLiteral("Admin Dashboard"), helvetica(18, true));
  bare.label(QStringLiteral("Welcome back! Today is ") + q(common::long_date(common::today_local())),
             helvetica(9));
  bare.label(q(common::time_12h(common::now_local())), helvetica(18, true));
  bare_cards(bare, 20, 22);
  bare.label(QStringLiteral("⚡ Quick Actions"), helvetica(13, true));
  for (const char* tile :
       {"🎓", "Register Student", "📅", "Mark Attendance", "💰", "Collect Fee", "📊", "View Reports"})
    bare.label(QString::fromUtf8(tile), helvetica(10, true));
  bare.paint();
}

// The Reports screen's reads and widgets, bare: the overview, the three boxes and the three lists.
void bare_reports(QWidget* content) {
  Bare bare(content);
  bare.label(QStringLiteral("📊"), helvetica(22));
  bare.label(QStringLiteral("SYSTEM ANALYTICS & REPORTS"), helvetica(16, true));
  bare.label(QStringLiteral("Generated: ") + q(common::short_date_time_12h(common::now_local())),
             helvetica(9));
  bare_cards(bare, 22, 20);
  // bare_cards keeps its figures to itself, so these two reads are made a second time in each run.
  // Sharing them would make the bare side cheaper and raise the measured ratio.
  const store::DashboardStats stats = store::get_dashboard_stats();
  const double discount = store::get_total_discount();
  bare.label(box_money(stats.total_fees), helvetica(18, true));
  bare.label(box_money(discount), helvetica(18, true));
  bare.label(box_money(stats.total_fees - discount), helvetica(18, true));
  // Every transaction becomes a row, with no limit, so this list grows with the institute. A
  // missing description gives an empty cell.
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
    // Late days count in the total but not as present: 18 present, 1 absent and 1 late give 18 /
    // 20, or 90 percent. A student without marks has a total of 0 and gets 0.0 rather than a
    // division by zero.
    const std::int64_t total = row.present + row.absent + row.late;
    const double rate =
        total > 0 ? static_cast<double>(row.present) / static_cast<double>(total) * 100.0 : 0.0;
    // The rank is just the position in the order the store returns, counted from 1, so equal rates
    // still get different ranks.
    ranking.push_back({{QString::number(++rank), q(row.reg_no), q(row.student_name), count_text(row.present),
                        count_text(row.absent), count_text(row.late), rate_percent(rate)},
                       QStringLiteral("top")});
  }
  bare.list(std::move(ranking), 7);
  bare.paint();
}

// Builds the Dashboard, draws its charts as the timer would and paints it.
void show_dashboard_drawn() {
  g_window->app->show_dashboard();
  // If another screen is showing, nothing is drawn here and the completeness check reports it.
  if (auto* shown = g_window->app->shown_screen<DashboardScreen>()) shown->draw_charts();
  benchgui::paint_now(g_window->app->current_frame);
}

void show_reports_drawn() {
  g_window->app->show_reports();
  if (auto* shown = g_window->app->shown_screen<ReportsScreen>()) shown->overview->draw_charts();
  benchgui::paint_now(g_window->app->current_frame);
}

// The chart's scene has to hold items, so a build whose class chart was never drawn does not count
// as complete.
bool dashboard_complete() {
  auto* shown = g_window->app->shown_screen<DashboardScreen>();
  return shown && shown->kpi_cards.size() == 5 && !shown->class_chart->scene()->items().isEmpty();
}

// The attendance list must hold one row per student of g_shown, so a ratio is not reported for a
// list that is only partly filled. The attendance tab is tested before its tree is used.
bool reports_complete() {
  auto* shown = g_window->app->shown_screen<ReportsScreen>();
  return shown && shown->attendance && shown->rpt_att_tree->row_count() == g_shown->size.students &&
         !shown->overview->class_chart->scene()->items().isEmpty();
}

void dashboard_vs_bare(benchmark::State& state, benchgui::InstituteFolder* data) {
  g_shown = data;
  // Entered before anything is measured, so that the screen and the bare widgets read the same
  // institute.
  data->enter();
  benchgui::screen_vs_bare(state, show_dashboard_drawn, dashboard_complete,
                           [] { bare_dashboard(g_bare->area()); });
  if (!dashboard_complete()) state.SkipWithError("the Dashboard was not built in full");
}

void reports_vs_bare(benchmark::State& state, benchgui::InstituteFolder* data) {
  g_shown = data;
  data->enter();
  benchgui::screen_vs_bare(state, show_reports_drawn, reports_complete, [] { bare_reports(g_bare->area()); });
  if (!reports_complete()) state.SkipWithError("the Reports screen was not built in full");
}

// The same build on five years of marks (op) and on one (baseline).
template <void (*Build)(), bool (*Complete)()>
void five_years_vs_one(benchmark::State& state) {
  g_shown = g_one_year;  // the same number of students
  bool complete = true;
  benchgui::paired(
      state,
      [&] {
        // The two sides take turns on different institutes, so each has to enter its own before
        // building.
        g_five_years->enter();
        Build();
        // Once a build has been incomplete the flag stays false, so a later good build cannot hide
        // it.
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
  // The institutes are declared before the windows and so are destroyed after them.
  benchgui::InstituteFolder five_years("dashboard-bench-5y", five);
  benchgui::InstituteFolder ten_times("dashboard-bench-20000", bench::kTenTimes);
  benchgui::InstituteFolder one_year("dashboard-bench-1y", bench::InstituteSize{});
  g_one_year = &one_year;
  g_five_years = &five_years;
  g_shown = &one_year;
  benchgui::SignedIn window;
  g_window = &window;
  // Takes the main window's content area, so the signed-in window has to exist first.
  benchgui::BareWindow bare(window.app->main_content);
  g_bare = &bare;

  // Registers four cases, each screen at each size, such as
  // reports/20000/build_drawn_vs_reads_plus_bare. The institute is passed as a pointer to a local
  // of main, which holds because the cases run before main returns.
  for (auto [size, data] : {std::pair{"2000", &one_year}, std::pair{"20000", &ten_times}})
    for (auto [name, fn] :
         {std::pair{"dashboard/", &dashboard_vs_bare}, std::pair{"reports/", &reports_vs_bare}})
      benchmark::RegisterBenchmark((std::string(name) + size + "/build_drawn_vs_reads_plus_bare").c_str(), fn,
                                   data)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(2.0);
  for (auto [name, fn] :
       {std::pair{"dashboard/five_years_vs_one",
                  &five_years_vs_one<show_dashboard_drawn, dashboard_complete>},
        std::pair{"reports/five_years_vs_one", &five_years_vs_one<show_reports_drawn, reports_complete>}})
    benchgui::add_paired(name, fn);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Cleared before the window itself is destroyed at the end of main, so the global does not
  // outlast it.
  g_window = nullptr;
  return 0;
}
