/*
 * Builds the invoice list with its search bar and fills it in pages, from the highest invoice
 * number down. A reload reads a short first page at once, then a chain of timed turns adds larger
 * pages, each resuming below the last number read, until one comes back short. The search text,
 * that position and a reload counter are the state these steps share, and the counter lets a newer
 * reload silence the turns of an older one. Opening an invoice reads it again from the store by
 * the number in its row. Windows opened from here belong to the navigator's host, not to this
 * screen.
 */
#include "ui/fees/invoices_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "common/text_forms.h"
#include "store/fees.h"
#include "store/students.h"
#include "ui/fees/column_fit.h"
#include "ui/fees/invoice_preview.h"
#include "ui/fees/manual_invoice_window.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/delay.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"

// Builds the header, filter bar, table and button row from top to bottom, then starts the first
// fill. The fill uses the search field, the list and the column fit, so it has to stay the last
// step.
InvoicesScreen::InvoicesScreen(const ScreenContext& context)
    : Screen(context, ScreenId::invoices, QStringLiteral("invoices_screen")) {
  HeaderLook look{QStringLiteral("🧾 INVOICE MANAGEMENT"), font_of(TypeRole::title),
                  QLatin1String(palette::white), QLatin1String(palette::dark_text)};
  look.height = 70;
  look.margins = {30, 15, 30, 15};
  build_screen_header(column, look, QStringLiteral("invoices_header"));

  auto* body = new QWidget;
  paint_background(body, QStringLiteral("invoices_body"), QLatin1String(palette::screen_background));
  auto* body_column = new QVBoxLayout(body);
  body_column->setContentsMargins(20, 20, 20, 20);
  body_column->setSpacing(0);
  column->addWidget(body, 1);

  QFrame* bar = make_card(QStringLiteral("invoice_filter_bar"));
  auto* bar_row = new QHBoxLayout(bar);
  bar_row->setContentsMargins(20, 15, 20, 15);
  bar_row->setSpacing(0);
  bar_row->addWidget(field_label(QStringLiteral("Search Invoices:")));
  bar_row->addSpacing(10);
  inv_search_var = new QLineEdit;
  inv_search_var->setObjectName(QStringLiteral("inv_search_var"));
  inv_search_var->setFixedWidth(entry_width(inv_search_var, 40));
  bar_row->addWidget(inv_search_var);
  QPushButton* search_btn = padded_button(QStringLiteral("🔍 SEARCH"), font_of(TypeRole::small_button),
                                          QLatin1String(palette::primary), 6);
  search_btn->setObjectName(QStringLiteral("search_btn"));
  QPushButton* refresh_btn = padded_button(QStringLiteral("🔄 REFRESH"), font_of(TypeRole::small_button),
                                           QLatin1String(palette::caption_grey), 6);
  refresh_btn->setObjectName(QStringLiteral("refresh_btn"));
  bar_row->addSpacing(10);
  bar_row->addWidget(search_btn);
  bar_row->addSpacing(5 + 5);
  bar_row->addWidget(refresh_btn);
  bar_row->addSpacing(5);
  bar_row->addStretch(1);
  body_column->addWidget(bar);
  body_column->addSpacing(20);

  const Qt::Alignment centred = Qt::AlignCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  // Columns keep the widths below unless a heading or a value needs more (see ColumnFit).
  inv_tree = new ListView(nullptr,
                          {{QStringLiteral("Invoice #"), 100, centred},
                           {QStringLiteral("Reg No"), 100, centred},
                           {QStringLiteral("Student Name"), 180, left},
                           {QStringLiteral("Amount"), 100, centred},
                           {QStringLiteral("Description"), 250, left},
                           {QStringLiteral("Date"), 100, centred},
                           {QStringLiteral("Status"), 100, centred}},
                          ListSelection::extended);
  inv_tree->setObjectName(QStringLiteral("inv_tree"));
  inv_tree->header()->setDefaultAlignment(Qt::AlignCenter);
  // These seven widths repeat those given to the ListView above, in the same column order; a
  // change to one list belongs in the other too.
  inv_columns = new ColumnFit(inv_tree, {100, 100, 180, 100, 250, 100, 100}, true);
  body_column->addWidget(inv_tree, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 15, 0, 15);
  buttons->setSpacing(0);
  // Their 20 px sides come from the Invoices rules.
  QPushButton* view_btn = padded_button(QStringLiteral("📄 VIEW / PRINT INVOICE"), font_of(TypeRole::label),
                                        QLatin1String(palette::success), 8);
  view_btn->setObjectName(QStringLiteral("view_btn"));
  QPushButton* manual_btn = padded_button(QStringLiteral("➕ CREATE MANUAL INVOICE"), font_of(TypeRole::label),
                                          QLatin1String(palette::slate), 8);
  manual_btn->setObjectName(QStringLiteral("manual_btn"));
  buttons->addWidget(view_btn);
  buttons->addStretch(1);
  buttons->addWidget(manual_btn);
  body_column->addLayout(buttons);

  connect(inv_search_var, &QLineEdit::returnPressed, this, guarded(this, [this] { refresh_invoice_list(); }));
  connect(search_btn, &QPushButton::clicked, this, guarded(this, [this] { refresh_invoice_list(); }));
  connect(refresh_btn, &QPushButton::clicked, this, guarded(this, [this] {
            // Cleared first because the reload reads the field: the other way round would search
            // for the old text once more.
            inv_search_var->clear();
            refresh_invoice_list();
          }));
  connect(view_btn, &QPushButton::clicked, this, guarded(this, [this] { view_selected_invoice(); }));
  connect(manual_btn, &QPushButton::clicked, this, guarded(this, [this] { open_manual_invoice_dialog(); }));

  refresh_invoice_list();
}

