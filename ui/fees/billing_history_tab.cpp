/*
 * Lists fee entries and receipts, and reopens a stored receipt for printing again. A load empties
 * both lists, reads a short first page of fees and all receipts at once, then lets _append_fees()
 * schedule itself for the remaining fees. Each run takes the last invoice number it got as the
 * boundary for the next and stops at the first page that is not full. Two members tie the runs
 * together: generation_ tells a run whether its load is still the current one, and slices_ holds
 * the read session that the later runs share. Reprinting uses the list only to find the receipt
 * number and reads the rest from the store.
 */
#include "ui/fees/billing_history_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "common/text_forms.h"
#include "store/fees.h"
#include "store/receipts.h"
#include "ui/fees/column_fit.h"
#include "ui/fees/documents.h"
#include "ui/fees/receipt_preview.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/delay.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/type_scale.h"

BillingHistoryTab::BillingHistoryTab(QWidget* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  paint_background(this, QStringLiteral("billing_history"), QLatin1String(palette::white));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 10, 0, 10);
  row->addWidget(make_label(QStringLiteral("Recent Transactions History"), font_of(TypeRole::band_title),
                            QStringLiteral("black"), QLatin1String(palette::white)));
  row->addStretch(1);
  refresh_btn = make_button(QStringLiteral("🔄 REFRESH"), font_of(TypeRole::small_button),
                            QLatin1String(palette::white), QLatin1String(palette::primary));
  refresh_btn->setObjectName(QStringLiteral("refresh_btn"));
  row->addWidget(refresh_btn);
  column->addLayout(row);

  const Qt::Alignment centred = Qt::AlignCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  // _append_fees() fills these columns by position and also names them by index when widening, so
  // moving a column means changing both places there.
  history_tree = new ListView(nullptr, {{QStringLiteral("Invoice"), 100, centred},
                                        {QStringLiteral("Reg No"), 100, centred},
                                        {QStringLiteral("Student Name"), 150, left, true},
                                        {QStringLiteral("Amount"), 100, centred},
                                        {QStringLiteral("Particulars"), 180, left},
                                        {QStringLiteral("Date"), 100, centred},
                                        {QStringLiteral("Status"), 100, centred}});
  history_tree->setObjectName(QStringLiteral("history_tree"));
  history_tree->set_export_name(QStringLiteral("billing_history"));
  column->addSpacing(10);
  column->addWidget(history_tree, 3);
  column->addSpacing(10);

  auto* receipts_row = new QHBoxLayout;
  receipts_row->setContentsMargins(0, 10, 0, 10);
  receipts_row->addWidget(make_label(QStringLiteral("Receipts"), font_of(TypeRole::heading),
                                     QStringLiteral("black"), QLatin1String(palette::white)));
  receipts_row->addStretch(1);
  reprint_btn = make_button(QStringLiteral("🖨 REPRINT"), font_of(TypeRole::small_button),
                            QLatin1String(palette::white), QLatin1String(palette::caption_grey));
  reprint_btn->setObjectName(QStringLiteral("reprint_btn"));
  receipts_row->addWidget(reprint_btn);
  column->addLayout(receipts_row);
  // Column 0 must stay the receipt number: reprint_selected() reads it from there to look up the
  // receipt.
  receipts_tree = new ListView(nullptr, {{QStringLiteral("Receipt"), 90, centred},
                                         {QStringLiteral("Date"), 100, centred},
                                         {QStringLiteral("Reg No"), 100, centred},
                                         {QStringLiteral("Student Name"), 180, left, true},
                                         {QStringLiteral("Received"), 100, centred},
                                         {QStringLiteral("Discount"), 100, centred},
                                         {QStringLiteral("By"), 100, centred}});
  receipts_tree->setObjectName(QStringLiteral("receipts_tree"));
  receipts_tree->set_export_name(QStringLiteral("receipts"));
  column->addWidget(receipts_tree, 2);
  column->addSpacing(10);

  connect(refresh_btn, &QPushButton::clicked, this, guarded(this, [this] { load_billing_history(); }));
  connect(reprint_btn, &QPushButton::clicked, this, guarded(this, [this] { reprint_selected(); }));
  // The clicked index is not used; the button and the double click both go by the list's
  // selection.
  connect(receipts_tree, &QAbstractItemView::doubleClicked, this,
          guarded(this, [this] { reprint_selected(); }));
  // Comes last because it fills both lists, which must exist by then. The constructor therefore
  // reads the store itself before it returns.
  load_billing_history();
}

