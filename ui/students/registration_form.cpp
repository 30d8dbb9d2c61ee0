/*
 * Builds the registration tab, with typed details on the left and photo, fee and save button on
 * the right, and turns its contents into a stored student plus an optional admission fee. Each
 * input on the left is filed in stu_vars under its field name, and submission reads them back
 * through that map; the photo path and the fee entry have members of their own. Submission checks
 * the registration number, stores the student, records the fee only if that succeeded, then clears
 * the typed entries and signals.
 */
#include "ui/students/registration_form.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "common/amounts.h"
#include "common/dates.h"
#include "store/fees.h"
#include "store/students.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

namespace {

// A field of the two-column grids: where it sits and what it feeds.
struct GridField {
  // Row and column count from 0 and give the field's cell in its panel's grid.
  int row;
  int column;
  const char* label;
  // Serves as the input's object name and its key in stu_vars. It must match the name used on
  // submission, since a lookup of an unknown key throws.
  const char* key;
  FieldKind kind = FieldKind::entry;
  // The choices of a combo box; left empty for a plain entry.
  QStringList values = {};
};

// The grids' inputs ask for their usual width but give it up down to a few characters, so that at
// the smallest window every input keeps its right edge inside its panel.
void may_narrow(QWidget* input) {
  if (auto* entry = qobject_cast<QLineEdit*>(input)) entry->setMinimumWidth(entry_width(entry, 8));
  if (auto* combo = qobject_cast<QComboBox*>(input)) {
    // A combo box takes its least width from its contents, here eight characters; the explicit
    // minimum is reset so that no larger one overrides this.
    combo->setMinimumContentsLength(8);
    combo->setMinimumWidth(0);
  }
}

}  // namespace

