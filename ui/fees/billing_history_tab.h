#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

class ListView;
class QPushButton;

// The "Billing History" tab: every fee entry of a registered student, newest first, and below it
// the receipt register, newest first, from which any receipt is reprinted as it was first printed.
class BillingHistoryTab : public QWidget {
  Q_OBJECT
 public:
  // `owner` is the window reprints belong to (the main window).
  BillingHistoryTab(QWidget* owner, QWidget* parent);

  // Empties both lists and refills them from the store: the first screenful of fee entries at once,
  // the rest in slices between paints.
  void load_billing_history();

  // Fee entries read at once, then per slice.
  static constexpr int kFirstRows = 100;
  static constexpr int kSliceRows = 10000;
  // Opens the preview of the selected receipt as stored; an "Error" box without a selection.
  void reprint_selected();

 private:
  ListView* history_tree = nullptr;
  QPushButton* refresh_btn = nullptr;
  ListView* receipts_tree = nullptr;
  QPushButton* reprint_btn = nullptr;
  QWidget* owner_;
  // Appends one page of fee entries below `before`; schedules the next while pages are full.
  void _append_fees(std::optional<std::int64_t> before, int limit, unsigned generation);
  unsigned generation_ = 0;  // a reload abandons the slices of the one before
};
