// Screens built on a PostgreSQL server against the same screens built on the file, in the same
// iterations, on the large institute (2,000 students) and on one ten times larger (20,000): from the
// call that opens the screen until everything in it is filled (every row of its lists, every figure,
// the charts drawn). The server's institutes are the same rows loaded into databases of a server of
// the run's own (or the one ORVINTA_BENCH_SERVER names). The store keeps one server connection per
// thread and changing database opens a new one, so the server's build is run once untimed after each
// change; the file opens a connection per read anyway. Target: the server within 2x of the file.
//
//   build/bench/bench/server_screens_bench

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsScene>
#include <QLabel>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/gui_support/screen_bench.h"
#include "bench/server_support/server.h"
#include "store/connection.h"
#include "store/engine/engine.h"
#include "ui/attendance/attendance_screen.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/dashboard/report_overview_tab.h"
#include "ui/dashboard/reports_screen.h"
#include "ui/fees/invoices_screen.h"
#include "ui/shell/list_view.h"
#include "ui/shell/visual_chart.h"
#include "ui/students/students_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

benchgui::SignedIn* g_window = nullptr;

// One institute on both engines.
struct Institute {
  const char* name;
  bench::InstituteSize size;
  fs::path file, server;  // folders: brellin.db / orvinta.ini naming the server's copy
};

const Institute* g_shown = nullptr;  // the institute the case runs on

// The store reads the working directory's orvinta.ini (or brellin.db) at its first connection.
void use(const fs::path& folder) {
  fs::current_path(folder);
  store::engine::forget_choice();
}

void first_paint() {
  QCoreApplication::sendPostedEvents(nullptr, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  g_window->app->current_frame->repaint();
}

template <class S>
ListView* list_in(const char* name) {
  auto* shown = g_window->app->shown_screen<S>();
  return shown ? shown->template findChild<ListView*>(QString::fromLatin1(name)) : nullptr;
}

bool charts_drawn(QWidget* shown) {
  auto* frame = shown->findChild<QFrame*>(QStringLiteral("chart_frame"));
  auto* chart = frame ? frame->findChild<VisualChart*>() : nullptr;
  return chart && chart->scene() && !chart->scene()->items().isEmpty();
}

bool figures_in(QWidget* shown, const QString& value_name) {
  const QList<QLabel*> values = shown->findChildren<QLabel*>(value_name);
  if (values.size() != 5) return false;
  for (QLabel* value : values)
    if (value->text() == QStringLiteral("…")) return false;
  return true;
}

// Once the figures are in, the charts drawn as their timer would (at once, so no idle wait is timed).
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

struct ScreenCase {
  const char* name;
  std::function<void()> open;
  std::function<bool()> complete;
};

const ScreenCase kScreens[] = {
    {"students", [] { g_window->app->show_students(); },
     [] {
       const ListView* list = list_in<StudentsScreen>("student_tree");
       return list && list->row_count() == g_shown->size.students;
     }},
    {"attendance", [] { g_window->app->show_attendance_matrix(); },
     [] {
       auto* screen = g_window->app->shown_screen<AttendanceScreen>();
       const ListView* matrix = list_in<AttendanceScreen>("matrix_tree");
       const auto* figures =
           screen ? screen->findChild<QWidget*>(QStringLiteral("analytics_cards")) : nullptr;
       return matrix && figures && matrix->row_count() == g_shown->size.students &&
              figures->findChildren<QLabel*>(QStringLiteral("card_value")).size() == 3;
     }},
    {"invoices", [] { g_window->app->show_invoices(); },
     [] {
       const ListView* list = list_in<InvoicesScreen>("inv_tree");
       return list && list->row_count() == g_shown->size.fee_entries;
     }},
    {"dashboard", [] { g_window->app->show_dashboard(); },
     [] {
       return finished<DashboardScreen>(QStringLiteral("kpi_value"),
                                        [](DashboardScreen* shown) { shown->draw_charts(); });
     }},
    {"reports", [] { g_window->app->show_reports(); },
     [] {
       return finished<ReportsScreen>(QStringLiteral("rpt_value"), [](ReportsScreen* shown) {
         if (auto* overview = shown->findChild<ReportOverviewTab*>()) overview->draw_charts();
       });
     }},
};

// Opens the screen, paints its first frame and runs the event loop until it is complete; the
// microseconds it took, or a negative number when it was not complete within a minute.
double build(const ScreenCase& screen) {
  const auto t0 = Clock::now();
  screen.open();
  first_paint();
  while (!screen.complete()) {
    if (Clock::now() - t0 > std::chrono::seconds(60)) return -1;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void server_vs_file(benchmark::State& state, const ScreenCase* screen, const Institute* institute) {
  g_shown = institute;
  double file_total = 0;
  for (auto _ : state) {
    use(institute->file);
    const double file = build(*screen);
    use(institute->server);
    const double warm = build(*screen);
    const double server = build(*screen);
    if (file < 0 || warm < 0 || server < 0) {
      state.SkipWithError("the screen was not complete within a minute");
      break;
    }
    file_total += file;
    state.SetIterationTime(server / 1e6);
  }
  state.counters["file_ms"] = benchmark::Counter(file_total / 1e3, benchmark::Counter::kAvgIterations);
}

// The server's time over the file's, per case.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const auto file = run.counters.find("file_ms");
        if (file != run.counters.end())
          rows_.push_back({run.run_name.function_name, run.GetAdjustedRealTime(), file->second.value});
      }
    ConsoleReporter::ReportRuns(runs);
  }
  void print() const {
    std::printf("\n%-24s %10s %10s %7s\n", "screen", "file ms", "server ms", "ratio");
    for (const Row& row : rows_)
      std::printf("%-24s %10.1f %10.1f %7.2f\n", row.name.c_str(), row.file_ms, row.server_ms,
                  row.server_ms / row.file_ms);
  }

 private:
  struct Row {
    std::string name;
    double server_ms, file_ms;
  };
  std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const fs::path start = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "orvinta-server-screens-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  std::vector<Institute> institutes = {{"2000", bench::InstituteSize{}, {}, {}},
                                       {"20000", bench::kTenTimes, {}, {}}};
  try {
    for (Institute& institute : institutes) {
      institute.file = root / (std::string("file_") + institute.name);
      institute.server = root / (std::string("server_") + institute.name);
      fs::create_directories(institute.file);
      fs::create_directories(institute.server);
      bench::copy_of_institute((institute.file / store::kDatabaseFile).string(), institute.size);
      bench::choose_server(institute.server, bench::server_institute(institute.size));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server_screens_bench: %s\n", e.what());
    return 1;
  }
  use(institutes.front().file);
  {
    benchgui::SignedIn window;
    g_window = &window;
    for (const Institute& institute : institutes)
      for (const ScreenCase& screen : kScreens)
        benchmark::RegisterBenchmark(
            (std::string(screen.name) + "/" + institute.name + "/server_vs_file").c_str(), server_vs_file,
            &screen, &institute)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(institute.size.students > 2000 ? 2 : 5);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print();
    benchmark::Shutdown();
    g_window = nullptr;
  }
  fs::current_path(start);
  store::engine::forget_choice();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