RegistrationForm::RegistrationForm(QWidget* tab) : QWidget(tab) {
  setObjectName(QStringLiteral("registration_form"));
  // The tab may already have a layout, and a widget takes only one, so the form joins an existing
  // one and adds its own only where there is none.
  auto* tab_layout = qobject_cast<QVBoxLayout*>(tab->layout());
  if (!tab_layout) {
    tab_layout = new QVBoxLayout(tab);
    tab_layout->setContentsMargins(0, 0, 0, 0);
  }
  tab_layout->addWidget(this);

  QWidget* inner = setup_scrollable_frame(this);
  auto* inner_column = qobject_cast<QVBoxLayout*>(inner->layout());
  if (!inner_column) inner_column = new QVBoxLayout(inner);
  inner_column->setContentsMargins(0, 0, 0, 0);

  auto* form_row = new QWidget;
  paint_background(form_row, QStringLiteral("registration_row"), QLatin1String(palette::screen_background));
  inner_column->addWidget(form_row);
  // Spare height goes below the row, so the panels stay at the top.
  inner_column->addStretch(1);
  auto* columns = new QHBoxLayout(form_row);
  columns->setContentsMargins(20, 20, 20, 20);
  columns->setSpacing(10);

  // Left column: the three panels of typed details.
  auto* left = new QWidget;
  paint_background(left, QStringLiteral("registration_left"), QLatin1String(palette::screen_background));
  auto* left_column = new QVBoxLayout(left);
  left_column->setContentsMargins(0, 0, 0, 0);
  left_column->setSpacing(15);
  // The stretch gives this column all the width that the fixed right column leaves.
  columns->addWidget(left, 1);

  // Read once while the form is built; the Course box is filled from this list.
  QStringList courses;
  for (const std::string& course : store::get_all_courses()) courses << QString::fromStdString(course);

  // Builds one titled panel, fills its grid and files every input in stu_vars. Panels stack in the
  // left column in the order of the calls.
  auto grid_panel = [&](const QString& title, const char* colour, const std::vector<GridField>& fields) {
    auto [panel, content] = build_panel(left, title, QLatin1String(colour));
    auto* grid = new QGridLayout(content);
    // Every cell keeps 10 px to each side and 5 px above and below.
    grid->setContentsMargins(10, 5, 10, 5);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(10);
    // Equal stretch keeps both halves of the grid the same width, whatever their inputs ask for.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (const GridField& field : fields) {
      // The frame is what gets placed in the grid; the input inside it is what gets named and read
      // later.
      auto [frame, input] = render_field(content, QString::fromUtf8(field.label), field.kind, field.values);
      input->setObjectName(QString::fromUtf8(field.key));
      may_narrow(input);
      grid->addWidget(frame, field.row, field.column);
      stu_vars[field.key] = input;
    }
    left_column->addWidget(panel);
  };

  // Each entry gives row, column, label and key, then kind and choices for a combo box. The
  // academic years offered are fixed here, so another year means another string in this list.
  grid_panel(QStringLiteral("👤 PERSONAL DETAIL"), palette::slate,
             {{0, 0, "Reg No:", "reg_no"},
              {0, 1, "Admission No:", "admission_no"},
              {1, 0, "Symbol No:", "symbol_no"},
              {1, 1, "A/Year:", "academic_year", FieldKind::combo, {"2081", "2082"}},
              {2, 0, "Student Name:", "student_name"},
              {2, 1, "Gender:", "gender", FieldKind::combo, {"Male", "Female"}},
              {3, 0, "Course:", "course", FieldKind::combo, courses}});
  grid_panel(QStringLiteral("📞 CONTACT DETAIL"), palette::green_teal,
             {{0, 0, "Student Number:", "student_number"},
              {0, 1, "Address:", "address"},
              {1, 0, "Father's Name:", "father_name"},
              {1, 1, "Mother's Name:", "mother_name"},
              {2, 0, "Emergency Contact:", "emergency_contact"}});

  {
    auto [panel, content] =
        build_panel(left, QStringLiteral("🎓 ACADEMIC BACKGROUND"), QLatin1String(palette::warning));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 5, 0, 5);
    stack->setSpacing(10);
    // These two fields are stacked over the full width instead of sharing a grid, but are filed in
    // stu_vars like the others, so submission treats them alike.
    for (const auto& [label, key] :
         {std::pair{"Passed Year:", "see_year"}, std::pair{"Grade/GPA:", "see_grade"}}) {
      auto [frame, input] = render_field(content, QString::fromUtf8(label));
      input->setObjectName(QString::fromUtf8(key));
      stack->addWidget(frame);
      stu_vars[key] = input;
    }
    left_column->addWidget(panel);
  }
  left_column->addStretch(1);

  // Right column: as tall as the row the left column sets, never taller because of its own contents.
  auto* right = new QWidget;
  paint_background(right, QStringLiteral("registration_right"), QLatin1String(palette::screen_background));
  right->setFixedWidth(350);
  // Ignored makes the row's layout disregard the height this column asks for, while Fixed holds
  // its width at 350.
  right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  auto* right_column = new QVBoxLayout(right);
  right_column->setSizeConstraint(QLayout::SetNoConstraint);
  right_column->setContentsMargins(0, 0, 0, 0);
  right_column->setSpacing(0);
  columns->addWidget(right);

  {
    auto [panel, content] =
        build_panel(right, QStringLiteral("📷 STUDENT PHOTO"), QLatin1String(palette::warning));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    photo_box = new QLabel(QStringLiteral("PHOTO"));
    photo_box->setObjectName(QStringLiteral("photo_box"));
    photo_box->setFont(font_of(TypeRole::heading));
    photo_box->setAlignment(Qt::AlignCenter);
    set_colours(photo_box, QLatin1String(palette::placeholder_grey),
                QLatin1String(palette::heading_background));
    // Measured in the label's own font, so the font must be set first: with a line spacing of 20
    // px the box is 160 px tall. The fixed size keeps it from changing when the text becomes
    // "SELECTED".
    photo_box->setFixedSize(text_width(photo_box, 15), 8 * photo_box->fontMetrics().lineSpacing());
    stack->addSpacing(10);
    stack->addWidget(photo_box, 0, Qt::AlignHCenter);
    stack->addSpacing(10);
    QPushButton* upload_btn =
        padded_button(QStringLiteral("UPLOAD"), font_of(TypeRole::label), QLatin1String(palette::slate), 6);
    upload_btn->setObjectName(QStringLiteral("upload_btn"));
    connect(upload_btn, &QPushButton::clicked, this, guarded(this, [this] { browse_photo(); }));
    stack->addSpacing(5);
    stack->addWidget(upload_btn);
    stack->addSpacing(5);
    right_column->addWidget(panel);
    right_column->addSpacing(15);
  }
  {
    auto [panel, content] =
        build_panel(right, QStringLiteral("💰 ADMISSION FEE"), QLatin1String(palette::purple));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 5, 0, 5);
    auto [frame, input] = render_field(content, QStringLiteral("Fee Amount (Rs):"));
    // Kept out of stu_vars because the fee is not part of the student record. The result of the
    // cast is used at once, so this field has to remain a line edit.
    initial_fee_var = qobject_cast<QLineEdit*>(input);
    initial_fee_var->setObjectName(QStringLiteral("initial_fee_var"));
    stack->addWidget(frame);
    right_column->addWidget(panel);
    right_column->addSpacing(15);
  }
  // Pushes the save button to the bottom of the column.
  right_column->addStretch(1);
  QPushButton* save_btn = padded_button(QStringLiteral("SAVE STUDENT RECORD"), font_of(TypeRole::heading),
                                        QLatin1String(palette::success), 10);
  save_btn->setObjectName(QStringLiteral("save_btn"));
  right_column->addSpacing(20);
  right_column->addWidget(save_btn);
  right_column->addSpacing(20);

  connect(save_btn, &QPushButton::clicked, this, guarded(this, [this] { submit_student_registration(); }));
}

