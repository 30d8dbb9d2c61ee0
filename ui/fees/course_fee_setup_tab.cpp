/*
 * Builds a tab with two panes, one for adding and deleting course names and one for setting a
 * course's monthly fee. Each edit goes to the store first, and the widgets are then filled again
 * from what the store returns, so the screen keeps no list of its own to maintain. A change to the
 * names runs refresh_course_data, which reloads the list box and the drop-down and ends with
 * load_course_fees; a saved fee needs only load_course_fees. The constructor creates all the
 * widgets before its first refresh, because that refresh touches both panes.
 */
#include "ui/fees/course_fee_setup_tab.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "common/amounts.h"
#include "common/text_forms.h"
#include "store/fees.h"
#include "ui/fees/column_fit.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"

namespace {

// Looks of the group and its title: the Invoices rules, by name.
QGroupBox* titled_group(const QString& title, const QString& name) {
  auto* group = new QGroupBox(title);
  group->setObjectName(name);
  return group;
}

}  // namespace

CourseFeeSetupTab::CourseFeeSetupTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("course_fee_setup"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 20);
  auto* area = new QWidget;
  paint_background(area, QStringLiteral("course_setup_area"), QLatin1String(palette::white));
  outer->addWidget(area);
  auto* groups = new QHBoxLayout(area);
  groups->setContentsMargins(10, 10, 10, 10);
  groups->setSpacing(20);

  QGroupBox* courses = titled_group(QStringLiteral(" Course Management "), QStringLiteral("course_group"));
  auto* left = new QVBoxLayout(courses);
  left->setContentsMargins(15, 15, 15, 15);
  left->setSpacing(0);
  auto* add_row = new QHBoxLayout;
  add_row->setSpacing(5);
  new_course_ent = new QLineEdit;
  new_course_ent->setObjectName(QStringLiteral("new_course_ent"));
  add_row->addWidget(new_course_ent, 1);
  QPushButton* add_btn = make_themed_button(QStringLiteral("➕ ADD"));
  add_btn->setObjectName(QStringLiteral("add_btn"));
  // Polishing can change the button's font through the style, so it is done before text_width is
  // asked for a width.
  add_btn->ensurePolished();
  add_btn->setMinimumWidth(text_width(add_btn, 8) + 16);
  add_row->addWidget(add_btn);
  left->addLayout(add_row);
  left->addSpacing(10);
  course_listbox = new QListWidget;
  course_listbox->setObjectName(QStringLiteral("course_listbox"));
  course_listbox->setFont(font_of(TypeRole::body));
  course_listbox->setSelectionMode(QAbstractItemView::SingleSelection);
  // Room for ten lines of text plus the frame at top and bottom: a font height of 17 and a frame
  // of 1 give 17 * 10 + 2 = 172 pixels. The font has to be set before this, as the metrics come
  // from it.
  course_listbox->setMinimumHeight(course_listbox->fontMetrics().height() * 10 +
                                   2 * course_listbox->frameWidth());
  left->addWidget(course_listbox, 1);
  left->addSpacing(10);
  QPushButton* delete_btn = make_themed_button(QStringLiteral("🗑️ DELETE SELECTED"));
  delete_btn->setObjectName(QStringLiteral("delete_btn"));
  left->addWidget(delete_btn);
  groups->addWidget(courses, 1);

  QGroupBox* fees = titled_group(QStringLiteral(" Monthly Fee Setup "), QStringLiteral("fee_group"));
  auto* right = new QVBoxLayout(fees);
  right->setContentsMargins(15, 15, 15, 15);
  right->setSpacing(0);
  right->addWidget(field_label(QStringLiteral("Select Course:")));
  right->addSpacing(5);
  // Editable only to hold a name that is no longer among the choices; the user picks from the list.
  setup_course_cb = new QComboBox;
  setup_course_cb->setObjectName(QStringLiteral("setup_course_cb"));
  setup_course_cb->setEditable(true);
  // Read-only stops typing but not setEditText, which refresh_course_data uses to put the shown
  // name back.
  setup_course_cb->lineEdit()->setReadOnly(true);
  setup_course_cb->setInsertPolicy(QComboBox::NoInsert);
  // The line edit receives the clicks on the text itself, so they have to be caught here for
  // eventFilter to open the list.
  setup_course_cb->lineEdit()->installEventFilter(this);
  right->addWidget(setup_course_cb);
  right->addSpacing(15);
  right->addWidget(field_label(QStringLiteral("Monthly Fee:")));
  right->addSpacing(5);
  setup_fee_ent = new QLineEdit;
  setup_fee_ent->setObjectName(QStringLiteral("setup_fee_ent"));
  right->addWidget(setup_fee_ent);
  right->addSpacing(15);
  QPushButton* save_fee_btn = padded_button(QStringLiteral("💾 SAVE FEE"), font_of(TypeRole::label),
                                            QLatin1String(palette::success), 5);
  save_fee_btn->setObjectName(QStringLiteral("save_fee_btn"));
  right->addWidget(save_fee_btn);
  right->addSpacing(20);
  setup_tree = new ListView(nullptr, {{QStringLiteral("Course"), 100}, {QStringLiteral("Fee"), 80}});
  setup_tree->setObjectName(QStringLiteral("setup_tree"));
  setup_tree->set_visible_rows(5);
  // The own widths repeat those given to the ListView above, so change both together. With false,
  // spare width in the view is not shared out among the columns.
  setup_columns = new ColumnFit(setup_tree, {100, 80}, false);
  right->addWidget(setup_tree, 1);
  groups->addWidget(fees, 1);

  connect(add_btn, &QPushButton::clicked, this, guarded(this, [this] { add_new_course(); }));
  // Enter in the name field takes the same path as the add button.
  connect(new_course_ent, &QLineEdit::returnPressed, this, guarded(this, [this] { add_new_course(); }));
  connect(delete_btn, &QPushButton::clicked, this, guarded(this, [this] { delete_selected_course(); }));
  connect(save_fee_btn, &QPushButton::clicked, this, guarded(this, [this] { save_course_fee(); }));
  // Comes last because it fills the drop-down, the list box and the fee list, and uses
  // setup_columns.
  refresh_course_data();
}

