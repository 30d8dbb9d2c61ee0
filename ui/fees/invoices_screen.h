#pragma once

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

  // Empties the list and refills it for the trimmed search text, highest invoice number first.
  void refresh_invoice_list();
  void refresh() override { refresh_invoice_list(); }
  // Opens the invoice preview of the topmost selected invoice.
  void view_selected_invoice();
  // Opens a new Create Manual Invoice window (several may be open at once).
  void open_manual_invoice_dialog();

 private:
  QLineEdit* inv_search_var = nullptr;
  ListView* inv_tree = nullptr;
  ColumnFit* inv_columns = nullptr;
};
