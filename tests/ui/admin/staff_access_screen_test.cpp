#include "ui/admin/staff_access_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include "store/users.h"
#include "tests/support/fits.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sql_helpers.h"

namespace {

using testsupport::ShownDialog;

ShownDialog box(const char* kind, const char* title, const char* text) { return {kind, title, text, {}}; }
// A question whose default button is No.
ShownDialog asked(const char* title, const char* text) { return {"ask_yes_no", title, text, {}, true}; }

class StaffAccessTest : public testsupport::ScreenFixture {
 protected:
  StaffAccessScreen* open_screen() {
    screen = open<StaffAccessScreen>();
    return screen;
  }

  QLineEdit* entry(const char* name) const { return find<QLineEdit>(name); }
  QPushButton* button(const char* name) const { return find<QPushButton>(name); }
  ListView* accounts() const { return find<ListView>("user_tree"); }
  QComboBox* role() const { return find<QComboBox>("role_combo"); }

  QStringList listed() const {
    QStringList rows;
    for (int row = 0; row < accounts()->row_count(); ++row)
      rows << accounts()->row_cells(row).join(QStringLiteral("/"));
    return rows;
  }

  // Typed key by key; text the test keyboard has no keys for is pasted in.
  static void enter(QLineEdit* entry, const QString& text) {
    bool ascii = true;
    for (const QChar c : text) ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
      retype(entry, text);
    else
      entry->setText(text);
  }

  void type_account(const QString& name, const QString& password) {
    enter(entry("username_entry"), name);
    enter(entry("password_entry"), password);
  }

