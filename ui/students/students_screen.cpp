#include "ui/students/students_screen.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "store/students.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/delay.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/type_scale.h"
#include "ui/students/edit_student_dialog.h"
#include "ui/students/registration_form.h"

namespace {

constexpr int kNameColumn = 2;
// Rows read before the first paint (more than the tallest window shows), then per later turn: each
// page twice the one before, up to the largest, so a long list takes a few turns (each one a
// relayout of the whole list so far and a paint) while no turn holds the window for long.
constexpr std::size_t kFirstRows = 60;
constexpr std::size_t kPageRows = 2000;
constexpr std::size_t kLargestPage = 16000;

std::vector<ListRow> list_rows(const std::vector<store::StudentSearchRow>& found) {
  std::vector<ListRow> rows;
  rows.reserve(found.size());
  for (const auto& student : found)
    rows.push_back({{q(student.reg_no), q(student.admission_no), q(student.student_name), q(student.gender),
                     q(student.course), q(student.student_number)},
                    {}});
  return rows;
}

// The search entry asks for thirty characters but gives up width down to nine, so that at the
// smallest window the buttons beside it keep their whole texts.
class SearchEntry : public QLineEdit {
 public:
  SearchEntry() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
  QSize sizeHint() const override { return {width_for(30), QLineEdit::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {width_for(9), QLineEdit::minimumSizeHint().height()}; }

 private:
  // As entry_width() measures, in the entry's font of the moment: `chars` average characters plus
  // the padding and frame of the plain entry's hint (17 "x" wide).
  int width_for(int chars) const {
    const int overhead =
        QLineEdit::sizeHint().width() - fontMetrics().horizontalAdvance(QLatin1Char('x')) * 17;
    return fontMetrics().averageCharWidth() * chars + std::max(0, overhead);
  }
};

}  // namespace

StudentsScreen::StudentsScreen(const ScreenContext& context)
    : Screen(context, ScreenId::students, QStringLiteral("students_screen")) {
  const ScreenHeader header =
      build_screen_header(column,
                          {QStringLiteral("Student Management"), font_of(TypeRole::screen_title),
                           QLatin1String(palette::dark_text)},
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
  auto* search_bar = new QHBoxLayout(bar);
  search_bar->setContentsMargins(0, 10, 0, 10);
  search_bar->setSpacing(0);
  auto* search_label = make_label(QStringLiteral("Search (Name/Reg):"), font_of(TypeRole::entry),
                                  QLatin1String(palette::black), QLatin1String(palette::screen_background));
  search_bar->addSpacing(20);
  search_bar->addWidget(search_label);
  search_bar->addSpacing(10);
  search_var = new SearchEntry;
  search_var->setObjectName(QStringLiteral("search_var"));
  search_var->setFont(font_of(TypeRole::entry));
  search_bar->addWidget(search_var);

  auto* search_btn = make_themed_button(QStringLiteral("🔍 Search"));
  search_btn->setObjectName(QStringLiteral("search_btn"));
  auto* edit_btn = make_themed_button(QStringLiteral("✎ EDIT"));
  edit_btn->setObjectName(QStringLiteral("edit_btn"));
  auto* delete_btn = make_themed_button(QStringLiteral("🗑 DELETE"));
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
    fee_btn = make_button(QStringLiteral("➕ ADD FEE TO SELECTED"), font_of(TypeRole::small_button),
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
  // Rows past the bottom are reached by the scroll bar or the wheel.
  student_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
  // The first screenful is read and shown now; the rest follows a page per turn of the event loop,
  // so a large institute's list neither delays the screen's first paint nor blocks the window.
  const std::uint64_t search = ++searches;
  pages.reset();
  const std::string query = trimmed_utf8(search_var->text());
  const store::StudentSearchPage page = store::search_students_page(query, 0, kFirstRows);
  student_tree->set_rows(list_rows(page.rows));
  if (page.done) return;
  pages = std::make_unique<store::ReadSession>();
  // The next page waits for the first paint: a zero-time call would run before the paint request.
  list_next_page(query, page.next, kPageRows, search, kAfterFirstPaintMs);
}

void StudentsScreen::list_next_page(std::string query, std::int64_t after, std::size_t rows,
                                    std::uint64_t search, int after_ms) {
  delay(after_ms, this, guarded(this, [this, query = std::move(query), after, rows, search] {
          if (search != searches) return;
          const store::StudentSearchPage page = store::search_students_page(query, after, rows, pages.get());
          student_tree->append_rows(list_rows(page.rows));
          if (page.done) {
            pages.reset();
            return;
          }
          list_next_page(query, page.next, std::min(2 * rows, kLargestPage), search, 0);
        }));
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
  const QString question = QStringLiteral("Permanently delete student '%1' (%2)?\n%3")
                               .arg(quoted(name), quoted(reg_no),
                                    QStringLiteral("This will remove all attendance and fee records!"));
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
