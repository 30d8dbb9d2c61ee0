/*
 * Looks a student up, shows profile and dues, and turns the typed amounts into a stored receipt or
 * a print preview. A lookup that succeeds ends in _show_student, which fills the widgets and keeps
 * the record in student_ and the dues in loaded_dues_. Key releases in the typed amounts run
 * update_fee_summary, which recalculates the results and refits the dues columns. A successful
 * save emits receipt_saved, reloads the student and then sets saved_receipt_no_, in that order,
 * because showing a student drops that number. While it is set, printing asks the store for that
 * receipt first.
 */
#include "ui/fees/fee_collection_tab.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "common/amounts.h"
#include "common/dates.h"
#include "common/text_forms.h"
#include "store/fees.h"
#include "store/receipts.h"
#include "store/students.h"
#include "ui/fees/documents.h"
#include "ui/fees/receipt_preview.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/type_scale.h"

namespace {

// Positions in the column list given to dues_tree in _build_dues_box, counted from 0 at Sn.
// Reordering the columns there means changing these too.
constexpr int kDiscColumn = 4;
constexpr int kBalColumn = 5;
const QString kNoValue = QStringLiteral("-");

QString amount_text(double value) { return q(common::two_decimals(value)); }

// A box with a 1 px border in the thin border grey on `background`.
QFrame* bordered_box(const QString& name, const char* background) {
  auto* box = new QFrame;
  box->setObjectName(name);
  box->setAttribute(Qt::WA_StyledBackground, true);
  // The style sheet picks the box's background and border by this property. It is set at creation
  // because Qt does not re-evaluate property selectors by itself once a widget has been polished.
  box->setProperty("fee_box", QLatin1String(palette::name_of(background)));
  return box;
}

// A bordered box whose column starts with a bold, left-aligned title; returns the box and its column.
std::pair<QFrame*, QVBoxLayout*> titled_box(const QString& name, const char* background, const QString& title,
                                            int margin, int spacing) {
  // The box has no parent yet; the layout the caller adds it to gives it one. The column belongs
  // to the box, so callers may keep adding to it after the title.
  QFrame* box = bordered_box(name, background);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(spacing);
  QLabel* heading = make_label(title, font_of(TypeRole::label), QStringLiteral("black"),
                               QLatin1String(palette::screen_background));
  heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  column->addWidget(heading);
  return {box, column};
}

QLabel* bold_label(const QString& text, const char* background = palette::screen_background) {
  return make_label(text, font_of(TypeRole::label), QStringLiteral("black"), QLatin1String(background));
}

// A summary amount as the live arithmetic reads it: commas dropped, blanks trimmed, empty is 0.
std::optional<double> summary_amount(const QLineEdit* entry) {
  // The commas are removed from a copy of the text, so the field keeps what was typed: "1,250.00"
  // is read as 1250. An empty optional means that the text is not an amount, which is different
  // from an empty field.
  const std::string text = common::trim(u(entry->text().remove(QLatin1Char(','))));
  if (text.empty()) return 0.0;
  return common::parse_amount(text);
}

// A saved amount: blanks trimmed, empty is 0, commas not accepted.
std::optional<double> saved_amount(const QString& text) {
  const std::string trimmed_text = trimmed_utf8(text);
  if (trimmed_text.empty()) return 0.0;
  return common::parse_amount(trimmed_text);
}

// A missing value and an empty one look the same to the user: both become "-". or_empty, in
// contrast, leaves the label blank.
QString or_dash(const std::optional<std::string>& value) {
  return value && !value->empty() ? q(*value) : kNoValue;
}
QString or_empty(const std::optional<std::string>& value) { return value ? q(*value) : QString(); }

}  // namespace

// The strings are both the captions on the grid and the keys of profile_labels. Their order is
// also the order of the values array in _show_student, so an entry added or moved here has to be
// added or moved there.
const std::array<const char*, 14>& FeeCollectionTab::profile_keys() {
  static const std::array<const char*, 14> keys = {
      "Reg No:",    "Name:",   "Class:",  "Symbol No:", "Father:",    "Mother:",      "Address:",
      "Admission:", "A/Year:", "Gender:", "Mobile:",    "Emergency:", "Passed Year:", "Grade:"};
  return keys;
}

