#pragma once
// What every screen benchmark needs: a generated institute as the working directory's database,
// an offscreen application with a signed-in main window, painting on demand, and paired timing
// of an operation against its baseline in the same iterations.
//
// A suite (bench/<name>_bench.cpp):
//   BENCHMARK_MAIN-free main():  benchgui::Application qt(argc, argv);
//                                benchgui::InstituteFolder data("name", bench::InstituteSize{});
//                                benchgui::SignedIn window;   // after the database exists
//                                ... register benchmarks that call benchgui::paired(...) ...

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench/support/institute.h"
#include "store/connection.h"
#include "ui/main_window/attendance_app.h"
#include "ui/main_window/nav_item.h"

namespace benchgui {

namespace fs = std::filesystem;

// The offscreen application; construct first, before any widget.
class Application {
 public:
  Application(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc, argv);
  }

 private:
  std::unique_ptr<QApplication> app_;
};

// A temporary folder with a generated institute as brellin.db, made the working directory;
// removed again (with the previous working directory restored) when it goes.
class InstituteFolder {
 public:
  InstituteFolder(const std::string& name, const bench::InstituteSize& size) : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / ("orvinta-" + name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path = pattern;
    std::fprintf(stderr, "generating %d students, %d year(s) of marks in %s ...\n", size.students,
                 size.years_of_marks, path.c_str());
    bench::generate_institute((path / store::kDatabaseFile).string(), size);
    enter();
  }
  ~InstituteFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path, ignored);
  }
  InstituteFolder(const InstituteFolder&) = delete;
  InstituteFolder& operator=(const InstituteFolder&) = delete;

  // The store reads brellin.db of the working directory.
  void enter() const { fs::current_path(path); }

  fs::path path;

 private:
  fs::path previous_;
};

// Lets posted events and deferred deletions happen.
inline void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Lays out and paints `widget` with its children now, as the next frame on screen would.
inline void paint_now(QWidget* widget) {
  settle();
  widget->repaint();
}

// A main window on a 1366 x 768 screen, signed in with `role`, shown.
struct SignedIn {
  explicit SignedIn(const QString& role = QStringLiteral("admin")) : root(std::make_unique<QMainWindow>()) {
    app = new AttendanceApp(root.get(), role);
    root->resize(1366, 768);
    root->show();
    settle();
  }

  // The sidebar item headed `text`.
  NavItem* item(const QString& text) const {
    for (NavItem* nav : app->nav_buttons)
      if (nav->text() == text) return nav;
    throw std::runtime_error("no sidebar item " + text.toStdString());
  }

  // A left-button press on the item's text, as the user's click reaches it.
  static void click(NavItem* nav) {
    QWidget* target = nav->text_label;
    const QPointF at = QPointF(target->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }

  std::unique_ptr<QMainWindow> root;
  AttendanceApp* app = nullptr;
};

template <class F>
double micros(F&& action) {
  const auto t0 = std::chrono::steady_clock::now();
  action();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// Runs `op` and `baseline` one after the other in every iteration, so both see the same machine.
// The iteration time is op's (register with ->UseManualTime()); counters: "op_us", "baseline_us"
// and "ratio" (op / baseline over all iterations).
template <class Op, class Baseline>
void paired(benchmark::State& state, Op&& op, Baseline&& baseline) {
  double op_total = 0.0;
  double baseline_total = 0.0;
  for (auto _ : state) {
    const double a = micros(op);
    const double b = micros(baseline);
    op_total += a;
    baseline_total += b;
    state.SetIterationTime(a / 1e6);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["op_us"] = op_total / n;
  state.counters["baseline_us"] = baseline_total / n;
  state.counters["ratio"] = baseline_total > 0 ? op_total / baseline_total : 0.0;
}

// Registers a suite's case timed by paired(): manual time, shown in milliseconds, run for at least
// `min_seconds`.
inline benchmark::internal::Benchmark* add_paired(const std::string& name, void (*run)(benchmark::State&),
                                                  double min_seconds = 2.0) {
  return benchmark::RegisterBenchmark(name.c_str(), run)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->MinTime(min_seconds);
}

}  // namespace benchgui
