#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "store/read_session.h"
#include "ui/shell/screen.h"

class ColumnFit;
class ListView;
class QLineEdit;

// The Invoices screen: every fee entry as an invoice, found by number, registration number or
// name, opened as a printable document, plus hand-made invoices. Built afresh on every visit.
class InvoicesScreen : public Screen {
  Q_OBJECT
 public:
  explicit InvoicesScreen(const ScreenContext& context);

  // Empties the list and refills it for the trimmed search text, highest invoice number first: the
  // first rows at once, the others a page at a time between paints, so a large list neither holds
  // up the screen nor blocks the window. A new reload drops the pages of the one before.
  void refresh_invoice_list();
  // Rows read before the list is first shown (more than a maximised window shows), then per page:
  // kPageRows, each later page twice the one before up to kLargestPage, so that a long list takes
  // few turns (each one a relayout of the list so far and a paint) and none holds the window long.
  static constexpr std::size_t kFirstRows = 100;
  static constexpr std::size_t kPageRows = 6000;
  static constexpr std::size_t kLargestPage = 24000;
  void refresh() override { refresh_invoice_list(); }
  // Opens the invoice preview of the topmost selected invoice.
  void view_selected_invoice();
  // Opens a new Create Manual Invoice window (several may be open at once).
  void open_manual_invoice_dialog();

 private:
  QLineEdit* inv_search_var = nullptr;
  ListView* inv_tree = nullptr;
  ColumnFit* inv_columns = nullptr;

  // Reads the next page of the current search into the list; false once the last is in.
  bool append_page(std::size_t limit);
  // The page of `rows` after `after_ms`; the pages after it follow on the next turns.
  void fill_later(std::uint64_t reload, std::size_t rows, int after_ms);
  std::string query_;         // the search the list is being filled for
  std::int64_t below_ = 0;    // the next page's entries are numbered below this
  std::uint64_t reload_ = 0;  // counts reloads, so pages of an earlier one are dropped
  // The connection the pages of the fill under way share; none once the last is in.
  std::unique_ptr<store::ReadSession> pages_;
};