void InvoicesScreen::refresh_invoice_list() {
  // Raised before anything else changes, so that a page still waiting from an earlier fill finds a
  // different number and gives up.
  ++reload_;
  // Taken once per reload: text typed while later pages arrive does not mix a second search into
  // the list.
  query_ = trimmed_utf8(inv_search_var->text());
  // The largest 64-bit value puts no real upper bound on the first page; each page that finds rows
  // then lowers it.
  below_ = std::numeric_limits<std::int64_t>::max();
  pages_.reset();
  inv_tree->clear_rows();
  inv_columns->forget_values();
  // Fewer than 100 rows means the list is complete, so neither a session nor a timer is needed.
  // Exactly 100 matches still schedule one more page, which comes back empty and ends the fill.
  if (!append_page(kFirstRows)) return;
  pages_ = std::make_unique<store::ReadSession>();
  // The next page waits for the first paint: a zero-time call would run before the paint request.
  fill_later(reload_, kPageRows, kAfterFirstPaintMs);
}

// A full page is the only sign that more may follow: with a limit of 6000, 6000 rows return true
// and 5999 return false. The first page runs with a null session pointer, the later ones with the
// session opened for them.
bool InvoicesScreen::append_page(std::size_t limit) {
  const auto found = store::search_invoices_page(query_, below_, limit, pages_.get());
  std::vector<ListRow> rows;
  rows.reserve(found.size());
  for (const store::FeeListingRow& fee : found)
    rows.push_back({{q(common::plain_integer(fee.invoice_no)), q(fee.reg_no), q(fee.student_name),
                     q(common::plain_decimal(fee.amount)), q(fee.description.value_or(std::string())),
                     q(fee.date), q(fee.status)},
                    {}});
  // Rows come highest number first, so the last one holds the lowest number of the page. A page
  // ending at 901 makes the next start at 900 or below. An empty page must skip this, since back()
  // needs at least one element.
  if (!found.empty()) below_ = found.back().invoice_no;
  // Counted before the append, so only the new rows are measured and not the whole list on every
  // page.
  const int first = inv_tree->row_count();
  inv_tree->append_rows(std::move(rows));
  inv_columns->measure(first, inv_tree->row_count());
  return found.size() == limit;
}

// Each turn reads one page and schedules the next itself. After the first 100 rows the sizes run
// 6000, 12000, 24000 and then stay at 24000.
void InvoicesScreen::fill_later(std::uint64_t reload, std::size_t rows, int after_ms) {
  delay(after_ms, this, guarded(this, [this, reload, rows] {
          // An outdated turn returns without touching pages_, which may by now belong to the newer
          // fill.
          if (reload != reload_) return;
          if (append_page(rows))
            fill_later(reload, std::min(2 * rows, kLargestPage), 0);
          else
            pages_.reset();
        }));
}

void InvoicesScreen::view_selected_invoice() {
  // With several rows selected the one nearest the top is opened; a negative row stands for no
  // selection.
  const int row = inv_tree->topmost_selected_row();
  if (row < 0) {
    dialogs().warning(this, QStringLiteral("Warning"),
                      QStringLiteral("Please select an invoice from the list."));
    return;
  }
  // Column 0 was filled with the bare invoice number, which toLongLong() can read back; text it
  // cannot parse would become 0. The lookup can come back empty, so the result is tested before
  // use.
  const auto detail = store::get_invoice_details(inv_tree->cell(row, 0).toLongLong());
  if (!detail) {
    dialogs().error(this, QStringLiteral("Error"), QStringLiteral("Could not retrieve invoice details."));
    return;
  }
  // A window of the main window: it stays open when this screen is left.
  auto* preview = new InvoicePreview(navigator().host(), *detail);
  preview->show();
}

void InvoicesScreen::open_manual_invoice_dialog() {
  // This list only has to last for the constructor call below, which copies the texts into its
  // drop-down.
  std::vector<ManualInvoiceChoice> choices;
  for (const store::StudentBasic& basic : store::get_all_student_basics())
    choices.push_back({q(basic.reg_no), q(basic.student_name)});
  // The slot captures this pointer rather than the screen, so it needs nothing from a screen that
  // may be gone when the save happens.
  Navigator* nav = &navigator();
  auto* window = new ManualInvoiceWindow(nav->host(), choices);
  // The window may outlive this screen: a save reloads the Invoices list shown at that moment, with
  // the search text it holds then.
  connect(window, &ManualInvoiceWindow::invoice_added, nav->host(),
          guarded(nav->host(), [nav] { nav->refresh(ScreenId::invoices); }));
  window->show();
}