// Reads either kind of input as text: what was typed in an entry, or the current choice of a combo
// box. Throws std::out_of_range for a key that was not filed while building the form.
QString RegistrationForm::input_text(const std::string& column) const {
  QWidget* input = stu_vars.at(column);
  if (auto* entry = qobject_cast<QLineEdit*>(input)) return entry->text();
  if (auto* combo = qobject_cast<QComboBox*>(input)) return combo->currentText();
  return {};
}

void RegistrationForm::browse_photo() {
  const QString chosen = dialogs().open_file(this, QStringLiteral("Select Photo"),
                                             QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif)"));
  // A cancelled dialog gives an empty path, which leaves an earlier choice and its "SELECTED" mark
  // as they were.
  if (chosen.isEmpty()) return;
  // Only the path is kept here; it goes into the record on submission.
  stu_photo_path = chosen;
  photo_box->setText(QStringLiteral("SELECTED"));
  set_colours(photo_box, QLatin1String(palette::white), QLatin1String(palette::success));
}

void RegistrationForm::submit_student_registration() {
  // Outer spaces are dropped from every field, so " 15 " is stored as "15" and a registration
  // number made only of spaces counts as empty.
  auto typed = [this](const char* column) { return trimmed_utf8(input_text(column)); };
  store::StudentRecord student;
  student.reg_no = typed("reg_no");
  // The only field this form insists on; the check comes before any store call, so nothing is
  // written without a number.
  if (student.reg_no.empty()) {
    dialogs().error(this, QStringLiteral("Error"), QStringLiteral("Reg No empty."));
    return;
  }
  student.admission_no = typed("admission_no");
  student.symbol_no = typed("symbol_no");
  student.academic_year = typed("academic_year");
  student.student_name = typed("student_name");
  student.gender = typed("gender");
  student.course = typed("course");
  student.student_number = typed("student_number");
  // Empty when no photo was chosen.
  student.photo = stu_photo_path.toStdString();
  student.address = typed("address");
  student.see_year = typed("see_year");
  student.see_grade = typed("see_grade");
  student.father_name = typed("father_name");
  student.mother_name = typed("mother_name");
  student.emergency_contact = typed("emergency_contact");

  try {
    // The student is stored before the fee, because the fee refers to the student by registration
    // number.
    const store::Outcome outcome = store::register_student(student);
    // Only an amount in digits (with at most one point) is taken; any other text records no fee.
    const auto fee =
        common::parse_amount(initial_fee_var->text().toStdString(), common::AmountRule::unsigned_decimal);
    // Both conditions matter: a refused student gets no fee, and a blank or "abc" registers the
    // student without one. An amount of "500" is recorded as paid today.
    if (outcome.ok && fee)
      store::add_fee(student.reg_no, *fee, "Admission Fee", common::date_text(common::today_local()), "Paid");
    // On a false result the method ends here, with the inputs untouched for another try.
    if (!show_outcome(this, outcome, QStringLiteral("Success"))) return;
    // Only line edits are cleared. Combo boxes keep their choice, so the next student starts with
    // the same year, gender and course.
    for (const auto& [column, input] : stu_vars)
      if (auto* entry = qobject_cast<QLineEdit*>(input)) entry->clear();
    initial_fee_var->clear();
    emit student_registered();
  } catch (const std::exception& e) {
    // An exception from the store or from reading the amount ends up here as a message, and
    // whatever steps were left in the block are skipped.
    dialogs().error(this, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
  }
}
