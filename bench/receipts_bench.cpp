// Receipts and CSV on the large institute (2,000 students, 30,000 fee entries):
//   receipts/save_vs_bare_inserts: SAVE RECEIPT's store call (a connection of its own, the write
//     lock, the number and dues checks, a "Paid" and a "Discount" entry and the receipt row, commit)
//     against the same three inserts in one transaction on a connection kept open. Target: within 1.5x.
//   receipts/csv_students_vs_bare_loop, receipts/csv_billing_history_vs_bare_loop: "Export to CSV…"
//     of the Students list and of Billing History without its dialog (the CSV text of every row,
//     written whole through common::AtomicFile), against writing the same cells with a bare loop
//     (UTF-8, commas, CR LF, no quoting) to a plain file, written and synced once. Target: within 2x.
//     Counters text_us and atomic_write_us split one export into building the text and putting the
//     file in place (which syncs the file and its folder); bare_unsynced_us is the bare loop without
//     its sync. Each is one run after the timed iterations.
//
//   build/bench/bench/receipts_bench

#include <benchmark/benchmark.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QTabWidget>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "bench/gui_support/screen_bench.h"
#include "common/atomic_file.h"
#include "store/connection.h"
#include "store/fees.h"
#include "store/receipts.h"
#include "store/students.h"
#include "ui/fees/billing_history_tab.h"
#include "ui/fees/fee_billing_screen.h"
#include "ui/shell/list_view.h"
#include "ui/students/students_screen.h"

namespace {

benchgui::SignedIn* g_window = nullptr;

void save_vs_bare_inserts(benchmark::State& state) {
  const std::string reg_no = store::get_all_student_basics().front().reg_no;
  const std::optional<store::StudentRecord> student = store::get_student(reg_no);
  // A course fee far above what the run pays, so the dues never run out.
  store::upsert_course_fee(student->course, 1e9);
  double dues = store::get_course_fee(student->course) - store::get_student_total_paid(reg_no);
  static long long number = 100000;  // the case runs several times on one file
  bool refused = false;

  SQLite::Database open = store::get_connection();
  SQLite::Statement fee(
      open, "INSERT INTO fees (reg_no, amount, description, date, status) VALUES (?, ?, ?, ?, ?)");
  SQLite::Statement receipt(open,
                            "INSERT INTO receipts VALUES (?, '2026-12-21', ?, 'Name', 'Course', 'Symbol', "
                            "'Monthly Fee (Course)', ?, 10, ?, 100, ?, 'Shrawan', 'Cash', '', ?, ?, 'admin', "
                            "'2026-12-21 09:00:00')");
  static long long bare_number = 1;

  benchgui::paired(
      state,
      [&] {
        store::NewReceipt in;
        in.receipt_no = std::to_string(number++);
        in.receipt_date = "2026-12-21";
        in.reg_no = reg_no;
        in.loaded_dues = dues;
        in.total_dues = dues;
        in.discount = 10;
        in.net_payable = dues - 10;
        in.received = 100;
        in.balance = dues - 110;
        in.month = "Shrawan";
        in.pay_method = "Cash";
        in.dues_particulars = "Monthly Fee (" + student->course + ")";
        in.saved_by = "admin";
        const store::ReceiptSaveResult result = store::save_receipt(in);
        refused = refused || result.status != store::ReceiptSaveStatus::saved;
        dues = result.current_dues;
      },
      [&] {
        SQLite::Transaction tx(open, SQLite::TransactionBehavior::IMMEDIATE);
        const std::string n = "B" + std::to_string(bare_number++);
        std::int64_t invoices[2];
        const std::pair<double, const char*> entries[] = {{100, "Paid"}, {10, "Discount"}};
        for (int i = 0; i < 2; ++i) {
          fee.bind(1, reg_no);
          fee.bind(2, entries[i].first);
          fee.bind(3, i == 0 ? "Fee Payment (Rcpt: " + n + ")" : std::string("Discount Granted"));
          fee.bind(4, "2026-12-21");
          fee.bind(5, entries[i].second);
          fee.exec();
          fee.reset();
          invoices[i] = open.getLastInsertRowid();
        }
        receipt.bind(1, n);
        receipt.bind(2, reg_no);
        receipt.bind(3, dues);
        receipt.bind(4, dues - 10);
        receipt.bind(5, dues - 110);
        receipt.bind(6, invoices[0]);
        receipt.bind(7, invoices[1]);
        receipt.exec();
        receipt.reset();
        tx.commit();
        dues -= 100;  // the bare "Paid" entries count for the next receipt's dues check too
      });
  if (refused) state.SkipWithError("a receipt was refused");
}

// The cells of every row, written the plainest way that still puts the file on the disk: no quoting,
// no byte-order mark, one write and one sync of the file.
void bare_csv(const ListView& list, const char* path, bool sync = true) {
  const RowModel& model = *list.row_model();
  std::string text;
  for (const QString& heading : model.headings()) {
    text += heading.toUtf8().toStdString();
    text += ',';
  }
  text += "\r\n";
  const int columns = model.columnCount();
  for (int row = 0; row < model.row_count(); ++row) {
    for (int column = 0; column < columns; ++column) {
      const QByteArray cell = model.cell(row, column).toUtf8();
      text.append(cell.constData(), static_cast<std::size_t>(cell.size()));
      text += ',';
    }
    text += "\r\n";
  }
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      (sync && ::fsync(fd) != 0))
    throw std::runtime_error("cannot write the bare file");
  ::close(fd);
}