  StaffAccessScreen* screen = nullptr;
};

TEST_F(StaffAccessTest, ListsTheAccountsUnderTheFormWithAMaskedPasswordAndTheOneRole) {
  ASSERT_TRUE(store::create_user("zed", "pw", "clerk").ok);
  open_screen();
  app->show_staff_access();  // through the main window, as the sidebar opens it
  testsupport::settle();
  screen = app->shown_screen<StaffAccessScreen>();
  ASSERT_NE(screen, nullptr);

  EXPECT_EQ(screen->findChild<QLabel*>("staff_header_title")->text(),
            "🛡️ STAFF ACCESS & LOGIN MANAGEMENT");
  EXPECT_EQ(accounts()->row_model()->headings(), QStringList({"Username", "Role"}));
  EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher", "zed/clerk"}));  // storage order
  EXPECT_EQ(entry("password_entry")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(entry("password_entry")
                ->style()
                ->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, entry("password_entry")),
            '*');
  ASSERT_EQ(role()->count(), 1);
  EXPECT_EQ(role()->currentText(), "admin");
  EXPECT_FALSE(role()->isEditable());
  EXPECT_EQ(button("register_btn")->text(), "REGISTER STAFF");
  EXPECT_EQ(button("remove_btn")->text(), "REMOVE SELECTED ACCESS");
  // The form begins part way down its panel: the panel's own content area above it stays empty.
  EXPECT_GT(entry("username_entry")->mapTo(screen->findChild<QWidget*>("create_panel"), QPoint()).y(), 60);

  // Any other role gets no screen at all.
  root.reset();
  sign_in(QStringLiteral("teacher"));
  app->show_staff_access();
  EXPECT_EQ(app->shown_screen<StaffAccessScreen>(), nullptr);
}

TEST_F(StaffAccessTest, RegisterRefusesBlanksAndDuplicatesAndTrimsWhatItStores) {
  open_screen();
  struct Case {
    QString name, password;
    ShownDialog box;
  } refused[] = {
      {"", "pw", box("error", "Error", "Fields cannot be empty.")},
      {"newbie", "   ", box("error", "Error", "Fields cannot be empty.")},
      {QString::fromUtf8("  \u2003 "), "pw", box("error", "Error", "Fields cannot be empty.")},
      {"admin", "another", box("error", "Error", "Username already exists.")},
      {" admin ", "another", box("error", "Error", "Username already exists.")},
  };
  for (const Case& c : refused) {
    boxes->shown.clear();
    type_account(c.name, c.password);
    click(button("register_btn"));
    ASSERT_EQ(boxes->shown.size(), 1u) << c.name.toStdString();
    EXPECT_EQ(boxes->last(), c.box);
    EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher"}));
    EXPECT_EQ(entry("username_entry")->text(), c.name);  // the entries keep their text
    EXPECT_EQ(entry("password_entry")->text(), c.password);
  }
  EXPECT_EQ(testsupport::count_rows("users"), 2);
  EXPECT_TRUE(store::verify_login("admin", testsupport::kAdminPassword).ok);  // hash untouched

  boxes->shown.clear();
  type_account("  newbie ", "  s3cret pw  ");
  click(button("register_btn"));
  EXPECT_EQ(boxes->last(), box("info", "Success", "User created."));
  EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher", "newbie/admin"}));
  EXPECT_TRUE(entry("username_entry")->text().isEmpty());
  EXPECT_TRUE(entry("password_entry")->text().isEmpty());
  EXPECT_EQ(role()->currentText(), "admin");
  // Signs in with the password as typed without its surrounding blanks, as the sign-in window trims.
  EXPECT_EQ(store::verify_login("newbie", "s3cret pw").role, "admin");
  EXPECT_FALSE(store::verify_login("newbie", "  s3cret pw  ").ok);
}

TEST_F(StaffAccessTest, RemoveAsksForTheFirstSelectedAccountAndKeepsTheRootAdmin) {
  ASSERT_TRUE(store::create_user("maria", "pw", "admin").ok);
  ASSERT_TRUE(store::create_user("ravi", "pw", "admin").ok);
  open_screen();

  click(button("remove_btn"));  // nothing selected
  EXPECT_TRUE(boxes->shown.empty());

  click_row(accounts(), 0);
  boxes->answers = {true};
  click(button("remove_btn"));
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0], asked("Confirm", "Remove access for admin?"));
  EXPECT_EQ(boxes->shown[1], box("error", "Error", "Cannot delete root admin."));
  EXPECT_EQ(listed().size(), 4);

  // Of several selected rows only the first in list order counts, whatever was clicked first.
  boxes->shown.clear();
  click_row(accounts(), 3);
  click_row(accounts(), 2, Qt::ControlModifier);
  boxes->answers = {false};
  click(button("remove_btn"));
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>{asked("Confirm", "Remove access for maria?")});
  EXPECT_EQ(listed().size(), 4);

  boxes->shown.clear();
  boxes->answers = {true};
  click(button("remove_btn"));
  EXPECT_EQ(boxes->last(), box("info", "Success", "User removed."));
  EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher", "ravi/admin"}));
}

TEST_F(StaffAccessTest, RemovingTheSignedInAccountLeavesTheWindowRunning) {
  // "maria" is the account signed in: the window knows only her role.
  ASSERT_TRUE(store::create_user("maria", "pw", "admin").ok);
  ASSERT_TRUE(store::verify_login("maria", "pw").ok);
  open_screen();
  click_row(accounts(), 2);
  boxes->answers = {true};
  click(button("remove_btn"));
  EXPECT_EQ(boxes->last(), box("info", "Success", "User removed."));
  EXPECT_FALSE(store::verify_login("maria", "pw").ok);
  EXPECT_EQ(app->shown_screen<StaffAccessScreen>(), screen);
  EXPECT_EQ(app->nav_buttons.size(), 8u);
}

// Return in either entry registers the account, as the button does.
TEST_F(StaffAccessTest, ReturnInEitherEntryRegisters) {
  open_screen();
  for (const char* name : {"password_entry", "username_entry"}) {
    boxes->shown.clear();
    type_account(QStringLiteral("by_%1").arg(name), "pw");
    QTest::keyClick(entry(name), Qt::Key_Return);
    EXPECT_EQ(boxes->shown, std::vector<ShownDialog>{box("info", "Success", "User created.")}) << name;
  }
  EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher", "by_password_entry/admin",
                                   "by_username_entry/admin"}));
  // An empty form is refused as the button refuses it.
  boxes->shown.clear();
  QTest::keyClick(entry("username_entry"), Qt::Key_Return);
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>{box("error", "Error", "Fields cannot be empty.")});
}

