// Fee Billing on the large institute (30,000 fee entries) and on one of 20,000 students (300,000):
//   fees/<students>/open_vs_history_baseline: the click on "Fee Billing" to its first paint (Fee
//     Collection; the other tabs are built when first shown). Target: 100 ms at both sizes.
//   fees/<students>/history_tab_vs_reads_plus_bare_fill: the click on "Billing History" to its first
//     screenful painted and to every entry listed, against its store reads plus a bare fill of the
//     same rows into the shared row model under a plain QTreeView matched to the list, painted in a
//     window of its own. Targets: first paint 100 ms; every row within 1.3x.
//   fees/<students>/save_receipt_click_vs_store: SAVE RECEIPT clicked until the reloaded tab is
//     painted, against store::save_receipt alone.
//   fees/key_release_in_summary: one key typed into Received with a student loaded, from the key
//     press to the recomputed summary painted. Target: within 1 ms.
//
//   build/bench/bench/fees_bench

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui_support/screen_bench.h"
#include "common/text_forms.h"
#include "store/fees.h"
#include "store/receipts.h"
#include "store/students.h"
#include "ui/fees/billing_history_tab.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/fees/fee_collection_tab.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"

namespace {

// Takes every box without showing it and keeps the last message.
class Quiet final : public DialogService {
 public:
  QString last_message;
  void info(QWidget*, const QString&, const QString& text) override { last_message = text; }
  void warning(QWidget*, const QString&, const QString& text) override { last_message = text; }
  void error(QWidget*, const QString&, const QString& text) override { last_message = text; }
  bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
  bool ask_yes_no_default_no(QWidget*, const QString&, const QString&) override { return false; }
  QString open_file(QWidget*, const QString&, const QString&) override { return {}; }
  QString save_file(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  bool open_with_default_app(const QString&) override { return false; }
};

Quiet* g_dialogs = nullptr;
benchgui::SignedIn* g_window = nullptr;
benchgui::BareWindow* g_bare = nullptr;

QString q(const std::string& text) { return QString::fromStdString(text); }

ListView* history_list() {
  auto* shown = g_window->app->shown_screen<FeeBillingScreen>();
  return shown ? shown->findChild<ListView*>(QStringLiteral("history_tree")) : nullptr;
}

// The store reads of Billing History (every fee entry, every receipt) filled into the shared row
// model under a plain QTreeView matched to the history list, painted in the bare window.
void history_baseline(std::unique_ptr<QTreeView>& bare, std::unique_ptr<RowModel>& bare_model) {
  bare.reset();
  bare_model.reset();
  const auto fees = store::get_all_fees();
  benchmark::DoNotOptimize(store::get_all_receipts().size());
  std::vector<ListRow> rows;
  rows.reserve(fees.size());
  for (const auto& f : fees)
    rows.push_back({{q(common::plain_integer(f.invoice_no)), q(f.reg_no), q(f.student_name),
                     q(common::plain_decimal(f.amount)), q(f.description.value_or(std::string())), q(f.date),
                     q(f.status)},
                    {}});
  bare_model = std::make_unique<RowModel>();
  bare_model->set_headings({"Invoice", "Reg No", "Student Name", "Amount", "Particulars", "Date", "Status"});
  bare_model->set_rows(std::move(rows));
  bare = std::make_unique<QTreeView>(g_bare->area());
  bare->setUniformRowHeights(true);
  bare->setRootIsDecorated(false);
  bare->setModel(bare_model.get());
  if (ListView* list = history_list())
    benchgui::match_list(bare.get(), bare_model.get(), list, g_window->app->main_content);
  bare->show();
  benchgui::paint_now(bare.get());
}

// The click on "Fee Billing" until its first paint (Fee Collection; the other tabs wait until shown),
// against the store read it makes (the next receipt number) plus the Billing History baseline: what
// the screen cost before, when it filled every tab before its first paint.
void open_vs_history_baseline(benchmark::State& state, benchgui::InstituteFolder* data) {
  data->enter();
  benchgui::SignedIn& window = *g_window;
  std::unique_ptr<QTreeView> bare;
  std::unique_ptr<RowModel> bare_model;
  benchgui::screen_vs_bare(
      state,
      [&] {
        window.app->show_fees();
        benchgui::first_frame(window.app->current_frame);
      },
      [] { return true; },
      [&] {
        benchmark::DoNotOptimize(store::next_receipt_number());
        history_baseline(bare, bare_model);
      });
  if (!window.app->shown_screen<FeeBillingScreen>() || history_list())
    state.SkipWithError("Fee Billing did not open on Fee Collection alone");
}

// With Fee Billing freshly shown, the click on "Billing History" until its first screenful is painted
// and until every entry is listed (slices between paints), against the same reads plus a bare fill
// of every row, painted. Counters as screen_vs_bare.
void history_tab_vs_reads_plus_bare_fill(benchmark::State& state, benchgui::InstituteFolder* data) {
  using Clock = std::chrono::steady_clock;
  data->enter();
  benchgui::SignedIn& window = *g_window;
  std::unique_ptr<QTreeView> bare;
  std::unique_ptr<RowModel> bare_model;
  const int entries = static_cast<int>(store::get_all_fees().size());
  double first_total = 0.0, all_total = 0.0, baseline_total = 0.0;
  for (auto _ : state) {
    window.app->show_fees();
    benchgui::settle();
    auto* notebook = window.app->current_frame->findChild<QTabWidget*>(QStringLiteral("fee_notebook"));
    const auto t0 = Clock::now();
    notebook->setCurrentIndex(1);
    benchgui::first_frame(window.app->current_frame);
    const auto t1 = Clock::now();
    while (!history_list() || history_list()->row_count() < entries) {
      if (Clock::now() - t0 > std::chrono::seconds(60)) {
        state.SkipWithError("Billing History did not fill within a minute");
        return;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const auto t2 = Clock::now();
    baseline_total += benchgui::micros([&] { history_baseline(bare, bare_model); });
    first_total += std::chrono::duration<double, std::micro>(t1 - t0).count();
    all_total += std::chrono::duration<double, std::micro>(t2 - t0).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_paint_us"] = first_total / n;
  state.counters["all_rows_us"] = all_total / n;
  state.counters["baseline_us"] = baseline_total / n;
  state.counters["first_ratio"] = baseline_total > 0 ? first_total / baseline_total : 0.0;
  state.counters["all_ratio"] = baseline_total > 0 ? all_total / baseline_total : 0.0;
  if (!history_list() || history_list()->row_count() != entries || entries < data->size.fee_entries / 2)
    state.SkipWithError("Billing History did not list every entry");
}

// SAVE RECEIPT on Fee Collection, from the click to the reloaded tab painted (the receipt, its two
// fee entries, the student read again, the next number), against store::save_receipt alone.
void save_receipt_click_vs_store(benchmark::State& state, benchgui::InstituteFolder* data) {
  data->enter();
  benchgui::SignedIn& window = *g_window;
  window.app->show_fees();
  benchgui::settle();
  auto* tab = window.app->current_frame->findChild<FeeCollectionTab*>();
  const std::string reg_no = store::get_all_student_basics().back().reg_no;
  tab->load_student(q(reg_no));
  auto* received = tab->findChild<QLineEdit*>(QStringLiteral("received"));
  auto* save = tab->findChild<QPushButton*>(QStringLiteral("save_btn"));
  auto* number = tab->findChild<QLineEdit*>(QStringLiteral("receipt_entry"));
  benchgui::paired(
      state,
      [&] {
        received->setText(QStringLiteral("1"));
        save->click();
        benchgui::paint_now(window.app->current_frame);
      },
      [&] {
        store::NewReceipt receipt;
        receipt.receipt_no = store::next_receipt_number();
        receipt.reg_no = reg_no;
        receipt.loaded_dues = tab->student() ? store::get_course_fee(tab->student()->course) -
                                                   store::get_student_total_paid(reg_no)
                                             : 0.0;
        receipt.received = 1;
        benchmark::DoNotOptimize(store::save_receipt(receipt).status);
        // The click reloaded the tab and advanced its number for the next save; so does this side.
        tab->load_student(q(reg_no));
        number->setText(q(store::next_receipt_number()));
      });
  if (!g_dialogs->last_message.endsWith(QStringLiteral("saved successfully!")))
    state.SkipWithError(("the click did not save: " + g_dialogs->last_message).toStdString().c_str());
}

void key_release_in_summary(benchmark::State& state, benchgui::InstituteFolder* data) {
  data->enter();
  benchgui::SignedIn& window = *g_window;
  window.app->show_fees();
  benchgui::settle();
  auto* tab = window.app->current_frame->findChild<FeeCollectionTab*>();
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
  benchgui::InstituteFolder ten_times("fees-bench-20000", bench::kTenTimes);
  benchgui::InstituteFolder data("fees-bench", bench::InstituteSize{});
  auto quiet = std::make_unique<Quiet>();
  g_dialogs = quiet.get();
  set_dialogs(std::move(quiet));
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::BareWindow bare(window.app->main_content);
  g_bare = &bare;
  for (auto [size, folder] : {std::pair{"2000", &data}, std::pair{"20000", &ten_times}}) {
    const std::string prefix = std::string("fees/") + size;
    benchmark::RegisterBenchmark((prefix + "/open_vs_history_baseline").c_str(), open_vs_history_baseline,
                                 folder)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark((prefix + "/history_tab_vs_reads_plus_bare_fill").c_str(),
                                 history_tab_vs_reads_plus_bare_fill, folder)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark((prefix + "/save_receipt_click_vs_store").c_str(),
                                 save_receipt_click_vs_store, folder)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  benchmark::RegisterBenchmark("fees/2000/key_release_in_summary", key_release_in_summary, &data)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(1.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  set_dialogs(nullptr);
  return 0;
}