// The key must be one of profile_keys(), spelled with its colon. Any other key finds no label, and
// the result is used without a check.
QString FeeCollectionTab::profile_value(const char* key) const {
  return profile_labels.value(QLatin1String(key))->text();
}

// Builds the four boxes first and wires them afterwards, since the connections and event filters
// use the widget pointers that the builders fill in.
FeeCollectionTab::FeeCollectionTab(QWidget* owner, const QString& user, QWidget* parent)
    : QWidget(parent), owner_(owner), user_(user) {
  setObjectName(QStringLiteral("fee_collection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* strip_holder = new QVBoxLayout;
  strip_holder->setContentsMargins(10, 10, 10, 5);
  strip_holder->addWidget(_build_search_strip());
  column->addLayout(strip_holder);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(10, 0, 10, 0);
  body->setSpacing(5);
  auto* left = new QVBoxLayout;
  left->setSpacing(10);
  left->addWidget(_build_profile_box());
  left->addWidget(_build_dues_box(), 1);
  body->addLayout(left, 1);
  QWidget* summary = _build_summary_box();
  // With a fixed summary width, all the extra width of a larger window goes to the profile and the
  // dues list.
  summary->setFixedWidth(320);
  body->addWidget(summary);
  column->addLayout(body, 1);

  // Return is taken here, once: keys from the keyboard reach the drop-down, which passes them to its
  // text field without that field's filters, and the field hands a Return back to the drop-down,
  // which would look the student up twice.
  fee_search_var->installEventFilter(this);
  fee_search_var->lineEdit()->installEventFilter(this);
  connect(search_btn, &QPushButton::clicked, this, guarded(this, [this] { load_fee_student_profile(); }));
  connect(save_btn, &QPushButton::clicked, this, guarded(this, [this] { save_receipt(); }));
  connect(print_btn, &QPushButton::clicked, this, guarded(this, [this] { print_receipt(); }));
  connect(clear_btn, &QPushButton::clicked, this, guarded(this, [this] { clear_fee_form(); }));
  // Every key release recomputes, whatever the key; Net Payable and Balance only show results.
  for (QLineEdit* typed : {pay_vars.total_dues, pay_vars.discount, pay_vars.received})
    typed->installEventFilter(this);
  // Typing a new payment ends PRINT's hold on the receipt just saved.
  for (QLineEdit* entry : pay_vars.all())
    connect(entry, &QLineEdit::textEdited, this, guarded(this, [this] { _forget_saved_receipt(); }));
}

QWidget* FeeCollectionTab::_build_search_strip() {
  QFrame* strip = bordered_box(QStringLiteral("fee_search_strip"), palette::screen_background);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(5);
  row->addWidget(bold_label(QStringLiteral("Search Student:")));
  fee_search_var = new QComboBox;
  fee_search_var->setObjectName(QStringLiteral("fee_search_var"));
  fee_search_var->setEditable(true);
  fee_search_var->setInsertPolicy(QComboBox::NoInsert);  // its list stays empty
  fee_search_var->setMinimumContentsLength(25);
  fee_search_var->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  row->addWidget(fee_search_var);
  search_btn = make_themed_button(QStringLiteral("🔍 SEARCH"));
  search_btn->setObjectName(QStringLiteral("search_btn"));
  row->addWidget(search_btn);

  row->addSpacing(20);
  row->addWidget(bold_label(QStringLiteral("Receipt #:")));
  // The number is a proposal. save_receipt sends whatever the field holds at that moment, and
  // after a save the field is filled with the next number.
  receipt_entry = new QLineEdit(q(store::next_receipt_number()));
  receipt_entry->setObjectName(QStringLiteral("receipt_entry"));
  receipt_entry->setFixedWidth(entry_width(receipt_entry, 10));
  row->addWidget(receipt_entry);

  row->addSpacing(20);
  row->addWidget(bold_label(QStringLiteral("Date:")));
  fee_date_entry = new QLineEdit(q(common::date_text(common::today_local())));
  fee_date_entry->setObjectName(QStringLiteral("fee_date_entry"));
  fee_date_entry->setFixedWidth(entry_width(fee_date_entry, 12));
  row->addWidget(fee_date_entry);
  row->addStretch(1);
  return strip;
}

QWidget* FeeCollectionTab::_build_profile_box() {
  auto [box, column] = titled_box(QStringLiteral("profile_box"), palette::screen_background,
                                  QStringLiteral("🎓 STUDENT PROFILE"), 10, 5);

  auto* grid_holder = new QWidget;
  grid_holder->setObjectName(QStringLiteral("profile_labels"));
  auto* grid = new QGridLayout(grid_holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(5);
  const auto& keys = profile_keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Two caption and value pairs share a row, each pair taking two grid columns. Index 5,
    // "Mother:", gives row 5 / 2 = 2 and column (5 % 2) * 2 = 2, with its value in column 3.
    const int row = static_cast<int>(i / 2);
    const int col = static_cast<int>(i % 2) * 2;
    auto* label = make_label(QLatin1String(keys[i]), font_of(TypeRole::label),
                             QLatin1String(palette::label_grey), QLatin1String(palette::screen_background));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* value = new ElidingLabel(kNoValue);
    value->setFont(font_of(TypeRole::body));
    set_colours(value, QLatin1String(palette::black), QLatin1String(palette::screen_background));
    value->setObjectName(QStringLiteral("profile_value"));
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(label, row, col);
    grid->addWidget(value, row, col + 1);
    profile_labels.insert(QLatin1String(keys[i]), value);
  }
  grid->setColumnStretch(4, 1);  // the pairs sit together at the left
  column->addWidget(grid_holder);
  return box;
}

QWidget* FeeCollectionTab::_build_dues_box() {
  auto [box, column] =
      titled_box(QStringLiteral("dues_box"), palette::white, QStringLiteral("📜 UNPAID DUES"), 1, 0);
  const Qt::Alignment centred = Qt::AlignCenter;
  // These widths are the starting ones; _fit_dues_columns replaces them and has the same figures
  // as its kPart constants, so the two places should change together.
  dues_tree = new ListView(nullptr, {{QStringLiteral("Sn"), 70, centred},
                                     {QStringLiteral("Particulars"), 220, Qt::AlignLeft | Qt::AlignVCenter},
                                     {QStringLiteral("Dues"), 70, centred},
                                     {QStringLiteral("Paid"), 70, centred},
                                     {QStringLiteral("Disc"), 70, centred},
                                     {QStringLiteral("Bal"), 70, centred}});
  dues_tree->setObjectName(QStringLiteral("dues_tree"));
  dues_tree->set_visible_rows(8);
  // The viewport's own resize: the list's comes before the viewport has its new width.
  dues_port_ = dues_tree->viewport();
  dues_port_->installEventFilter(this);
  column->addWidget(dues_tree, 1);
  return box;
}

QWidget* FeeCollectionTab::_build_summary_box() {
  auto [box, outer] =
      titled_box(QStringLiteral("summary_box"), palette::white, QStringLiteral("PAYMENT SUMMARY"), 1, 0);

  auto* body = new QWidget;
  paint_background(body, QStringLiteral("summary_body"), QLatin1String(palette::screen_background));
  outer->addWidget(body, 1);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(0);

  // Adds one caption and field to the column and hands the field back for pay_vars. The column
  // pointer is captured by value, and the rows appear in the order of the calls.
  auto amount_row = [column](const QString& label_text, const QString& name) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(make_label(label_text, font_of(TypeRole::body), QStringLiteral("black"),
                              QLatin1String(palette::screen_background)));
    row->addStretch(1);
    auto* entry = new QLineEdit(QStringLiteral("0.00"));
    entry->setObjectName(name);
    entry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry->setFixedWidth(entry_width(entry, 12));
    row->addWidget(entry);
    column->addLayout(row);
    return entry;
  };
  pay_vars.total_dues = amount_row(QStringLiteral("Total Dues:"), QStringLiteral("total_dues"));
  pay_vars.discount = amount_row(QStringLiteral("Discount (-):"), QStringLiteral("discount"));
  column->addSpacing(10);
  column->addWidget(make_line(QLatin1String(palette::border_grey), 1));
  column->addSpacing(10);
  pay_vars.net_payable = amount_row(QStringLiteral("Net Payable:"), QStringLiteral("net_payable"));
  pay_vars.received = amount_row(QStringLiteral("Received:"), QStringLiteral("received"));
  set_colours(pay_vars.received, QLatin1String(palette::red));
  pay_vars.balance = amount_row(QStringLiteral("Balance:"), QStringLiteral("balance"));

  auto read_only_combo = [](const QString& name, const QStringList& choices) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->addItems(choices);
    // Adding items to an empty drop-down selects the first one, so this has to come after
    // addItems. Until the user chooses, currentText() is empty, and save_receipt passes that empty
    // text on as the month or pay method.
    combo->setCurrentIndex(-1);  // nothing chosen
    return combo;
  };
  column->addSpacing(10);
  column->addWidget(bold_label(QStringLiteral("Month:")));
  month_cb =
      read_only_combo(QStringLiteral("month_cb"), {QStringLiteral("Ashadh"), QStringLiteral("Shrawan")});
  column->addWidget(month_cb);
  column->addSpacing(5);
  column->addWidget(bold_label(QStringLiteral("Pay Method:")));
  pay_method_cb =
      read_only_combo(QStringLiteral("pay_method_cb"),
                      {QStringLiteral("Cash"), QStringLiteral("Cheque"), QStringLiteral("Bank Transfer")});
  column->addWidget(pay_method_cb);
  column->addSpacing(5);
  column->addWidget(bold_label(QStringLiteral("Particulars:")));
  particulars_ent = new QLineEdit;
  particulars_ent->setObjectName(QStringLiteral("particulars_ent"));
  column->addWidget(particulars_ent);
  column->addSpacing(15);

  auto button = [column](const QString& text, const QString& name, const char* background) {
    auto* b =
        make_button(text, font_of(TypeRole::label), QLatin1String(palette::white), QLatin1String(background));
    b->setObjectName(name);
    column->addWidget(b);
    return b;
  };
  save_btn = button(QStringLiteral("💾 SAVE RECEIPT"), QStringLiteral("save_btn"), palette::slate);
  column->addSpacing(3);
  print_btn = button(QStringLiteral("🖨 PRINT"), QStringLiteral("print_btn"), palette::caption_grey);
  column->addSpacing(3);
  clear_btn = button(QStringLiteral("🔄 CLEAR FORM"), QStringLiteral("clear_btn"), palette::warning);
  column->addSpacing(8);
  save_status = make_label(QString(), font_of(TypeRole::label), QLatin1String(palette::success),
                           QLatin1String(palette::screen_background));
  save_status->setObjectName(QStringLiteral("save_status"));
  save_status->setAlignment(Qt::AlignCenter);
  column->addWidget(save_status);
  column->addStretch(1);
  return box;
}

