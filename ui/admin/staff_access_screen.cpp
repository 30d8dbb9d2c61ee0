/*
 * Builds two panels side by side, a form for new accounts and a list of the existing ones, and
 * carries out their actions against the store. The list is a snapshot of what
 * store::get_all_users() returned: after a successful registration or removal it is read again as
 * a whole rather than patched. A row's link to its account is the user name in the first column,
 * which removal passes back to the store.
 */
#include "ui/admin/staff_access_screen.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <string>

#include "store/users.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/type_scale.h"

namespace {

// Overwrites a copy of the password once it has served, so no freed buffer keeps it.
class Wiped {
 public:
  // Keeps a reference, not a copy, so the string must outlive this object. Declaring it right
  // after the string ensures that, as locals are destroyed in reverse order.
  explicit Wiped(std::string& text) : text_(text) {}
  ~Wiped() {
    // The characters are overwritten before clear(), which by itself sets the length to zero and
    // leaves them in the buffer.
    std::fill(text_.begin(), text_.end(), '\0');
    text_.clear();
  }
  // A copy would refer to the same string and wipe it when the copy ends, while the original may
  // still need it.
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;

 private:
  std::string& text_;
};

// `area` takes the panel's own content area's place, and with it all the height under the title: an
// empty area beside it would take half, leaving the list a few rows at the smallest window.
void add_second_area(QFrame* panel, QWidget* content, QWidget* area) {
  // A hidden widget takes no room in a layout, so the new area with its stretch of 1 gets the
  // space instead.
  content->hide();
  if (auto* column = qobject_cast<QVBoxLayout*>(panel->layout())) column->addWidget(area, 1);
}

QWidget* white_area(const QString& name) {
  auto* area = new QWidget;
  paint_background(area, name, QLatin1String(palette::white));
  return area;
}

// A name as the question shows it: on one line, elided in the middle to half the screen's width, so
// that the box stays on the screen whatever the name's length or line breaks.
QString shown_name(const QWidget* near, const QString& name) {
  // Falls back to the primary screen, and to 500 pixels when there is no screen at all. An
  // available width of 1920 gives 960.
  const QScreen* screen = near->screen() ? near->screen() : QGuiApplication::primaryScreen();
  const int width = screen ? screen->availableGeometry().width() / 2 : 500;
  // Measured in the font Qt sets for message boxes, since the width in another font would not
  // match. Eliding in the middle keeps both the start and the end of the name readable.
  return elided_text(name, QApplication::font("QMessageBox"), width, Qt::ElideMiddle);
}

}  // namespace