bool CourseFeeSetupTab::eventFilter(QObject* watched, QEvent* event) {
  // A click on the drop-down's text opens its list, as on a read-only drop-down.
  if (watched == setup_course_cb->lineEdit() && event->type() == QEvent::MouseButtonPress) {
    setup_course_cb->showPopup();
    // Returning true ends the press here, so the line edit does not handle it as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CourseFeeSetupTab::refresh_course_data() {
  const std::vector<std::string> names = store::get_all_courses();
  QStringList choices;
  for (const std::string& name : names) choices << q(name);

  // Read before clear(), which empties the drop-down's text along with its items.
  const QString shown = setup_course_cb->currentText();
  setup_course_cb->clear();
  setup_course_cb->addItems(choices);
  // A name that is gone gives index -1, which also undoes any choice made while the items were
  // added, but leaves the text empty; setEditText then restores it. With "B" shown and the choices
  // now "A" and "C", the index becomes -1 and the text is "B" again. On the first load the text is
  // empty and stays so, so no course is preselected.
  setup_course_cb->setCurrentIndex(static_cast<int>(choices.indexOf(shown)));
  setup_course_cb->setEditText(shown);

  course_listbox->clear();
  course_listbox->addItems(choices);
  course_listbox->clearSelection();
  // Clearing the selection leaves the current row alone, so that is reset separately.
  course_listbox->setCurrentRow(-1);
  load_course_fees();
}

void CourseFeeSetupTab::load_course_fees() {
  setup_tree->clear_rows();
  std::vector<ListRow> rows;
  for (const store::CourseFeeRow& row : store::get_all_course_fees())
    rows.push_back({{q(row.course_name), q(common::plain_decimal(row.monthly_fee))}, {}});
  setup_tree->set_rows(std::move(rows));
  // Drops what earlier rows needed, so a long value that has gone no longer holds its column wide.
  // Measuring reads the view's model and therefore has to follow set_rows.
  setup_columns->forget_values();
  setup_columns->measure(0, setup_tree->row_count());
}

void CourseFeeSetupTab::add_new_course() {
  const std::string name = trimmed_utf8(new_course_ent->text());
  // A blank name is ignored without a message.
  if (name.empty()) return;
  const store::Outcome outcome = store::add_course(name);
  if (!outcome.ok) {
    dialogs().error(this, QStringLiteral("Error"), q(outcome.message));
    // The typed name stays in the field after a refusal, so it can be corrected; it is cleared
    // only once the course is added.
    return;
  }
  new_course_ent->clear();
  refresh_course_data();
}

void CourseFeeSetupTab::delete_selected_course() {
  const QList<QListWidgetItem*> selected = course_listbox->selectedItems();
  if (selected.isEmpty()) return;
  // Copied as a value, since refresh_course_data later deletes the list's items.
  const QString name = selected.front()->text();
  if (!dialogs().ask_yes_no(
          this, QStringLiteral("Confirm"),
          QStringLiteral("Delete course '%1'? This won't delete students but may affect fee loading.")
              .arg(quoted(name))))
    return;
  store::delete_course(name.toStdString());
  // If the deleted course was the one shown in the drop-down, its name stays there as text with no
  // item chosen.
  refresh_course_data();
}

void CourseFeeSetupTab::save_course_fee() {
  // Takes the text rather than the index, so a name that is no longer among the choices is used
  // too.
  const QString course = setup_course_cb->currentText();
  const QString fee_text = setup_fee_ent->text();
  if (course.isEmpty() || fee_text.isEmpty()) {
    dialogs().warning(this, QStringLiteral("Warning"), QStringLiteral("Please select course and enter fee."));
    return;
  }
  const std::optional<double> fee = common::parse_amount(fee_text.toStdString());
  // Tests whether a number was read, not its value, so an amount of 0 goes on to be saved.
  if (!fee) {
    dialogs().error(this, QStringLiteral("Error"),
                    QStringLiteral("Monthly fee is not a number: %1").arg(fee_text));
    return;
  }
  // Unlike add_course, which returns an Outcome, a failure here arrives as an exception. The fee
  // list is then left as it was.
  try {
    store::upsert_course_fee(course.toStdString(), *fee);
  } catch (const std::exception& e) {
    dialogs().error(this, QStringLiteral("Error"), QString::fromUtf8(e.what()));
    return;
  }
  dialogs().info(this, QStringLiteral("Success"), QStringLiteral("Fee updated for %1").arg(course));
  load_course_fees();
}
