#include "ui/admin/staff_access_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "store/users.h"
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

  QStringList listed() const {
    QStringList rows;
    for (int row = 0; row < screen->user_tree->row_count(); ++row)
      rows << screen->user_tree->row_cells(row).join(QStringLiteral("/"));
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
    enter(screen->username_entry, name);
    enter(screen->password_entry, password);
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
  EXPECT_EQ(screen->user_tree->row_model()->headings(), QStringList({"Username", "Role"}));
  EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher", "zed/clerk"}));  // storage order
  EXPECT_EQ(screen->password_entry->echoMode(), QLineEdit::Password);
  EXPECT_EQ(screen->password_entry->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                       screen->password_entry),
            '*');
  ASSERT_EQ(screen->role_combo->count(), 1);
  EXPECT_EQ(screen->role_combo->currentText(), "admin");
  EXPECT_FALSE(screen->role_combo->isEditable());
  EXPECT_EQ(screen->register_btn->text(), "REGISTER STAFF");
  EXPECT_EQ(screen->remove_btn->text(), "REMOVE SELECTED ACCESS");
  // The form begins part way down its panel: the panel's own content area above it stays empty.
  EXPECT_GT(screen->username_entry->mapTo(screen->findChild<QWidget*>("create_panel"), QPoint()).y(), 60);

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
    click(screen->register_btn);
    ASSERT_EQ(boxes->shown.size(), 1u) << c.name.toStdString();
    EXPECT_EQ(boxes->last(), c.box);
    EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher"}));
    EXPECT_EQ(screen->username_entry->text(), c.name);  // the entries keep their text
    EXPECT_EQ(screen->password_entry->text(), c.password);
  }
  EXPECT_EQ(testsupport::count_rows("users"), 2);
  EXPECT_TRUE(store::verify_login("admin", testsupport::kAdminPassword).ok);  // hash untouched

  boxes->shown.clear();
  type_account("  newbie ", "  s3cret pw  ");
  click(screen->register_btn);
  EXPECT_EQ(boxes->last(), box("info", "Success", "User created."));
  EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher", "newbie/admin"}));
  EXPECT_TRUE(screen->username_entry->text().isEmpty());
  EXPECT_TRUE(screen->password_entry->text().isEmpty());
  EXPECT_EQ(screen->role_combo->currentText(), "admin");
  // Signs in with the password as typed without its surrounding blanks, as the sign-in window trims.
  EXPECT_EQ(store::verify_login("newbie", "s3cret pw").role, "admin");
  EXPECT_FALSE(store::verify_login("newbie", "  s3cret pw  ").ok);
}

TEST_F(StaffAccessTest, RemoveAsksForTheFirstSelectedAccountAndKeepsTheRootAdmin) {
  ASSERT_TRUE(store::create_user("maria", "pw", "admin").ok);
  ASSERT_TRUE(store::create_user("ravi", "pw", "admin").ok);
  open_screen();

  click(screen->remove_btn);  // nothing selected
  EXPECT_TRUE(boxes->shown.empty());

  click_row(screen->user_tree, 0);
  boxes->answers = {true};
  click(screen->remove_btn);
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0], asked("Confirm", "Remove access for admin?"));
  EXPECT_EQ(boxes->shown[1], box("error", "Error", "Cannot delete root admin."));
  EXPECT_EQ(listed().size(), 4);

  // Of several selected rows only the first in list order counts, whatever was clicked first.
  boxes->shown.clear();
  click_row(screen->user_tree, 3);
  click_row(screen->user_tree, 2, Qt::ControlModifier);
  boxes->answers = {false};
  click(screen->remove_btn);
  EXPECT_EQ(boxes->shown, std::vector<ShownDialog>{asked("Confirm", "Remove access for maria?")});
  EXPECT_EQ(listed().size(), 4);

  boxes->shown.clear();
  boxes->answers = {true};
  click(screen->remove_btn);
  EXPECT_EQ(boxes->last(), box("info", "Success", "User removed."));
  EXPECT_EQ(listed(), QStringList({"admin/admin", "teacher/teacher", "ravi/admin"}));
}

TEST_F(StaffAccessTest, RemovingTheSignedInAccountLeavesTheWindowRunning) {
  // "maria" is the account signed in: the window knows only her role.
  ASSERT_TRUE(store::create_user("maria", "pw", "admin").ok);
  ASSERT_TRUE(store::verify_login("maria", "pw").ok);
  open_screen();
  click_row(screen->user_tree, 2);
  boxes->answers = {true};
  click(screen->remove_btn);
  EXPECT_EQ(boxes->last(), box("info", "Success", "User removed."));
  EXPECT_FALSE(store::verify_login("maria", "pw").ok);
  EXPECT_EQ(app->shown_screen<StaffAccessScreen>(), screen);
  EXPECT_EQ(app->nav_buttons.size(), 8u);
}

}  // namespace