// Both lists are emptied before either read, so a read that throws leaves no rows of the previous
// load on show. The old session is dropped as well, which makes the first page run without one.
void BillingHistoryTab::load_billing_history() {
  slices_.reset();
  history_tree->clear_rows();
  receipts_tree->clear_rows();
  // No boundary means the first page. Raising the generation in the same call makes runs still
  // waiting from an earlier load out of date.
  _append_fees(std::nullopt, kFirstRows, ++generation_);

  std::vector<ListRow> receipts;
  for (const store::ReceiptListingRow& r : store::get_all_receipts())
    receipts.push_back(
        {{q(r.receipt_no), q(r.receipt_date), q(r.reg_no), q(r.student_name),
          q(common::two_decimals(r.received)), q(common::two_decimals(r.discount)), q(r.saved_by)},
         {}});
  receipts_tree->set_rows(std::move(receipts));
  // Student Name, column 3, is the one column left out of the widening.
  widen_columns_to_content(receipts_tree, {0, 1, 2, 4, 5, 6});
}

void BillingHistoryTab::_append_fees(std::optional<std::int64_t> before, int limit, unsigned generation) {
  // Must stay ahead of everything else: an outdated run would append its rows to the refilled list
  // and could reset the session that now belongs to the newer load.
  if (generation != generation_) return;
  const std::vector<store::FeeListingRow> fees = store::get_fees_page(before, limit, slices_.get());
  // Taken before appending, so that only the new rows are measured below. Widening never narrows a
  // column, so the widths needed by earlier pages are kept.
  const int first = history_tree->row_count();
  std::vector<ListRow> rows;
  rows.reserve(fees.size());
  for (const store::FeeListingRow& f : fees)
    rows.push_back({{q(common::plain_integer(f.invoice_no)), q(f.reg_no), q(f.student_name),
                     q(common::plain_decimal(f.amount)), q(f.description.value_or(std::string())), q(f.date),
                     q(f.status)},
                    {}});
  history_tree->append_rows(std::move(rows));
  widen_columns_to_content(history_tree, {0, 1, 3, 4, 5}, first);
  // A page below its limit is the last one. Exactly 100 entries fill the first page, so one more
  // run follows, gets no rows and ends here. As the limits are above zero, an empty page always
  // returns here and fees.back() below has a row to read.
  if (static_cast<int>(fees.size()) < limit) {
    slices_.reset();
    return;
  }
  // This works as a boundary only while pages come in descending invoice order, so that the last
  // row has the lowest number so far.
  const std::int64_t last = fees.back().invoice_no;
  // The first slice waits for the first paint (a zero-time call would run before the paint
  // request); the others follow on the next turns.
  const bool first_slice = !before;
  // Opened only once a full first page shows that more may follow; a history of fewer than 100
  // entries never needs one.
  if (first_slice) slices_ = std::make_unique<store::ReadSession>();
  // The limits run 100, 10000, 20000 and then stay at 20000. With 25000 entries the third page
  // gets the remaining 14900, which is below its limit and ends the fill.
  const int next = first_slice ? kSliceRows : std::min(2 * limit, kLargestSlice);
  delay(first_slice ? kAfterFirstPaintMs : 0, this,
        guarded(this, [this, last, next, generation] { _append_fees(last, next, generation); }));
}

// The receipt is read again by its number because the row holds only seven texts and may be out of
// date since the list was loaded.
void BillingHistoryTab::reprint_selected() {
  const int row = receipts_tree->topmost_selected_row();
  if (row < 0) {
    dialogs().error(this, QStringLiteral("Error"),
                    QStringLiteral("Please select a receipt from the list first."));
    return;
  }
  const std::string number = u(receipts_tree->cell(row, 0));
  std::optional<store::Receipt> stored;
  // A failed read and a missing receipt are told apart: the first throws and shows its own
  // message, the second comes back as an empty optional and is handled after this block.
  try {
    stored = store::get_receipt(number);
  } catch (const std::exception& e) {
    dialogs().error(this, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    return;
  }
  if (!stored) {
    dialogs().error(this, QStringLiteral("Error"),
                    QStringLiteral("Receipt %1 is no longer in the register.").arg(q(number)));
    return;
  }
  // The preview is given owner_, the window handed to the constructor, and not this tab. It shows
  // text built from the stored receipt, not from the cells of the list.
  auto* preview =
      new ReceiptPreview(owner_, q(receipt_text(receipt_fields(*stored))), q(stored->receipt_no), {});
  preview->show();
}