// Serves three groups of watched objects: the dues viewport, the search drop-down with its text
// field, and the three typed amounts. The first two are recognised by pointer, and whatever
// remains is treated as an amount field, so a filter installed on another widget needs its own
// branch before the last one.
bool FeeCollectionTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dues_port_) {
    if (event->type() == QEvent::Resize) run_guarded(this, [this] { _fit_dues_columns(); });
    // The resize is only observed; returning false lets the viewport handle it as usual.
    return false;
  }
  if (watched == fee_search_var || watched == fee_search_var->lineEdit()) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the number pad; both start the search.
    // Other keys go on to the field so that typing works.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    run_guarded(this, [this] { load_fee_student_profile(); });
    // Returning true consumes the key, so neither the drop-down nor its field acts on it and one
    // press makes one lookup.
    return true;
  }
  // The release is used rather than the press because by then the field already contains the typed
  // character.
  if (event->type() == QEvent::KeyRelease) run_guarded(this, [this] { update_fee_summary(); });
  return QWidget::eventFilter(watched, event);
}

// An empty search does nothing, and a search without a match only shows a message. In both cases
// the student loaded before stays, in the widgets and in student_.
void FeeCollectionTab::load_fee_student_profile() {
  const std::string query = trimmed_utf8(fee_search_var->currentText());
  if (query.empty()) return;
  try {
    const std::optional<store::StudentRecord> found = store::find_student(query);
    if (!found) {
      dialogs().info(this, QStringLiteral("Not Found"),
                     QStringLiteral("No student matches the search query."));
      return;
    }
    _show_student(*found);
  } catch (const std::exception& e) {
    dialogs().error(this, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
  }
}

// Filling the search field does not start a search. The lookup goes through _reload_student, which
// asks for the exact number, while load_fee_student_profile uses the store's wider search.
void FeeCollectionTab::load_student(const QString& reg_no) {
  fee_search_var->setEditText(reg_no);
  try {
    _reload_student(u(reg_no));
  } catch (const std::exception& e) {
    dialogs().error(this, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
  }
}

// Store exceptions pass through to the caller. When the number is not found, the tab keeps showing
// the student it had.
void FeeCollectionTab::_reload_student(const std::string& reg_no) {
  const std::optional<store::StudentRecord> found = store::get_student(reg_no);
  if (!found) {
    dialogs().info(this, QStringLiteral("Not Found"), QStringLiteral("No student matches the search query."));
    return;
  }
  _show_student(*found);
}

// Common end of every successful lookup. With a course fee of 5000 and 3200 paid, the dues are
// 1800: the row's Bal, Total Dues and Net Payable are set to "1800.00" and loaded_dues_ to 1800.
// Discount and Received are left alone, so the closing update_fee_summary works any amounts
// already typed into the results.
void FeeCollectionTab::_show_student(const store::StudentRecord& s) {
  const QString values[] = {q(s.reg_no),          q(s.student_name),      q(s.course),
                            q(s.symbol_no),       or_dash(s.father_name), or_dash(s.mother_name),
                            q(s.address),         q(s.admission_no),      q(s.academic_year),
                            q(s.gender),          q(s.student_number),    or_dash(s.emergency_contact),
                            or_empty(s.see_year), or_empty(s.see_grade)};
  // Read before anything is shown: a failing read leaves the student shown before.
  const double fee = store::get_course_fee(s.course);
  const double paid = store::get_student_total_paid(s.reg_no);
  const double balance = fee - paid;

  const auto& keys = profile_keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ElidingLabel* value = profile_labels.value(QLatin1String(keys[i]));
    value->setText(values[i]);
    // Short values (numbers, years, a grade) stay whole; only long ones give way in a narrow window.
    const QFontMetrics metrics(value->font());
    // The minimum is the smaller of the text's own width and that of ten zeros. A four-digit year
    // therefore asks only for its own width, while a long address can shrink to ten digits' width
    // before it is cut no further.
    value->setMinimumWidth(std::min(metrics.horizontalAdvance(one_line(values[i])),
                                    metrics.horizontalAdvance(QStringLiteral("0000000000"))));
  }
  dues_tree->clear_rows();
  dues_tree->append_row({{QStringLiteral("1"), QStringLiteral("Monthly Fee (%1)").arg(q(s.course)),
                          amount_text(fee), amount_text(paid), QStringLiteral("0.00"), amount_text(balance)},
                         {}});
  pay_vars.total_dues->setText(amount_text(balance));
  // update_fee_summary stops early when a typed amount cannot be read, so Net Payable is set here
  // as well to keep the former student's figure from remaining.
  pay_vars.net_payable->setText(amount_text(balance));
  // A copy is kept because the record passed in is a local variable of the caller.
  student_ = s;
  // Kept as a number apart from the Total Dues field, which the user can edit. save_receipt sends
  // both, and the store can answer dues_changed.
  loaded_dues_ = balance;
  // PRINT must not bring up the former student's receipt. save_receipt relies on this too, and
  // sets the new number after its reload.
  _forget_saved_receipt();
  update_fee_summary();
}

void FeeCollectionTab::_forget_saved_receipt() {
  saved_receipt_no_.reset();
  save_status->clear();
}

// Net Payable is total minus discount, and Balance is net minus received: 1,800 with a discount of
// 100 and 500 received gives 1700.00 and 1200.00. If one of the three cannot be read, as in the
// middle of typing, the method returns and the last results stay on display. Empty fields count as
// 0.
void FeeCollectionTab::update_fee_summary() {
  const std::optional<double> total = summary_amount(pay_vars.total_dues);
  const std::optional<double> discount = summary_amount(pay_vars.discount);
  const std::optional<double> received = summary_amount(pay_vars.received);
  if (!total || !discount || !received) return;
  const double net = *total - *discount;
  const double balance = net - *received;
  pay_vars.net_payable->setText(amount_text(net));
  pay_vars.balance->setText(amount_text(balance));
  // Without a loaded student the list has no row to write Disc and Bal into.
  if (dues_tree->row_count() == 0) return;
  dues_tree->set_cell(0, kDiscColumn, amount_text(*discount));
  dues_tree->set_cell(0, kBalColumn, amount_text(balance));
  // The new Disc and Bal texts may be wider or narrower than the old ones.
  _fit_dues_columns();
}

// Chooses column widths in up to three stages: the usual widths, then a narrower Sn and
// Particulars, then tight margins everywhere. It runs when the viewport is resized and after the
// dues row's amounts change, as both the room and the texts count.
void FeeCollectionTab::_fit_dues_columns() {
  constexpr int kPadding = 24;         // the cell's margins, with room to spare
  constexpr int kTightPadding = 12;    // the margins alone, when the amounts would not all be in sight
  constexpr int kHeadingPadding = 22;  // the heading's own padding and border
  constexpr int kPartSn = 70, kPartParticulars = 220, kPartAmount = 70, kLeastParticulars = 120,
                kTightParticulars = 64;
  // Applies the style sheet first, so that the font measured below is the one the cells are drawn
  // with.
  dues_tree->ensurePolished();
  const QFontMetrics cells(dues_tree->font());
  // The headings are drawn in the heading role by the application sheet, whatever the header's font.
  const QFontMetrics headings(font_of(TypeRole::heading));
  const QStringList titles = dues_tree->row_model()->headings();
  auto heading = [&](int column) {
    return headings.horizontalAdvance(titles.value(column)) + kHeadingPadding;
  };
  // Width a column needs to show its heading and its widest cell uncut. The padding applies to the
  // cells; the heading has its own, so an empty list still leaves room for the headings.
  auto content = [&](int column, int padding) {
    int widest = 0;
    for (int row = 0; row < dues_tree->row_count(); ++row)
      widest = std::max(widest, cells.horizontalAdvance(dues_tree->cell(row, column)));
    return std::max(heading(column), widest + padding);
  };
  const int room = dues_tree->viewport()->width();
  std::vector<int> amounts;
  int amounts_width = 0;
  for (int column = 2; column <= kBalColumn; ++column) {
    // The vector starts at column 2, Dues, so a column's width is found at index column - 2.
    amounts.push_back(std::max(kPartAmount, content(column, kPadding)));
    amounts_width += amounts.back();
  }
  int sn = kPartSn;
  int particulars = std::max(kPartParticulars, content(1, kPadding));
  // If each amount fits in 70, the usual widths add up to 70 + 220 + 4 * 70 = 570. In a viewport
  // of 500 with an Sn that needs 40, Sn drops to 40 and 40 + 120 + 280 = 440 still fits, so
  // Particulars gets the remaining 500 - 40 - 280 = 180.
  if (sn + particulars + amounts_width > room) {
    sn = std::min(kPartSn, content(0, kPadding));
    if (sn + kLeastParticulars + amounts_width > room) {
      // Large amounts at a small window: every amount keeps only its margins and Particulars, whose
      // cut text (and heading) end in "…" with the whole text as a tooltip, may narrow further, so
      // that Bal stays in sight.
      amounts_width = 0;
      for (int column = 2; column <= kBalColumn; ++column) {
        amounts[static_cast<std::size_t>(column - 2)] = content(column, kTightPadding);
        amounts_width += amounts[static_cast<std::size_t>(column - 2)];
      }
      sn = content(0, kTightPadding);
      // With 400 of room, an Sn of 34 and four amounts of 60, Particulars gets 400 - 34 - 240 =
      // 126. It stops at 64, and if less than that is left, the columns together are wider than
      // the viewport.
      particulars = std::max(kTightParticulars, std::min(particulars, room - sn - amounts_width));
    } else {
      particulars = std::max(kLeastParticulars, std::min(particulars, room - sn - amounts_width));
    }
  }
  for (int column = 2; column <= kBalColumn; ++column) {
    const int width = amounts[static_cast<std::size_t>(column - 2)];
    // Widths that already match are not set again, which matters because this runs on each
    // recalculation and resize.
    if (dues_tree->columnWidth(column) != width) dues_tree->setColumnWidth(column, width);
  }
  if (dues_tree->columnWidth(0) != sn) dues_tree->setColumnWidth(0, sn);
  if (dues_tree->columnWidth(1) != particulars) dues_tree->setColumnWidth(1, particulars);
}

// Checks the input, builds the receipt, hands it to the store and then acts on the status. Each
// return before the success message leaves the typed payment in place, so the user can correct it
// and save again.
void FeeCollectionTab::save_receipt() {
  if (!student_) {
    dialogs().error(this, QStringLiteral("Error"),
                    QStringLiteral("Please search and select a student first."));
    return;
  }
  const QString received_text = trimmed(pay_vars.received->text());
  const QString discount_text = trimmed(pay_vars.discount->text());
  // Received and Discount must be written without commas, so "1,500" is refused here, while Total
  // Dues may have them. An empty Received or Discount counts as 0. If several are unreadable, the
  // message names the first in the order Received, Discount, Total Dues.
  const std::optional<double> received = saved_amount(received_text);
  const std::optional<double> discount = saved_amount(discount_text);
  const std::optional<double> total = summary_amount(pay_vars.total_dues);
  if (!received || !discount || !total) {
    const QString what =
        !received   ? QStringLiteral("Received amount is not a number: %1").arg(received_text)
        : !discount ? QStringLiteral("Discount amount is not a number: %1").arg(discount_text)
                    : QStringLiteral("Total Dues is not a number: %1").arg(pay_vars.total_dues->text());
    dialogs().error(this, QStringLiteral("Exception"), what);
    return;
  }

  store::NewReceipt receipt;
  receipt.receipt_no = u(receipt_entry->text());
  receipt.receipt_date = u(fee_date_entry->text());
  receipt.reg_no = student_->reg_no;
  receipt.loaded_dues = loaded_dues_;
  // The summary's own arithmetic, as the tab shows it after every key.
  receipt.total_dues = *total;
  receipt.discount = *discount;
  // Calculated from the numbers parsed above instead of being read back from Net Payable and
  // Balance, so text in those two fields has no influence on what is stored.
  receipt.net_payable = *total - *discount;
  receipt.received = *received;
  receipt.balance = receipt.net_payable - *received;
  receipt.month = u(month_cb->currentText());
  receipt.pay_method = u(pay_method_cb->currentText());
  receipt.particulars = u(particulars_ent->text());
  // The same wording as the Particulars cell that _show_student writes, so the stored text matches
  // the row on screen.
  receipt.dues_particulars = "Monthly Fee (" + student_->course + ")";
  receipt.saved_by = u(user_);

  store::ReceiptSaveResult result;
  try {
    result = store::save_receipt(receipt);
  } catch (const std::exception& e) {
    dialogs().error(this, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    return;
  }
  const QString message = q(result.message);
  // There is no default branch, so a compiler can warn when a status is added to the enum and not
  // handled here. Only saved continues below the switch.
  switch (result.status) {
    case store::ReceiptSaveStatus::saved:
      break;
    case store::ReceiptSaveStatus::dues_changed:
      // Agreeing loads the current dues and keeps the typed Discount and Received, since
      // _show_student does not touch them. Nothing is saved automatically afterwards; the user
      // sees the new figures and has to press SAVE again.
      if (dialogs().ask_yes_no(this, QStringLiteral("Dues Changed"), message))
        _reload_student(receipt.reg_no);
      return;
    case store::ReceiptSaveStatus::nothing_to_store:
      dialogs().warning(this, QStringLiteral("Warning"), message);
      return;
    case store::ReceiptSaveStatus::number_exists:
    case store::ReceiptSaveStatus::student_missing:
    case store::ReceiptSaveStatus::no_number:
    case store::ReceiptSaveStatus::not_a_number:
      dialogs().error(this, QStringLiteral("Error"), message);
      return;
  }

  dialogs().info(this, QStringLiteral("Success"),
                 QStringLiteral("Receipt %1 saved successfully!").arg(q(result.receipt_no)));
  // Where the student stands now: the dues after this receipt, and an empty payment, so nothing
  // invites paying the same twice.
  emit receipt_saved();
  try {
    // The reload puts the new dues in place, then the two typed fields are emptied and count as 0.
    // With dues of 1200 left, Net Payable and Balance both end at "1200.00".
    _reload_student(receipt.reg_no);
    pay_vars.received->clear();
    pay_vars.discount->clear();
    update_fee_summary();
    receipt_entry->setText(q(store::next_receipt_number()));
  } catch (const std::exception& e) {
    dialogs().error(this, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
  }
  // Has to follow the reload, which would erase it through _forget_saved_receipt. It is also
  // reached when the reload failed, because the receipt is stored by then. The number comes from
  // the result, as the Receipt # field may already hold the next one.
  saved_receipt_no_ = result.receipt_no;
  save_status->setText(QStringLiteral("✅ Receipt %1 saved.").arg(q(result.receipt_no)));
}

void FeeCollectionTab::clear_fee_form() {
  fee_search_var->setEditText(QString());
  for (ElidingLabel* value : std::as_const(profile_labels)) value->setText(kNoValue);
  // The rows go before the final update_fee_summary, which then has only the summary fields to
  // write.
  dues_tree->clear_rows();
  for (QLineEdit* entry : pay_vars.all()) entry->setText(QStringLiteral("0.00"));
  student_.reset();
  loaded_dues_ = 0.0;
  // Needed explicitly: setText does not emit textEdited, so resetting the amounts above does not
  // end PRINT's hold.
  _forget_saved_receipt();
  update_fee_summary();
}

// Takes one of two sources: the stored receipt while saved_receipt_no_ is set, or else the texts
// now in the tab. If the store has no receipt under that number, it falls through to the second.
void FeeCollectionTab::print_receipt() {
  if (!student_) {
    dialogs().error(this, QStringLiteral("Error"),
                    QStringLiteral("Nothing to print. Please select a student."));
    return;
  }
  if (saved_receipt_no_) {
    // The receipt as stored, the same bytes as every reprint; its file carries its own number.
    std::optional<store::Receipt> stored;
    try {
      stored = store::get_receipt(*saved_receipt_no_);
    } catch (const std::exception& e) {
      dialogs().error(this, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
      return;
    }
    if (stored) {
      auto* preview =
          new ReceiptPreview(owner_, q(receipt_text(receipt_fields(*stored))), q(stored->receipt_no), {});
      preview->show();
      return;
    }
  }
  ReceiptFields fields;
  fields.receipt_no = u(receipt_entry->text());
  fields.date = u(fee_date_entry->text());
  fields.reg_no = student_->reg_no;
  fields.student_name = student_->student_name;
  fields.course = student_->course;
  fields.symbol_no = student_->symbol_no;
  // Each dues line pairs the Particulars cell with Bal, so the preview shows what remains after
  // the typed discount and payment.
  for (int row = 0; row < dues_tree->row_count(); ++row)
    fields.dues.push_back({u(dues_tree->cell(row, 1)), u(dues_tree->cell(row, kBalColumn))});
  fields.total_dues = u(pay_vars.total_dues->text());
  fields.discount = u(pay_vars.discount->text());
  fields.net_payable = u(pay_vars.net_payable->text());
  fields.received = u(pay_vars.received->text());
  fields.balance = u(pay_vars.balance->text());

  // The file takes the Receipt # at the moment of saving, while this tab still exists.
  QPointer<QLineEdit> source = receipt_entry;
  auto* preview = new ReceiptPreview(owner_, q(receipt_text(fields)), receipt_entry->text(),
                                     [source]() -> std::optional<QString> {
                                       // The preview is given the owner window and can outlive
                                       // this tab. QPointer turns null when the field is
                                       // destroyed, and the empty result tells the preview that
                                       // there is no current number to read.
                                       if (!source) return std::nullopt;
                                       return source->text();
                                     });
  preview->show();
}
