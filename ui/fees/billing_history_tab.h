#pragma once

#include <QWidget>

class ListView;
class QPushButton;

// The "Billing History" tab: every fee entry of a registered student, newest first, and below it
// the receipt register, newest first, from which any receipt is reprinted as it was first printed.
class BillingHistoryTab : public QWidget {
  Q_OBJECT
 public:
  // `owner` is the window reprints belong to (the main window).
  BillingHistoryTab(QWidget* owner, QWidget* parent);

  // Empties both lists and refills them from the store.
  void load_billing_history();
  // Opens the preview of the selected receipt as stored; an "Error" box without a selection.
  void reprint_selected();

 private:
  ListView* history_tree = nullptr;
  QPushButton* refresh_btn = nullptr;
  ListView* receipts_tree = nullptr;
  QPushButton* reprint_btn = nullptr;
  QWidget* owner_;
};