StaffAccessScreen::StaffAccessScreen(const ScreenContext& context)
    : Screen(context, ScreenId::staff_access, QStringLiteral("staff_access_screen")) {
  build_screen_header(
      column,
      {QStringLiteral("🛡️ STAFF ACCESS & LOGIN MANAGEMENT"), font_of(TypeRole::figure_small),
       QLatin1String(palette::white), QLatin1String(palette::slate_header), 80, QMargins(30, 20, 30, 20)},
      QStringLiteral("staff_header"));

  auto* body = new QWidget;
  paint_background(body, QStringLiteral("staff_body"), QLatin1String(palette::screen_background));
  auto* panels = new QHBoxLayout(body);
  panels->setContentsMargins(30, 30, 30, 30);
  panels->setSpacing(20);
  column->addWidget(body, 1);

  // Left: the form.
  auto [form_panel, form_content] =
      build_panel(body, QStringLiteral("➕ Create New Staff Login"), QLatin1String(palette::primary_active));
  form_panel->setObjectName(QStringLiteral("create_panel"));
  QWidget* form_area = white_area(QStringLiteral("form_area"));
  add_second_area(form_panel, form_content, form_area);
  auto* form = new QVBoxLayout(form_area);
  form->setContentsMargins(20, 20, 20, 20);
  form->setSpacing(0);

  username_entry = new QLineEdit;
  username_entry->setObjectName(QStringLiteral("username_entry"));
  password_entry = new QLineEdit;
  password_entry->setObjectName(QStringLiteral("password_entry"));
  password_entry->setEchoMode(QLineEdit::Password);
  password_entry->setProperty("secret", true);
  role_combo = new QComboBox;
  role_combo->setObjectName(QStringLiteral("role_combo"));
  role_combo->setEditable(false);
  // commit_user() passes the text of the chosen item on as the role, so the wording of an item is
  // also the value that goes to the store.
  role_combo->addItem(QStringLiteral("admin"));
  role_combo->setCurrentIndex(0);
  // Together with the policy below, this sizes the box for 20 characters, as the entries are,
  // instead of for its one short item.
  role_combo->setMinimumContentsLength(20);
  role_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  for (QLineEdit* entry : {username_entry, password_entry}) entry->setMinimumWidth(entry_width(entry, 20));

  form->addWidget(field_label(QStringLiteral("Username")));
  form->addSpacing(5);
  form->addWidget(username_entry);
  form->addSpacing(15);
  form->addWidget(field_label(QStringLiteral("Password")));
  form->addSpacing(5);
  form->addWidget(password_entry);
  form->addSpacing(15);
  form->addWidget(field_label(QStringLiteral("Role")));
  form->addSpacing(5);
  form->addWidget(role_combo);
  form->addSpacing(25);
  register_btn = padded_button(QStringLiteral("REGISTER STAFF"), font_of(TypeRole::button),
                               QLatin1String(palette::primary_active), 10);
  register_btn->setObjectName(QStringLiteral("register_btn"));
  form->addWidget(register_btn);
  form->addStretch(1);
  // With stretch 0 here and 1 for the list panel, the form keeps its natural width and the list
  // takes the rest when the window grows.
  panels->addWidget(form_panel, 0);

  // Right: the account list.
  auto [list_panel, list_content] =
      build_panel(body, QStringLiteral("📋 Current Access List"), QLatin1String(palette::slate_header));
  list_panel->setObjectName(QStringLiteral("access_panel"));
  QWidget* list_area = white_area(QStringLiteral("list_area"));
  add_second_area(list_panel, list_content, list_area);
  auto* list_column = new QVBoxLayout(list_area);
  list_column->setContentsMargins(20, 20, 20, 20);
  list_column->setSpacing(0);
  user_tree = new ListView(nullptr,
                           {{QStringLiteral("Username"), 200, Qt::AlignLeft | Qt::AlignVCenter, true},
                            {QStringLiteral("Role"), 200, Qt::AlignLeft | Qt::AlignVCenter, true}},
                           ListSelection::extended);
  user_tree->setObjectName(QStringLiteral("user_tree"));
  user_tree->set_visible_rows(15);
  list_column->addWidget(user_tree, 1);
  list_column->addSpacing(10);
  remove_btn = padded_button(QStringLiteral("REMOVE SELECTED ACCESS"), font_of(TypeRole::label),
                             QLatin1String(palette::danger), 5);
  remove_btn->setObjectName(QStringLiteral("remove_btn"));
  list_column->addWidget(remove_btn, 0, Qt::AlignRight);
  list_column->addSpacing(10);
  panels->addWidget(list_panel, 1);

  connect(register_btn, &QPushButton::clicked, this, guarded(this, [this] { commit_user(); }));
  connect(remove_btn, &QPushButton::clicked, this, guarded(this, [this] { delete_selected(); }));
  // Return in either entry registers, as the button does.
  for (QLineEdit* entry : {username_entry, password_entry})
    connect(entry, &QLineEdit::returnPressed, this, guarded(this, [this] { commit_user(); }));

  // Fills the list for the first time. The screen itself reads it again only after its own
  // successful changes, so accounts changed elsewhere do not show up by themselves.
  refresh_user_tree(user_tree);
}

// Works on the given list alone and needs no screen object. The old rows go before the store is
// asked, so if that call throws, the list is left empty instead of showing outdated accounts.
void StaffAccessScreen::refresh_user_tree(ListView* tree) {
  tree->clear_rows();
  std::vector<ListRow> rows;
  for (const store::UserRow& user : store::get_all_users())
    rows.push_back({{q(user.username), q(user.role)}, {}});
  tree->set_rows(std::move(rows));
}

void StaffAccessScreen::commit_user() {
  // Trimming comes before the check below, so a name or password made of blanks alone counts as
  // empty and is refused; " anna " is registered as "anna".
  const std::string username = trimmed_utf8(username_entry->text());
  std::string password = trimmed_utf8(password_entry->text());
  // Wipes the local copy on each way out of this method: the refusal of empty fields, a failed
  // creation and success. This is why password is not const.
  const Wiped wipe_password(password);
  const std::string role = role_combo->currentText().toStdString();
  if (username.empty() || password.empty()) {
    dialogs().error(this, QStringLiteral("Error"), QStringLiteral("Fields cannot be empty."));
    return;
  }
  // On failure the form keeps what was typed, so it can be corrected and sent again; the fields
  // are emptied only once the account exists.
  if (!show_outcome(this, store::create_user(username, password, role), QStringLiteral("Success"))) return;
  username_entry->clear();
  password_entry->clear();
  refresh_user_tree(user_tree);
}

void StaffAccessScreen::delete_selected() {
  // A negative row stands for no selection, and the click then has no effect.
  const int row = user_tree->topmost_selected_row();
  if (row < 0) return;
  // The full name from the list is kept for the removal; shown_name() shortens it for the question
  // only. Passing the shortened form to the store would name a different account or none.
  const QString username = user_tree->cell(row, 0);
  if (!dialogs().ask_yes_no_default_no(
          this, QStringLiteral("Confirm"),
          QStringLiteral("Remove access for %1?").arg(shown_name(this, username))))
    return;
  // The list is read again only after success; a failed removal leaves the rows as they are.
  if (show_outcome(this, store::delete_user(username.toStdString()), QStringLiteral("Success")))
    refresh_user_tree(user_tree);
}
