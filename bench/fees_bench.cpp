// Fee Billing on the large institute (30,000 fee entries) and on one of 20,000 students (300,000):
//   fees/<students>/build_vs_reads_plus_bare_fill: building the whole screen (all three tabs, Billing
//     History filled) and painting it, against its store reads plus a bare fill of the same history
//     rows into the shared row model under a plain QTreeView as large as the tabs, with the history
//     list's row height and column widths, painted in a window of its own. Target: within 1.5x.
//   fees/key_release_in_summary: one key typed into Received with a student loaded, from the key
//     press to the recomputed summary painted. Target: within 1 ms.
//
//   build/bench/bench/fees_bench

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>
#include <memory>
#include <string>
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
benchgui::BareWindow* g_bare = nullptr;

QString q(const std::string& text) { return QString::fromStdString(text); }

void build_vs_reads_plus_bare_fill(benchmark::State& state, benchgui::InstituteFolder* data) {
  data->enter();
  benchgui::SignedIn& window = *g_window;
  QFrame* content = window.app->main_content;
  std::unique_ptr<QTreeView> bare;
  std::unique_ptr<RowModel> bare_model;
  window.app->show_fees();
  benchgui::settle();
  const QSize history_size = window.app->shown_screen<FeeBillingScreen>()->fee_notebook->size();
  const auto history = [&]() -> ListView* {
    auto* shown = window.app->shown_screen<FeeBillingScreen>();
    return shown && shown->history ? shown->history->history_tree : nullptr;
  };
  // Every entry of a registered student: the store's own listing.
  const int entries = static_cast<int>(store::get_all_fees().size());

  benchgui::screen_vs_bare(
      state,
      [&] {
        window.app->show_fees();
        benchgui::paint_now(window.app->current_frame);
      },
      [&] { return history() && history()->row_count() == entries; },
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
        bare = std::make_unique<QTreeView>(g_bare->area());
        bare->setUniformRowHeights(true);
        bare->setRootIsDecorated(false);
        bare->setModel(bare_model.get());
        if (ListView* list = history()) benchgui::match_list(bare.get(), bare_model.get(), list, content);
        bare->setGeometry(QRect(QPoint(0, 0), history_size));
        bare->show();
        benchgui::paint_now(bare.get());
      });
  // The figures count only if the screen really listed every entry of a registered student.
  auto* shown = window.app->shown_screen<FeeBillingScreen>();
  if (!shown || !bare_model || shown->history->history_tree->row_count() != bare_model->row_count() ||
      bare_model->row_count() != entries || entries < data->size.fee_entries / 2)
    state.SkipWithError("the build did not list the billing history");
}

void key_release_in_summary(benchmark::State& state, benchgui::InstituteFolder* data) {
  data->enter();
  benchgui::SignedIn& window = *g_window;
  window.app->show_fees();
  benchgui::settle();
  auto* tab = window.app->shown_screen<FeeBillingScreen>()->collection;
  tab->fee_search_var->setEditText(q(store::get_all_student_basics().front().reg_no));
  tab->load_fee_student_profile();
  QLineEdit* received = tab->pay_vars.received;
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
  if (tab->pay_vars.balance->text().isEmpty() || tab->dues_tree->row_count() != 1)
    state.SkipWithError("no student was loaded");
}

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchgui::InstituteFolder ten_times("fees-bench-20000", bench::kTenTimes);
  benchgui::InstituteFolder data("fees-bench", bench::InstituteSize{});
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::BareWindow bare(window.app->main_content);
  g_bare = &bare;
  for (auto [size, folder] : {std::pair{"2000", &data}, std::pair{"20000", &ten_times}})
    benchmark::RegisterBenchmark((std::string("fees/") + size + "/build_vs_reads_plus_bare_fill").c_str(),
                                 build_vs_reads_plus_bare_fill, folder)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  benchmark::RegisterBenchmark("fees/2000/key_release_in_summary", key_release_in_summary, &data)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(1.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}
