#include "ui/students/students_screen.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "store/students.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/students/edit_student_dialog.h"
#include "ui/students/registration_form.h"

namespace {

constexpr int kNameColumn = 2;

}  // namespace

StudentsScreen::StudentsScreen(const ScreenContext& context)
    : Screen(context, ScreenId::students, QStringLiteral("students_screen")) {
  const ScreenHeader header = build_screen_header(
      column, {QStringLiteral("Student Management"), helvetica(24, true), QLatin1String(palette::dark_text)},
      QStringLiteral("students_header"));
  header.title->setObjectName(QStringLiteral("students_title"));

  notebook = build_notebook(column, QStringLiteral("notebook"));
  // "&&" shows one "&": a single one would mark the next letter as a keyboard shortcut.
  search_tab = add_tab(notebook, QStringLiteral("Search && List"), QStringLiteral("search_tab"));
  // The form reads the course list from the store, so it is built when the tab is first opened.
  registration_tab =
      add_tab(notebook, QStringLiteral("Quick Registration"), QStringLiteral("registration_tab"),
              [this](QWidget* page) { build_student_registration(page); });
  notebook->setCurrentIndex(0);

  auto* tab_column = new QVBoxLayout(search_tab);
  tab_column->setContentsMargins(0, 0, 0, 0);
  tab_column->setSpacing(0);

  auto* bar = new QWidget;
  paint_background(bar, QStringLiteral("search_bar"), QLatin1String(palette::screen_background));
  search_bar = new QHBoxLayout(bar);
  search_bar->setContentsMargins(0, 10, 0, 10);
  search_bar->setSpacing(0);
  auto* search_label = new QLabel(QStringLiteral("Search (Name/Reg):"));
  search_label->setFont(helvetica(12));
  search_label->setStyleSheet(
      QStringLiteral("background: %1;").arg(QLatin1String(palette::screen_background)));
  search_bar->addSpacing(20);
  search_bar->addWidget(search_label);
  search_bar->addSpacing(10);
  search_var = new QLineEdit;
  search_var->setObjectName(QStringLiteral("search_var"));
  search_var->setFont(helvetica(12));
  search_var->setFixedWidth(entry_width(search_var, 30));
  search_bar->addWidget(search_var);

  search_btn = make_themed_button(QStringLiteral("🔍 Search"));
  search_btn->setObjectName(QStringLiteral("search_btn"));
  edit_btn = make_themed_button(QStringLiteral("✎ EDIT"));
  edit_btn->setObjectName(QStringLiteral("edit_btn"));
  delete_btn = make_themed_button(QStringLiteral("🗑 DELETE"));
  delete_btn->setObjectName(QStringLiteral("delete_btn"));
  // Each button keeps its margin on both sides, so neighbouring margins add up.
  search_bar->addSpacing(10);
  search_bar->addWidget(search_btn);
  search_bar->addSpacing(10 + 5);
  search_bar->addWidget(edit_btn);
  search_bar->addSpacing(5 + 5);
  search_bar->addWidget(delete_btn);
  search_bar->addSpacing(5);
  search_bar->addStretch(1);
  // The way into Fee Billing exists only for the role that may open it.
  if (navigator().may_open(ScreenId::fee_billing)) {
    fee_btn = make_button(QStringLiteral("➕ ADD FEE TO SELECTED"), helvetica(9, true),
                          QLatin1String(palette::white), QLatin1String(palette::success));
    fee_btn->setObjectName(QStringLiteral("fee_btn"));
    search_bar->addWidget(fee_btn);
    search_bar->addSpacing(20);
    connect(fee_btn, &QPushButton::clicked, this, guarded(this, [this] { jump_to_fee_billing(); }));
  }
  tab_column->addWidget(bar);

  const Qt::Alignment centred = Qt::AlignCenter;
  student_tree = new ListView(nullptr,
                              {{QStringLiteral("Reg No"), 150, centred, true},
                               {QStringLiteral("Admission"), 150, centred, true},
                               {QStringLiteral("Name"), 150, centred, true},
                               {QStringLiteral("Gender"), 150, centred, true},
                               {QStringLiteral("Course"), 150, centred, true},
                               {QStringLiteral("Contact"), 150, centred, true}},
                              ListSelection::extended);
  student_tree->setObjectName(QStringLiteral("student_tree"));
  student_tree->header()->setDefaultAlignment(Qt::AlignCenter);
  student_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  student_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list_holder = new QVBoxLayout;
  list_holder->setContentsMargins(20, 10, 20, 10);
  list_holder->addWidget(student_tree);
  tab_column->addLayout(list_holder, 1);

  connect(search_var, &QLineEdit::returnPressed, this, guarded(this, [this] { do_student_search(); }));
  connect(search_btn, &QPushButton::clicked, this, guarded(this, [this] { do_student_search(); }));
  connect(edit_btn, &QPushButton::clicked, this, guarded(this, [this] { open_edit_student_dialog(); }));
  connect(delete_btn, &QPushButton::clicked, this, guarded(this, [this] { handle_delete_student(); }));

  do_student_search();
}

