/*
 * Shows one student's record as a scrolling column of labelled entries and writes the edited texts
 * back to the store. One table of rows drives both directions: the constructor walks it to build
 * and fill the entries, and save_changes() walks it again to copy their texts into a copy of the
 * record read at opening. The field name links a row to its entry. A save first checks that the
 * student still exists, then updates, reports, signals and closes; an error reported on the way
 * leaves the window open with the typed texts in place.
 */
#include "ui/students/edit_student_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "store/students.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

namespace {

using store::StudentRecord;
using Text = std::string StudentRecord::*;
using OptionalText = std::optional<std::string> StudentRecord::*;

// The fourteen rows, top to bottom; the photo is not shown.
struct FieldRow {
  const char* label;
  // Becomes the entry's object name and the key that entry() searches by, so it must differ from
  // row to row. Of the two member pointers after it exactly one is set per row, and that one
  // decides how the value is read and written.
  const char* field;
  Text text = nullptr;
  OptionalText optional_text = nullptr;
};

// A further text member of the record needs only a row here to be shown and saved. The reg_no row
// has to stay, because the constructor disables its entry without checking that it was found.
const FieldRow kRows[] = {
    {"Registration No (Locked):", "reg_no", &StudentRecord::reg_no},
    {"Admission No:", "admission_no", &StudentRecord::admission_no},
    {"Symbol/Roll No:", "symbol_no", &StudentRecord::symbol_no},
    {"Academic Year:", "academic_year", &StudentRecord::academic_year},
    {"Student Name:", "student_name", &StudentRecord::student_name},
    {"Gender:", "gender", &StudentRecord::gender},
    {"Course:", "course", &StudentRecord::course},
    {"Student Number:", "student_number", &StudentRecord::student_number},
    {"Address:", "address", &StudentRecord::address},
    {"Year:", "see_year", nullptr, &StudentRecord::see_year},
    {"Grade:", "see_grade", nullptr, &StudentRecord::see_grade},
    {"Father's Name:", "father_name", nullptr, &StudentRecord::father_name},
    {"Mother's Name:", "mother_name", nullptr, &StudentRecord::mother_name},
    {"Emergency Contact:", "emergency_contact", nullptr, &StudentRecord::emergency_contact},
};

QString stored_text(const StudentRecord& record, const FieldRow& row) {
  // The row's pointer is applied to the record, so one function serves every row.
  if (row.text) return QString::fromStdString(record.*row.text);
  const auto& value = record.*row.optional_text;
  // An absent optional shows as an empty entry.
  return value ? QString::fromStdString(*value) : QString();
}

}  // namespace

