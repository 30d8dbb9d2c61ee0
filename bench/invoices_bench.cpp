// The Invoices screen on the large institute (30,000 fee entries) and on one of 20,000 students
// (300,000), each figure against its limit in the same iterations: the same store read, its rows
// filled into the shared row model under a plain QTreeView with the screen list's size, row height
// and column widths, painted in a window of its own. Target: within 1.5x.
//   - build: one click on "Invoices" until the screen with every invoice is painted;
//   - search: "S" (every registration number holds it, so every entry matches) and "🔍 SEARCH"
//     until the reloaded list is painted.
//
//   build/bench/bench/invoices_bench

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui_support/screen_bench.h"
#include "common/text_forms.h"
#include "store/fees.h"
#include "ui/fees/invoices_screen.h"
#include "ui/shell/list_view.h"
#include "ui/shell/row_model.h"

namespace {

benchgui::SignedIn* g_window = nullptr;

ListView* list_of(const InvoicesScreen* shown) {
  return shown->findChild<ListView*>(QStringLiteral("inv_tree"));
}
benchgui::BareWindow* g_bare = nullptr;

const QString kEveryEntry = QStringLiteral("S");

// The limit: the store read and a bare list of the same rows, painted where the screen's list is.
class BareList {
 public:
  void show(const std::string& query) {
    view_.reset();
    model_.reset();
    std::vector<ListRow> rows;
    const auto found = store::search_invoices(query);
    rows.reserve(found.size());
    for (const store::FeeListingRow& fee : found)
      rows.push_back({{QString::fromStdString(common::plain_integer(fee.invoice_no)),
                       QString::fromStdString(fee.reg_no), QString::fromStdString(fee.student_name),
                       QString::fromStdString(common::plain_decimal(fee.amount)),
                       QString::fromStdString(fee.description.value_or(std::string())),
                       QString::fromStdString(fee.date), QString::fromStdString(fee.status)},
                      {}});
    model_ = std::make_unique<RowModel>();
    model_->set_headings({"Invoice #", "Reg No", "Student Name", "Amount", "Description", "Date", "Status"});
    model_->set_rows(std::move(rows));
    QFrame* content = g_window->app->main_content;
    view_ = std::make_unique<QTreeView>(g_bare->area());
    view_->setUniformRowHeights(true);
    view_->setRootIsDecorated(false);
    view_->setModel(model_.get());
    if (auto* shown = g_window->app->shown_screen<InvoicesScreen>())
      benchgui::match_list(view_.get(), model_.get(), list_of(shown), content);
    view_->show();
    benchgui::paint_now(view_.get());
  }

  int rows() const { return model_ ? model_->row_count() : -1; }

 private:
  std::unique_ptr<QTreeView> view_;
  std::unique_ptr<RowModel> model_;
};

int g_fee_entries = 0;  // of the institute the case runs on
int fee_entries() { return g_fee_entries; }

void screen_build(benchmark::State& state, benchgui::InstituteFolder* data) {
  data->enter();
  g_fee_entries = data->size.fee_entries;
  benchgui::SignedIn& window = *g_window;
  NavItem* invoices = window.item(QStringLiteral("Invoices"));
  BareList bare;
  const auto all_rows = [&] {
    auto* shown = window.app->shown_screen<InvoicesScreen>();
    return shown && list_of(shown)->row_count() == fee_entries();
  };
  benchgui::screen_vs_bare(
      state,
      [&] {
        benchgui::SignedIn::click(invoices);
        benchgui::first_frame(window.app->current_frame);
      },
      all_rows, [&] { bare.show(""); });
  // The figures count only if the click really built the screen with every invoice.
  auto* shown = window.app->shown_screen<InvoicesScreen>();
  if (!shown || list_of(shown)->row_count() != fee_entries() || bare.rows() != fee_entries())
    state.SkipWithError("the click did not show every invoice");
}

void search_every_entry(benchmark::State& state, benchgui::InstituteFolder* data) {
  data->enter();
  g_fee_entries = data->size.fee_entries;
  benchgui::SignedIn& window = *g_window;
  window.app->show_invoices();
  benchgui::settle();
  auto* shown = window.app->shown_screen<InvoicesScreen>();
  if (!shown) {
    state.SkipWithError("no Invoices screen");
    return;
  }
  shown->findChild<QLineEdit*>(QStringLiteral("inv_search_var"))->setText(kEveryEntry);
  BareList bare;
  benchgui::screen_vs_bare(
      state,
      [&] {
        shown->findChild<QPushButton*>(QStringLiteral("search_btn"))->click();
        benchgui::first_frame(list_of(shown));
      },
      [&] { return list_of(shown)->row_count() == fee_entries(); },
      [&] { bare.show(kEveryEntry.toStdString()); });
  if (list_of(shown)->row_count() != fee_entries() || bare.rows() != fee_entries())
    state.SkipWithError("the search did not list every entry");
}

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchgui::InstituteFolder ten_times("invoices-bench-20000", bench::kTenTimes);
  benchgui::InstituteFolder data("invoices-bench", bench::InstituteSize{});
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::BareWindow bare(window.app->main_content);
  g_bare = &bare;
  for (auto [size, folder] : {std::pair{"2000", &data}, std::pair{"20000", &ten_times}})
    for (auto [name, fn] : {std::pair{"/click_vs_read_and_bare_list", &screen_build},
                            std::pair{"/search_every_entry_vs_read_and_bare_list", &search_every_entry}})
      benchmark::RegisterBenchmark((std::string("invoices/") + size + name).c_str(), fn, folder)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(2.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}
