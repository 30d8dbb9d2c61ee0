// The Attendance screen on a large institute (2,000 students, a year of marks; and five years) and on
// one of 20,000 students:
//   build:   sidebar-free open of the whole screen (six tabs, the matrix filled) until painted, against
//            its store reads plus a bare fill of the same 2,000 x 33 cells into the shared row model
//            under a plain QTreeView with the matrix's size, row height and column widths, painted in
//            a window of its own. At both sizes. Target: within 1.5x.
//   mark:    every student selected and "✔ PRESENT" pressed, against the same 2,000 update-or-inserts
//            in one transaction on a connection opened beforehand. Target: within 2x.
//   rebuild: the screen rebuilt over itself, as after a marking, against a first build into the
//            emptied content area (the shown screen destroyed first, as the rebuild destroys it).
//            Target: within 1.5x.
//   history: the build on five years of marks against one year. Target: within 1.5x.
//
//   build/bench/bench/attendance_bench

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui_support/screen_bench.h"
#include "common/dates.h"
#include "store/attendance.h"
#include "store/stats.h"
#include "store/students.h"
#include "ui/attendance/attendance_screen.h"
#include "ui/attendance/matrix_tab.h"
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"
#include "ui/shell/theme.h"

namespace {

benchgui::SignedIn* g_window = nullptr;
benchgui::BareWindow* g_bare = nullptr;
benchgui::InstituteFolder* g_one_year = nullptr;
benchgui::InstituteFolder* g_shown = nullptr;  // the institute the case runs on
benchgui::InstituteFolder* g_five_years = nullptr;

QString q(const std::string& text) { return QString::fromStdString(text); }

// Runs the event loop for `ms` milliseconds, so that due timers fire.
void wait_ms(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  benchgui::settle();
}

AttendanceScreen* shown() { return g_window->app->shown_screen<AttendanceScreen>(); }

// Opens the screen as any caller does and paints it.
void build_and_paint() {
  g_window->app->show_attendance_matrix();
  benchgui::paint_now(g_window->app->current_frame);
}

bool fully_built() {
  AttendanceScreen* screen = shown();
  return screen && screen->matrix_view && screen->analytics_view &&
         screen->matrix_view->matrix_tree->row_count() == g_shown->size.students;
}

// What the screen reads, in the order it reads it, and the matrix's cells put into the shared
// row model under a plain view of the same size.
struct BareScreen {
  std::unique_ptr<RowModel> model;
  std::unique_ptr<QTreeView> view;