EditStudentDialog::EditStudentDialog(QWidget* owner, const StudentRecord& record)
    : QWidget(owner, Qt::Window), original(record) {
  setObjectName(QStringLiteral("edit_student_dialog"));
  // Closing also deletes the window, so nothing may rely on it after close().
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(
      QStringLiteral("Edit Student - %1").arg(quoted(QString::fromStdString(record.student_name))));
  resize(900, 700);

  QWidget* body = setup_scrollable_frame(this);
  // A widget can hold only one layout, so one already on the body is reused and a new one is made
  // only if there is none.
  auto* body_column = qobject_cast<QVBoxLayout*>(body->layout());
  if (!body_column) body_column = new QVBoxLayout(body);
  body_column->setContentsMargins(0, 0, 0, 0);

  auto* container = new QWidget;
  paint_background(container, QStringLiteral("edit_container"), QLatin1String(palette::white));
  body_column->addWidget(container);
  // Takes the spare height, keeping the form at the top of a tall window.
  body_column->addStretch(1);

  auto* column = new QVBoxLayout(container);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);

  auto* heading = make_label(QStringLiteral("EDIT STUDENT DETAILS"), font_of(TypeRole::subtitle),
                             QLatin1String(palette::dark_text), QLatin1String(palette::white));
  heading->setObjectName(QStringLiteral("edit_heading"));
  column->addWidget(heading);
  column->addSpacing(20);

  // Twenty characters, or wider where a label needs it: a cut-off label would hide what the entry holds.
  const QFontMetrics label_metrics(font_of(TypeRole::label));
  int label_width = label_metrics.averageCharWidth() * 20;
  for (const FieldRow& row : kRows)
    label_width = std::max(label_width, label_metrics.horizontalAdvance(QString::fromUtf8(row.label)));

  bool first = true;
  for (const FieldRow& row : kRows) {
    // The gap goes before every row except the first, so fourteen rows get thirteen gaps.
    if (!first) column->addSpacing(5);
    first = false;
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    QLabel* label = field_label(QString::fromUtf8(row.label));
    // All labels share one width, which lines the entries up in a column.
    label->setFixedWidth(label_width + 2);
    line->addWidget(label);
    line->addSpacing(10);
    auto* input = new QLineEdit(stored_text(record, row));
    input->setObjectName(QString::fromUtf8(row.field));
    input->setFont(font_of(TypeRole::entry));
    // Forty characters at least, and the rest of the window's width: a long name or address shows
    // whole where the window has room.
    input->setMinimumWidth(entry_width(input, 40));
    // A value longer than the entry shows its beginning, as one typed in would before the caret moves.
    input->setCursorPosition(0);
    line->addWidget(input, 1);
    column->addLayout(line);
    // Only a lookup list: the widgets belong to the window through the layout and go with it.
    entries.emplace_back(row.field, input);
  }
  // The number is the key the record is looked up by, so it can be read here but not edited.
  entry("reg_no")->setEnabled(false);

  QPushButton* update_btn = padded_button(QStringLiteral("💾 UPDATE STUDENT"), font_of(TypeRole::heading),
                                          QLatin1String(palette::primary), 10);
  update_btn->setObjectName(QStringLiteral("update_btn"));
  column->addSpacing(30);
  column->addWidget(update_btn);
  column->addSpacing(30);

  connect(update_btn, &QPushButton::clicked, this, guarded(this, [this] { save_changes(); }));
}

// Returns null for an unknown name. Callers pass names from kRows and use the result unchecked.
QLineEdit* EditStudentDialog::entry(const std::string& field) const {
  for (const auto& [name, input] : entries)
    if (name == field) return input;
  return nullptr;
}

void EditStudentDialog::save_changes() {
  // The number and photo are the ones read at opening; every other field is the entry's text as typed.
  StudentRecord changed = original;
  for (const FieldRow& row : kRows) {
    // Compares member pointers, not names; a row with an optional member has a null text pointer
    // and so is never skipped.
    if (row.text == &StudentRecord::reg_no) continue;
    // Nothing is trimmed here, unlike in the registration form. An emptied optional field is
    // stored as an empty string, not as absent.
    const std::string typed = entry(row.field)->text().toStdString();
    if (row.text)
      changed.*row.text = typed;
    else
      changed.*row.optional_text = typed;
  }

  // The store reports success for a number it no longer holds; saying "updated" then would hide
  // that the corrections went nowhere.
  if (!store::get_student(changed.reg_no)) {
    dialogs().error(
        this, QStringLiteral("Error"),
        QStringLiteral("Student %1 no longer exists.").arg(QString::fromStdString(changed.reg_no)));
    return;
  }

  // A refusal by the store shows its own message and returns, so the user can correct the entries
  // and save again.
  const store::Outcome outcome = store::update_student(changed);
  if (!outcome.ok) {
    dialogs().error(this, QStringLiteral("Error"), QString::fromStdString(outcome.message));
    return;
  }
  dialogs().info(this, QStringLiteral("Success"), QStringLiteral("Student updated successfully!"));
  // Emitted before close(), while the window is still certain to exist.
  emit student_updated();
  close();
}
