// The Data Management screen's long work on the large institute (its backup is about 70 MB), each
// against the same work without the screen, in the same run:
//   import through the screen (safety copy, worker thread, progress dialog, outcome shown) /
//     import_sql_file called alone; and the longest gap between two event-loop ticks meanwhile;
//   export through the screen until its outcome is shown / export_sql_file called alone;
//   the safety copy / the sqlite3 shell's ".backup" of the same database;
//   BROWSE of the backup, and of one ten times its size (the backup's text written ten times over):
//     time to the first lines painted, to the exact line count on the status line, the longest
//     event-loop gap, and the peak of anonymous memory (RssAnon: the file's mapped pages aside)
//     above the screen at rest / counting the file's line breaks with read() on one thread.
//
//   build/bench/bench/admin_bench

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/gui_support/screen_bench.h"
#include "common/dates.h"
#include "store/backup.h"
#include "store/safety_copy.h"
#include "ui/admin/data_management_screen.h"
#include "ui/admin/mapped_text_view.h"
#include "ui/shell/dialogs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kBackup = "institute.sql";
constexpr const char* kLargeBackup = "institute_x10.sql";

// Answers every question with yes and every file dialog with `file`; keeps the last message.
class Answering final : public DialogService {
 public:
  QString file;
  QString last_message;
  void info(QWidget*, const QString&, const QString& text) override { last_message = text; }
  void warning(QWidget*, const QString&, const QString& text) override { last_message = text; }
  void error(QWidget*, const QString&, const QString& text) override { last_message = text; }
  bool ask_yes_no(QWidget*, const QString&, const QString&) override { return true; }
  bool ask_yes_no_default_no(QWidget*, const QString&, const QString&) override { return true; }
  QString open_file(QWidget*, const QString&, const QString&) override { return file; }
  QString save_file(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return file;
  }
  bool open_with_default_app(const QString&) override { return false; }
};

benchgui::SignedIn* g_window = nullptr;
Answering* g_dialogs = nullptr;

DataManagementScreen* screen() {
  auto* shown = g_window->app->shown_screen<DataManagementScreen>();
  if (!shown) {
    g_window->app->show_data_management();
    benchgui::settle();
    shown = g_window->app->shown_screen<DataManagementScreen>();
  }
  return shown;
}

