#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "store/read_session.h"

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
  // the rest in slices between paints, the first of them after the tab's first paint.
  void load_billing_history();

  // Fee entries read at once, then in the first slice; each later slice twice the one before, up to
  // the largest, so that a long history takes few turns and none holds the window long.
  static constexpr int kFirstRows = 100;
  static constexpr int kSliceRows = 10000;
  static constexpr int kLargestSlice = 20000;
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
  // The connection the slices of the fill under way share; none once the last is in.
  std::unique_ptr<store::ReadSession> slices_;
};