void csv_vs_bare_loop(benchmark::State& state, ListView* list, int least_rows) {
  if (!list || list->row_count() < least_rows) {
    state.SkipWithError("the list was not filled");
    return;
  }
  benchgui::paired(
      state, [&] { common::replace_file("export.csv", list->csv_text()); },
      [&] { bare_csv(*list, "bare.csv"); });
  state.counters["rows"] = list->row_count();
  // Where the time goes: the text alone, and the file put in place whole (the file's and the folder's
  // sync).
  std::string text;
  state.counters["text_us"] = benchgui::micros([&] { text = list->csv_text(); });
  state.counters["atomic_write_us"] = benchgui::micros([&] { common::replace_file("export.csv", text); });
  // The bare loop without its sync, for comparison with a writer that does not sync at all.
  state.counters["bare_unsynced_us"] = benchgui::micros([&] { bare_csv(*list, "bare.csv", false); });
}

// The list named `name` of the screen `S` shown, once it holds at least `least_rows` (the lists fill
// page by page through the event loop); null when it does not within a minute.
template <class S>
ListView* filled_list(const QString& name, int least_rows) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    auto* screen = g_window->app->shown_screen<S>();
    auto* list = screen ? screen->template findChild<ListView*>(name) : nullptr;
    if (list && list->row_count() >= least_rows) return list;
    if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) return nullptr;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

void csv_students_vs_bare_loop(benchmark::State& state) {
  g_window->app->show_students();
  benchgui::settle();
  const int students = bench::InstituteSize{}.students;
  csv_vs_bare_loop(state, filled_list<StudentsScreen>(QStringLiteral("student_tree"), students), students);
}

void csv_billing_history_vs_bare_loop(benchmark::State& state) {
  g_window->app->show_fees();
  benchgui::settle();
  // Billing History is built when its tab is first shown.
  if (auto* screen = g_window->app->shown_screen<FeeBillingScreen>())
    if (auto* notebook = screen->findChild<QTabWidget*>(QStringLiteral("fee_notebook")))
      notebook->setCurrentIndex(1);
  const int least = bench::InstituteSize{}.fee_entries / 2;
  csv_vs_bare_loop(state, filled_list<FeeBillingScreen>(QStringLiteral("history_tree"), least), least);
}

}  // namespace

int main(int argc, char** argv) {
  benchgui::Application qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchgui::InstituteFolder data("receipts-bench", bench::InstituteSize{});
  benchgui::SignedIn window;
  g_window = &window;
  benchgui::add_paired("receipts/save_vs_bare_inserts", save_vs_bare_inserts);
  benchgui::add_paired("receipts/csv_students_vs_bare_loop", csv_students_vs_bare_loop);
  benchgui::add_paired("receipts/csv_billing_history_vs_bare_loop", csv_billing_history_vs_bare_loop);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}
