// The Data Management screen's long work on the large institute (its backup is about 70 MB), each
// against the same work without the screen, in the same run:
//   import through the screen (safety copy, worker thread, progress dialog, outcome shown) /
//     import_sql_file called alone; and the longest gap between two event-loop ticks meanwhile;
//   export through the screen until its outcome is shown / export_sql_file called alone;
//   the safety copy / the sqlite3 shell's ".backup" of the same database;
//   BROWSE of the backup until the preview shows it, and the longest event-loop gap meanwhile /
//     reading and decoding the file on one thread.
//
//   build/bench/bench/admin_bench

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/gui_support/screen_bench.h"
#include "common/dates.h"
#include "store/backup.h"
#include "store/safety_copy.h"
#include "ui/admin/data_management_screen.h"
#include "ui/shell/dialogs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kBackup = "institute.sql";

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
    if (!shown->sql_preview->toPlainText().startsWith(QStringLiteral("-- Orvinta Database Export")))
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

void browse_large_backup(benchmark::State& state) {
  DataManagementScreen* shown = screen();
  LoopWatch watch;
  double op = 0, baseline = 0, worst_gap = 0;
  int n = 0;
  qsizetype chars = 0;
  for (auto _ : state) {
    g_dialogs->file = QString::fromLatin1(kBackup);
    auto t0 = Clock::now();
    watch.start();
    shown->browse_sql_file();
    loop_until([&] { return !shown->busy(); });
    benchgui::paint_now(shown->sql_preview);
    const double a = ms_since(t0);
    worst_gap = std::max(worst_gap, watch.stop_ms());
    if (!shown->data_status->text().startsWith(QStringLiteral("Loaded:")))
      state.SkipWithError(shown->data_status->text().toStdString().c_str());

    t0 = Clock::now();
    QFile file(QString::fromLatin1(kBackup));
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read the backup");
    const QString text = QString::fromUtf8(file.readAll());
    const double b = ms_since(t0);
    chars = text.size();
    op += a;
    baseline += b;
    ++n;
    state.SetIterationTime(a / 1e3);
  }
  set_ratio(state, op, baseline, n);
  state.counters["worst_gap_ms"] = worst_gap;
  // The preview holds the whole text (only its line breaks differ from the file on Windows).
  if (shown->sql_preview->document()->characterCount() - 1 != chars)
    state.SkipWithError("the preview does not hold the whole file");
}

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
  std::fprintf(stderr, "backup of the institute: %.1f MB\n",
               static_cast<double>(fs::file_size(kBackup)) / 1e6);
  auto answering = std::make_unique<Answering>();
  g_dialogs = answering.get();
  set_dialogs(std::move(answering));
  benchgui::SignedIn window;
  g_window = &window;

  for (auto [name, run, iterations] :
       {std::tuple{"admin/import_through_screen_vs_store_alone", &import_through_screen, 4},
        std::tuple{"admin/export_through_screen_vs_store_alone", &export_through_screen, 6},
        std::tuple{"admin/safety_copy_vs_shell_backup", &safety_copy_vs_shell, 5},
        std::tuple{"admin/browse_large_backup_vs_read_and_decode", &browse_large_backup, 3}})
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
