#pragma once
// What every screen benchmark needs: a generated institute as the working directory's database,
// an offscreen application with a signed-in main window, painting on demand, and paired timing
// of an operation against its baseline in the same iterations.
//
// A suite (bench/<name>_bench.cpp):
//   BENCHMARK_MAIN-free main():  benchgui::Application qt(argc, argv);
//                                benchgui::InstituteFolder data("name", bench::InstituteSize{});
//                                benchgui::SignedIn window;   // after the database exists
//                                ... register benchmarks that call benchgui::paired(...) or
//                                    benchgui::screen_vs_bare(...) at both benchgui::kSizes ...
// Baselines are painted in a BareWindow of their own, never over the screen that stays shown.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTreeView>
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
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"
#include "ui/shell/theme.h"

namespace benchgui {

namespace fs = std::filesystem;

// The offscreen application on one 1366 x 768 screen at 96 dpi (the offscreen platform's own screen
// is 800 x 800, which would hold the main window smaller); construct first, before any widget.
class Application {
 public:
  Application(int& argc, char** argv) {
    std::string pattern = (fs::temp_directory_path() / "orvinta-screen-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    config_ = fs::path(pattern);
    const fs::path file = config_ / "screen.json";
    if (std::FILE* out = std::fopen(file.c_str(), "w")) {
      std::fputs(
          R"({"windowFrameMargins": false, "screens": [{"name": "bench", "x": 0, "y": 0, "width": 1366,)"
          R"( "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
          out);
      std::fclose(out);
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + file.c_str());
    app_ = std::make_unique<QApplication>(argc, argv);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    if (screen != QSize(1366, 768))
      throw std::runtime_error("the offscreen screen is not 1366 x 768 but " +
                               std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
  }
  ~Application() {
    app_.reset();
    std::error_code ignored;
    fs::remove_all(config_, ignored);
  }
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

 private:
  fs::path config_;
  std::unique_ptr<QApplication> app_;
};

// The two institutes every screen suite runs on: the large one and the one ten times larger.
struct Size {
  const char* name;
  bench::InstituteSize size;
};
inline const Size kSizes[] = {{"2000", bench::InstituteSize{}}, {"20000", bench::kTenTimes}};

// A temporary folder with a generated institute as brellin.db, made the working directory;
// removed again (with the previous working directory restored) when it goes.
class InstituteFolder {
 public:
  InstituteFolder(const std::string& name, const bench::InstituteSize& of)
      : size(of), previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / ("orvinta-" + name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path = pattern;
    std::fprintf(stderr, "institute of %d students, %d year(s) of marks in %s ...\n", size.students,
                 size.years_of_marks, path.c_str());
    bench::copy_of_institute((path / store::kDatabaseFile).string(), size);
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

  bench::InstituteSize size;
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
    if (root->size() != QSize(1366, 768))
      throw std::runtime_error("the main window is not 1366 x 768 but " + std::to_string(root->width()) +
                               " x " + std::to_string(root->height()));
    std::fprintf(stderr, "main window %d x %d, content area %d x %d\n", root->width(), root->height(),
                 app->main_content->width(), app->main_content->height());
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

// A top-level window of its own for the bare baselines, as large as the main window's content area:
// painting a baseline there paints nothing of the screen that stays shown in the main window.
class BareWindow {
 public:
  explicit BareWindow(const QWidget* content) {
    window_.setAttribute(Qt::WA_ShowWithoutActivating);
    window_.resize(content->size());
    window_.show();
    settle();
  }
  QWidget* area() { return &window_; }

 private:
  QWidget window_;
};

// The bare list made like the screen's `shown`: its place in the content area, its size, font, row
// height and column widths, so that both paint the same cells.
inline void match_list(QTreeView* bare, RowModel* bare_model, const ListView* shown, const QWidget* content) {
  bare_model->set_row_height(kListRowHeight);
  bare->setFont(shown->font());
  bare->setGeometry(QRect(shown->mapTo(content, QPoint(0, 0)), shown->size()));
  for (int column = 0; column < shown->model()->columnCount(); ++column)
    bare->setColumnWidth(column, shown->columnWidth(column));
}

// The first frame after a click, as the event loop gives it: the events the click posted (layouts,
// the deletion of the screen it replaced, zero-time calls) and the paint, but none of the timers,
// where a screen leaves the work that waits for its first paint. paint_now() would run the timers
// already due as well.
inline void first_frame(QWidget* widget) {
  QCoreApplication::sendPostedEvents(nullptr, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  widget->repaint();
}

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

// A screen opened by a click against its baseline, in the same iterations. `open` clicks and paints
// the first frame; whatever the screen fills in later (slices, rows fetched as needed) comes through
// the event loop, painted as it comes, until `complete` holds. Counters: "first_paint_us" (click to
// first paint), "all_rows_us" (click to every row), "baseline_us" (the store reads plus a bare view of
// the same rows, painted) and their ratios; the iteration time is the click to every row.
template <class Open, class Complete, class Baseline>
void screen_vs_bare(benchmark::State& state, Open&& open, Complete&& complete, Baseline&& baseline) {
  using Clock = std::chrono::steady_clock;
  double first_total = 0.0, all_total = 0.0, baseline_total = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    open();
    const auto t1 = Clock::now();
    // The rows of the list the click replaced are freed after the paint, in slices between the
    // turns of the event loop: that is this side's work, not the baseline's.
    while (!complete() || RowModel::rows_left_to_free() > 0) {
      if (Clock::now() - t0 > std::chrono::seconds(60)) {
        state.SkipWithError("the screen did not fill within a minute");
        return;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const auto t2 = Clock::now();
    // Likewise the baseline frees the bare list it replaced within its own time.
    const double b = micros([&] {
      baseline();
      while (RowModel::rows_left_to_free() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    first_total += std::chrono::duration<double, std::micro>(t1 - t0).count();
    all_total += std::chrono::duration<double, std::micro>(t2 - t0).count();
    baseline_total += b;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_paint_us"] = first_total / n;
  state.counters["all_rows_us"] = all_total / n;
  state.counters["baseline_us"] = baseline_total / n;
  state.counters["first_ratio"] = baseline_total > 0 ? first_total / baseline_total : 0.0;
  state.counters["all_ratio"] = baseline_total > 0 ? all_total / baseline_total : 0.0;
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