// A very long account name fits the smallest window: the list elides it and the remove question
// shows it elided, never wider than the screen; a short name is asked about whole.
TEST_F(StaffAccessTest, ALongAccountNameFitsTheListAndTheQuestion) {
  const std::string long_name = "clerk_" + std::string(400, 'w');
  ASSERT_TRUE(store::create_user(long_name, "pw", "admin").ok);
  open_screen();
  root->resize(1100, 680);
  testsupport::settle();
  ASSERT_EQ(root->size(), QSize(1100, 680));
  testsupport::expect_texts_fit(screen);
  ListView* list = accounts();
  EXPECT_LE(list->header()->length(), list->viewport()->width());  // no column runs past the list
  EXPECT_NE(list->textElideMode(), Qt::ElideNone);

  click_row(list, 2);
  boxes->answers = {false};
  click(button("remove_btn"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  const QString text = boxes->last().text;
  EXPECT_TRUE(text.startsWith("Remove access for clerk_")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("w?")) << text.toStdString();
  EXPECT_TRUE(text.contains(QChar(0x2026)));  // elided in the middle
  const int widest = root->screen()->availableGeometry().width();
  EXPECT_LT(QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(text), widest);
}

// At the smallest window the list has the panel's height under its title: eight accounts are all in
// sight, none pushed out of view by an empty area above the list.
TEST_F(StaffAccessTest, AtTheSmallestWindowTheListTakesThePanelsHeight) {
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(store::create_user("clerk" + std::to_string(i), "pw", "admin").ok);
  open_screen();
  root->resize(1100, 680);
  testsupport::settle();
  ListView* list = accounts();
  ASSERT_EQ(list->row_count(), 8);
  const QRect last = list->visualRect(list->row_model()->index(7, 0));
  EXPECT_TRUE(list->viewport()->rect().contains(last)) << last.bottom() << " " << list->viewport()->height();
  // The form starts under the title too, as the list does.
  auto* panel = find<QWidget>("create_panel");
  EXPECT_LT(entry("username_entry")->mapTo(panel, QPoint()).y(), 120);
}

// A name with line breaks (an imported backup may hold one) is one row of the list and one line of
// the question; a row too long for its column shows the whole name when hovered.
TEST_F(StaffAccessTest, NamesShowOnOneLineAndACutRowShowsTheWholeNameAsItsTooltip) {
  const std::string broken = "front desk\nsecond line\r\nthird";
  const std::string long_name = "clerk_" + std::string(400, 'w');
  for (const std::string& name : {broken, long_name}) ASSERT_TRUE(store::create_user(name, "pw", "admin").ok);
  open_screen();
  testsupport::settle();
  ListView* list = accounts();
  auto row_of = [&](const std::string& name) {
    for (int row = 0; row < list->row_count(); ++row)
      if (list->cell(row, 0).toStdString() == name) return row;
    return -1;
  };
  const int broken_row = row_of(broken), long_row = row_of(long_name), admin_row = row_of("admin");
  ASSERT_GE(std::min({broken_row, long_row, admin_row}), 0);

  const QString drawn = list->model()->index(broken_row, 0).data().toString();
  EXPECT_EQ(drawn, QStringLiteral("front desk↵second line↵third"));
  EXPECT_EQ(list->sizeHintForRow(broken_row), list->sizeHintForRow(admin_row));

  // The first hover shows no tip, so none can be left over from another row.
  auto tooltip_over = [&](int row) {
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tooltip_over(admin_row), QString());
  EXPECT_EQ(tooltip_over(long_row).toStdString(), long_name);
  EXPECT_EQ(tooltip_over(broken_row).toStdString(), broken);

  click_row(list, broken_row);
  boxes->answers = {false};
  click(button("remove_btn"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->last().text, QStringLiteral("Remove access for front desk↵second line↵third?"));
}

}  // namespace