// The longest time the event loop went without a tick, from start() on.
class LoopWatch {
 public:
  LoopWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  }
  void start() {
    worst_ = {};
    last_ = Clock::now();
    timer_.start();
  }
  double stop_ms() {
    tick();
    timer_.stop();
    return std::chrono::duration<double, std::milli>(worst_).count();
  }

 private:
  void tick() {
    const auto now = Clock::now();
    worst_ = std::max(worst_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  Clock::time_point last_;
  Clock::duration worst_{};
};

// Runs the event loop until `done` holds.
template <class F>
void loop_until(F&& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void set_ratio(benchmark::State& state, double op, double baseline, int n) {
  state.counters["op_ms"] = op / n;
  state.counters["baseline_ms"] = baseline / n;
  state.counters["ratio"] = baseline > 0 ? op / baseline : 0.0;
}

void import_through_screen(benchmark::State& state) {
  DataManagementScreen* shown = screen();
  LoopWatch watch;
  double op = 0, baseline = 0, worst_gap = 0;
  int n = 0;
  const auto through_screen = [&] {
    g_dialogs->last_message.clear();
    shown->import_path_var->setText(QString::fromLatin1(kBackup));
    const auto t0 = Clock::now();
    watch.start();
    shown->do_import_sql();
    loop_until([&] { return !shown->busy(); });
    const double took = ms_since(t0);
    worst_gap = std::max(worst_gap, watch.stop_ms());
    if (g_dialogs->last_message != QStringLiteral("SQL file imported successfully."))
      state.SkipWithError(g_dialogs->last_message.toStdString().c_str());
    return took;
  };
  const auto alone = [&] {
    const auto t0 = Clock::now();
    const store::Outcome outcome = store::import_sql_file(kBackup);
    const double took = ms_since(t0);
    if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
    return took;
  };
  for (auto _ : state) {
    // Each replays the same backup over the same rows; the order alternates, so neither always
    // finds the other's pages in the cache.
    double a = 0, b = 0;
    if (n % 2 == 0) {
      a = through_screen();
      b = alone();
    } else {
      b = alone();
      a = through_screen();
    }
    op += a;
    baseline += b;
    ++n;
    state.SetIterationTime(a / 1e3);
  }
  set_ratio(state, op, baseline, n);
  state.counters["worst_gap_ms"] = worst_gap;
  std::error_code ignored;
  fs::remove_all(store::kSafetyCopyFolder, ignored);
}

void export_through_screen(benchmark::State& state) {
  DataManagementScreen* shown = screen();
  LoopWatch watch;
  double op = 0, baseline = 0, worst_gap = 0, read_back = 0;
  int n = 0;
  const auto through_screen = [&] {
    // The preview's previous document goes first, outside the time.
    benchgui::settle();
    g_dialogs->file = QStringLiteral("screen.sql");
    const auto t0 = Clock::now();
    watch.start();
    shown->do_export_sql();
    // Until the outcome is on the status line; the read-back into the preview follows.
    loop_until([&] {
      return shown->data_status->text().startsWith(QStringLiteral("✅ Exported to:")) || !shown->busy();
    });
    const double took = ms_since(t0);
    loop_until([&] { return !shown->busy(); });
    read_back += ms_since(t0) - took;
    worst_gap = std::max(worst_gap, watch.stop_ms());
    if (!shown->sql_preview->line(0).startsWith(QStringLiteral("-- Orvinta Database Export")))
      state.SkipWithError("the preview does not show the backup");
    shown->data_status->clear();
    return took;
  };
  const auto alone = [&] {
    const auto t0 = Clock::now();
    const store::Outcome outcome = store::export_sql_file("alone.sql");
    const double took = ms_since(t0);
    if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
    return took;
  };
  for (auto _ : state) {
    double a = 0, b = 0;
    if (n % 2 == 0) {
      a = through_screen();
      b = alone();
    } else {
      b = alone();
      a = through_screen();
    }
    op += a;
    baseline += b;
    ++n;
    state.SetIterationTime(a / 1e3);
  }
  set_ratio(state, op, baseline, n);
  state.counters["read_back_ms"] = read_back / n;
  state.counters["worst_gap_ms"] = worst_gap;
}

void safety_copy_vs_shell(benchmark::State& state) {
  double op = 0, baseline = 0;
  int n = 0;
  const std::string command = std::string(ORVINTA_SQLITE3_SHELL) + " brellin.db \".backup shell_copy.db\"";
  for (auto _ : state) {
    auto t0 = Clock::now();
    const store::SafetyCopy copy = store::make_safety_copy(common::now_local());
    const double a = ms_since(t0);
    t0 = Clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the shell's backup failed");
    const double b = ms_since(t0);
    op += a;
    baseline += b;
    ++n;
    state.SetIterationTime(a / 1e3);
    std::error_code ignored;
    fs::remove(copy.path, ignored);
    fs::remove("shell_copy.db", ignored);
  }
  set_ratio(state, op, baseline, n);
}

// Anonymous memory of this process (heap, thread stacks; not the pages of mapped files), in KiB.
long anon_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::strtol(line.c_str() + 8, nullptr, 10);
  return 0;
}

// The highest anonymous memory seen by a thread that looks every millisecond.
class AnonPeak {
 public:
  AnonPeak()
      : peak_(anon_kib()), watcher_([this] {
          while (!stop_) {
            peak_ = std::max(peak_.load(), anon_kib());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~AnonPeak() {
    stop_ = true;
    watcher_.join();
  }
  long kib() const { return std::max(peak_.load(), anon_kib()); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_;
  std::thread watcher_;
};

void browse(benchmark::State& state, const char* backup) {
  DataManagementScreen* shown = screen();
  LoopWatch watch;
  double first_lines = 0, whole = 0, baseline = 0, worst_gap = 0, dropped = 0;
  long idle = 0, peak = 0;
  int n = 0;
  qint64 breaks = 0;
  const QString path = QString::fromLatin1(backup);
  const QString start = QStringLiteral("-- Select a .sql file to preview its contents here...\n");
  for (auto _ : state) {
    // At rest: the screen showing its starting text, memory freed before given back.
    // Dropping the file shown before (its mapping and index) is what a later load does at its end.
    const auto dropping = Clock::now();
    shown->sql_preview->setPlainText(start);
    if (n > 0) dropped = std::max(dropped, ms_since(dropping));
    benchgui::settle();
    malloc_trim(0);
    if (n == 0) idle = anon_kib();
    g_dialogs->file = path;
    auto memory = std::make_unique<AnonPeak>();
    auto t0 = Clock::now();
    watch.start();
    shown->browse_sql_file();
    loop_until([&] { return shown->sql_preview->line(0) != start.chopped(1) || !shown->busy(); });
    benchgui::paint_now(shown->sql_preview);
    const double first = ms_since(t0);
    loop_until([&] { return !shown->busy(); });
    benchgui::paint_now(shown->sql_preview);
    const double all = ms_since(t0);
    worst_gap = std::max(worst_gap, watch.stop_ms());
    peak = std::max(peak, memory->kib());
    memory.reset();
    if (!shown->sql_preview->line(0).startsWith(QStringLiteral("-- Orvinta Database Export")))
      state.SkipWithError("the preview does not show the backup");

    t0 = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read the backup");
    std::vector<char> chunk(4 << 20);
    breaks = 0;
    for (qint64 got; (got = file.read(chunk.data(), static_cast<qint64>(chunk.size()))) > 0;)
      breaks += std::count(chunk.data(), chunk.data() + got, '\n');
    const double b = ms_since(t0);
    first_lines += first;
    whole += all;
    baseline += b;
    ++n;
    state.SetIterationTime(first / 1e3);
  }
  state.counters["first_lines_ms"] = first_lines / n;
  state.counters["line_count_ms"] = whole / n;
  state.counters["count_breaks_ms"] = baseline / n;
  state.counters["ratio"] = baseline > 0 ? whole / baseline : 0.0;
  state.counters["worst_gap_ms"] = worst_gap;
  state.counters["drop_shown_ms"] = dropped;
  state.counters["anon_above_idle_MiB"] = static_cast<double>(peak - idle) / 1024.0;
  if (shown->data_status->text() != QStringLiteral("Loaded: %1 (%2 lines)").arg(path).arg(breaks + 1))
    state.SkipWithError(shown->data_status->text().toStdString().c_str());
  // Scrolled to the end, the last line in view is the file's last line.
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  file.seek(std::max<qint64>(0, file.size() - 4096));
  const QString last = QString::fromUtf8(file.readAll()).section(QLatin1Char('\n'), -1);
  shown->sql_preview->scroll_to_line(breaks + 1);
  benchgui::paint_now(shown->sql_preview);
  if (shown->sql_preview->visible_lines().value(shown->sql_preview->visible_line_count() - 1) != last)
    state.SkipWithError("the end of the file is out of reach");
}

void browse_backup(benchmark::State& state) { browse(state, kBackup); }
void browse_large_backup(benchmark::State& state) { browse(state, kLargeBackup); }

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchgui::InstituteFolder data("admin-bench", bench::InstituteSize{});
  if (const store::Outcome made = store::export_sql_file(kBackup); !made.ok) {
    std::fprintf(stderr, "%s\n", made.message.c_str());
    return 1;
  }
  {
    // Ten times the backup, for BROWSE only: its text written ten times, one line break between.
    std::ifstream in(kBackup, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::ofstream out(kLargeBackup, std::ios::binary);
    for (int i = 0; i < 10; ++i) out << (i ? "\n" : "") << text;
  }
  std::fprintf(stderr, "backup of the institute: %.1f MB; ten times over: %.1f MB\n",
               static_cast<double>(fs::file_size(kBackup)) / 1e6,
               static_cast<double>(fs::file_size(kLargeBackup)) / 1e6);
  auto answering = std::make_unique<Answering>();
  g_dialogs = answering.get();
  set_dialogs(std::move(answering));
  benchgui::SignedIn window;
  g_window = &window;

  for (auto [name, run, iterations] :
       {std::tuple{"admin/import_through_screen_vs_store_alone", &import_through_screen, 4},
        std::tuple{"admin/export_through_screen_vs_store_alone", &export_through_screen, 6},
        std::tuple{"admin/safety_copy_vs_shell_backup", &safety_copy_vs_shell, 5},
        std::tuple{"admin/browse_backup_vs_counting_breaks", &browse_backup, 3},
        std::tuple{"admin/browse_backup_x10_vs_counting_breaks", &browse_large_backup, 3}})
    benchmark::RegisterBenchmark(name, run)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  set_dialogs(nullptr);
  return 0;
}