  void build() {
    view.reset();
    model.reset();
    const common::CivilDate today = common::today_local();
    const std::string date = common::date_text(today);
    benchmark::DoNotOptimize(store::get_today_attendance());
    const auto students = store::get_all_student_basics();
    benchmark::DoNotOptimize(store::get_attendance_stats(date));
    const auto marks = store::get_student_attendance_matrix(common::month_key(today));
    const auto basics = store::get_all_student_basics();
    benchmark::DoNotOptimize(store::get_today_present_list(date));
    benchmark::DoNotOptimize(store::get_dashboard_stats());
    benchmark::DoNotOptimize(students.size());

    const int days = common::days_in_month(today.year, today.month);
    std::vector<ListRow> rows;
    rows.reserve(basics.size());
    for (const auto& student : basics) {
      ListRow row;
      row.cells << q(student.reg_no) << q(student.student_name);
      const auto found = marks.find(student.reg_no);
      for (int day = 1; day <= 31; ++day) {
        if (day > days) {
          row.cells << QString();
          continue;
        }
        const std::string* status = nullptr;
        if (found != marks.end())
          if (auto mark = found->second.find(day); mark != found->second.end()) status = &mark->second;
        row.cells << (status ? q(*status) : QStringLiteral("-"));
      }
      rows.push_back(std::move(row));
    }
    QStringList headings{"RegNo", "Student Name"};
    for (int day = 1; day <= 31; ++day) headings << QString::number(day);
    model = std::make_unique<RowModel>();
    model->set_headings(headings);
    model->set_row_height(kListRowHeight);
    model->set_rows(std::move(rows));
    view = std::make_unique<QTreeView>(g_bare->area());
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setModel(model.get());
    if (AttendanceScreen* screen = shown())
      benchgui::match_list(view.get(), model.get(), screen->matrix_view->matrix_tree,
                           g_window->app->main_content);
    view->show();
    benchgui::paint_now(view.get());
  }
};

void screen_build(benchmark::State& state, benchgui::InstituteFolder* data) {
  g_shown = data;
  data->enter();
  BareScreen bare;
  benchgui::screen_vs_bare(state, build_and_paint, fully_built, [&] { bare.build(); });
  if (!fully_built() || !bare.model || bare.model->row_count() != data->size.students)
    state.SkipWithError("the screen was not built with every student");
}

// The store's update-or-insert for every student, in one transaction on an open connection.
void bare_marking(SQLite::Database& db, const std::vector<std::string>& reg_nos, const std::string& date,
                  const std::string& status) {
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement update(db, "UPDATE student_attendance SET status = ? WHERE reg_no = ? AND date = ?");
  SQLite::Statement insert(db, "INSERT INTO student_attendance (reg_no, date, status) VALUES (?, ?, ?)");
  for (const std::string& reg_no : reg_nos) {
    update.reset();
    update.bind(1, status);
    update.bind(2, reg_no);
    update.bind(3, date);
    if (update.exec() == 0) {
      insert.reset();
      insert.bind(1, reg_no);
      insert.bind(2, date);
      insert.bind(3, status);
      insert.exec();
    }
  }
  tx.commit();
}

void mark_everyone(benchmark::State& state) {
  g_shown = g_one_year;
  g_one_year->enter();
  std::vector<std::string> reg_nos;
  for (const auto& student : store::get_all_student_basics()) reg_nos.push_back(student.reg_no);
  const std::string today = common::date_text(common::today_local());
  SQLite::Database db = store::get_connection();
  double op_total = 0.0;
  double baseline_total = 0.0;
  bool toggle = false;
  bool all_marked = true;
  for (auto _ : state) {
    state.PauseTiming();
    build_and_paint();
    AttendanceScreen* screen = shown();
    screen->matrix_view->matrix_tree->selectAll();
    toggle = !toggle;
    QPushButton* button = toggle ? screen->matrix_view->present_btn : screen->matrix_view->absent_btn;
    state.ResumeTiming();
    // The press only: the rebuild runs later from the event loop and is measured on its own.
    const double op = benchgui::micros([&] { button->click(); });
    const double base = benchgui::micros([&] { bare_marking(db, reg_nos, today, toggle ? "L" : "A"); });
    state.PauseTiming();
    // Let the pending rebuild run before the next round, and check the press marked everyone.
    wait_ms(AttendanceScreen::kRebuildDelayMs * 3);
    const auto counts = store::get_attendance_stats(today);
    all_marked = all_marked && counts.at(toggle ? "L" : "A") >= g_one_year->size.students;
    state.ResumeTiming();
    op_total += op;
    baseline_total += base;
    state.SetIterationTime(op / 1e6);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["op_us"] = op_total / n;
  state.counters["baseline_us"] = baseline_total / n;
  state.counters["ratio"] = baseline_total > 0 ? op_total / baseline_total : 0.0;
  if (!all_marked) state.SkipWithError("a press did not mark every student");
}

void rebuild_after_marking(benchmark::State& state) {
  g_shown = g_one_year;
  g_one_year->enter();
  benchgui::paired(
      state,
      [] {
        // What the timer after a marking runs: the screen replaced by a new one of its kind.
        if (!shown()) build_and_paint();
        build_and_paint();
      },
      [] {
        if (!shown()) build_and_paint();
        g_window->app->clear_main_content();
        benchgui::settle();
        build_and_paint();
      });
  if (!fully_built()) state.SkipWithError("the screen was not rebuilt with every student");
}

void five_years_against_one(benchmark::State& state) {
  g_shown = g_one_year;
  benchgui::paired(
      state,
      [] {
        g_five_years->enter();
        build_and_paint();
      },
      [] {
        g_one_year->enter();
        build_and_paint();
      });
  if (!fully_built()) state.SkipWithError("the screen was not built with every student");
}

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::InstituteSize five;
  five.years_of_marks = 5;
  benchgui::InstituteFolder five_years("attendance-bench-5y", five);
  benchgui::InstituteFolder ten_times("attendance-bench-20000", bench::kTenTimes);
  benchgui::InstituteFolder one_year("attendance-bench", bench::InstituteSize{});
  g_one_year = &one_year;
  g_five_years = &five_years;
  g_shown = &one_year;
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::BareWindow bare(window.app->main_content);
  g_bare = &bare;
  for (auto [size, data] : {std::pair{"2000", &one_year}, std::pair{"20000", &ten_times}})
    benchmark::RegisterBenchmark(
        (std::string("attendance/") + size + "/build_vs_reads_and_bare_fill").c_str(), screen_build, data)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  // Marking changes the data, so it runs a fixed number of times.
  benchmark::RegisterBenchmark("attendance/mark_2000_vs_one_transaction", mark_everyone)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20);
  benchgui::add_paired("attendance/rebuild_vs_first_build", rebuild_after_marking);
  benchgui::add_paired("attendance/five_years_vs_one", five_years_against_one);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}
