// Fee Billing on the large institute (30,000 fee entries):
//   fees/build_vs_reads_plus_bare_fill: building the whole screen (all three tabs, Billing History
//     filled) and painting it, against its store reads plus a bare fill of the same history rows
//     into the shared row model under a plain QTreeView of the history list's size, painted.
//     Target: within 1.5x.
//   fees/key_release_in_summary: one key typed into Received with a student loaded, from the key
//     press to the recomputed summary painted. Target: within 1 ms.
//
//   build/bench/bench/fees_bench

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeView>
#include <memory>
#include <vector>

#include "bench/gui_support/screen_bench.h"
#include "common/text_forms.h"
#include "store/fees.h"
#include "store/students.h"
#include "ui/fees/billing_history_tab.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/fees/fee_collection_tab.h"
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"

namespace {

benchgui::SignedIn* g_window = nullptr;

QString q(const std::string& text) { return QString::fromStdString(text); }

void build_vs_reads_plus_bare_fill(benchmark::State& state) {
  benchgui::SignedIn& window = *g_window;
  QFrame* content = window.app->main_content;
  std::unique_ptr<QTreeView> bare;
  std::unique_ptr<RowModel> bare_model;
  window.app->show_fees();
  benchgui::settle();
  const QSize history_size = window.app->shown_screen<FeeBillingScreen>()
                                 ->findChild<QTabWidget*>(QStringLiteral("fee_notebook"))
                                 ->size();

  benchgui::paired(
      state,
      [&] {
        window.app->show_fees();
        benchgui::paint_now(window.app->current_frame);
      },
      [&] {
        bare.reset();
        bare_model.reset();
        // The same reads the screen makes: history, course names, course fees.
        const auto fees = store::get_all_fees();
        const auto courses = store::get_all_courses();
        const auto course_fees = store::get_all_course_fees();
        benchmark::DoNotOptimize(courses.size() + course_fees.size());
        std::vector<ListRow> rows;
        rows.reserve(fees.size());
        for (const auto& f : fees)
          rows.push_back({{q(common::plain_integer(f.invoice_no)), q(f.reg_no), q(f.student_name),
                           q(common::plain_decimal(f.amount)), q(f.description.value_or(std::string())),
                           q(f.date), q(f.status)},
                          {}});
        bare_model = std::make_unique<RowModel>();
        bare_model->set_headings(
            {"Invoice", "Reg No", "Student Name", "Amount", "Particulars", "Date", "Status"});
        bare_model->set_rows(std::move(rows));
        bare = std::make_unique<QTreeView>(content);
        bare->setUniformRowHeights(true);
        bare->setRootIsDecorated(false);
        bare->setModel(bare_model.get());
        bare->setGeometry(QRect(QPoint(0, 0), history_size));
        bare->show();
        benchgui::paint_now(bare.get());
        bare->hide();
      });
  // The figures count only if the screen really listed every entry of a registered student.
  auto* shown = window.app->shown_screen<FeeBillingScreen>();
  if (!shown || !bare_model ||
      shown->findChild<ListView*>(QStringLiteral("history_tree"))->row_count() != bare_model->row_count() ||
      bare_model->row_count() < bench::InstituteSize{}.fee_entries / 2)
    state.SkipWithError("the build did not list the billing history");
}

void key_release_in_summary(benchmark::State& state) {
  benchgui::SignedIn& window = *g_window;
  window.app->show_fees();
  benchgui::settle();
  auto* tab = window.app->shown_screen<FeeBillingScreen>()->findChild<FeeCollectionTab*>();
  tab->load_student(q(store::get_all_student_basics().front().reg_no));
  auto* received = tab->findChild<QLineEdit*>(QStringLiteral("received"));
  received->setText(QStringLiteral("10"));
  received->setFocus();

  // Typing "5" then Backspace keeps the text short; every release recomputes the summary.
  bool type_digit = true;
  for (auto _ : state) {
    const int key = type_digit ? Qt::Key_5 : Qt::Key_Backspace;
    const QString text = type_digit ? QStringLiteral("5") : QString();
    type_digit = !type_digit;
    const double us = benchgui::micros([&] {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
      QApplication::sendEvent(received, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
      QApplication::sendEvent(received, &release);
      // The updates the keys asked for are painted, as the next frame would.
      benchgui::settle();
    });
    state.SetIterationTime(us / 1e6);
  }
  if (tab->findChild<QLineEdit*>(QStringLiteral("balance"))->text().isEmpty() ||
      tab->findChild<ListView*>(QStringLiteral("dues_tree"))->row_count() != 1)
    state.SkipWithError("no student was loaded");
}

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchgui::InstituteFolder data("fees-bench", bench::InstituteSize{});
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::add_paired("fees/build_vs_reads_plus_bare_fill", build_vs_reads_plus_bare_fill);
  benchmark::RegisterBenchmark("fees/key_release_in_summary", key_release_in_summary)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(1.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}