void StudentsScreen::do_student_search() {
  student_tree->clear_rows();
  const auto found = store::search_students(trimmed_utf8(search_var->text()));
  std::vector<ListRow> rows;
  rows.reserve(found.size());
  for (const auto& student : found)
    rows.push_back({{q(student.reg_no), q(student.admission_no), q(student.student_name), q(student.gender),
                     q(student.course), q(student.student_number)},
                    {}});
  student_tree->set_rows(std::move(rows));
}

void StudentsScreen::open_edit_student_dialog() {
  const int row = student_tree->topmost_selected_row();
  if (row < 0) {
    dialogs().warning(this, QStringLiteral("Warning"), QStringLiteral("Select a student to edit."));
    return;
  }
  const auto record = store::get_student(student_tree->cell(row, 0).toStdString());
  if (!record) return;
  Navigator* nav = &navigator();
  auto* dialog = new EditStudentDialog(nav->host(), *record);
  // The window may outlive this screen: a save refreshes the Students screen shown at that moment.
  connect(dialog, &EditStudentDialog::student_updated, nav->host(),
          guarded(nav->host(), [nav] { nav->refresh(ScreenId::students); }));
  dialog->show();
}

void StudentsScreen::handle_delete_student() {
  const int row = student_tree->topmost_selected_row();
  if (row < 0) {
    dialogs().warning(this, QStringLiteral("Warning"), QStringLiteral("Select a student to delete."));
    return;
  }
  const QString reg_no = student_tree->cell(row, 0);
  const QString name = student_tree->cell(row, kNameColumn);
  const QString question =
      QStringLiteral("Permanently delete student '%1' (%2)?\n%3")
          .arg(name, reg_no, QStringLiteral("This will remove all attendance and fee records!"));
  if (!dialogs().ask_yes_no_default_no(this, QStringLiteral("Confirm Deletion"), question)) return;
  if (show_outcome(this, store::delete_student(reg_no.toStdString()), QStringLiteral("Deleted")))
    do_student_search();
}

void StudentsScreen::jump_to_fee_billing() {
  const int row = student_tree->topmost_selected_row();
  if (row < 0) {
    dialogs().error(this, QStringLiteral("Error"),
                    QStringLiteral("Please select a student from the list first."));
    return;
  }
  const QString reg_no = student_tree->cell(row, 0);
  // This screen is replaced from here on.
  navigator().open(ScreenId::fee_billing, reg_no);
}

void StudentsScreen::build_student_registration(QWidget* parent) {
  registration = new RegistrationForm(parent);
  connect(registration, &RegistrationForm::student_registered, this,
          guarded(this, [this] { do_student_search(); }));
}
