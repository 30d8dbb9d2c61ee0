#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "tests/support/screen_fixture.h"
#include "ui/main_window/attendance_app.h"
#include "ui/shell/login_screen.h"

namespace {

using testsupport::ScriptedDialogs;

// Holds the login screen under test and what its callback last reported. An empty signed_in_role
// means that no sign-in has gone through.
class Login : public testsupport::ScreenFixture {
 protected:
  // The base set-up runs first. `root` is the Qt parent of the screen and so owns it, which is why
  // `screen` is a plain pointer.
  void SetUp() override {
    ScreenFixture::SetUp();
    root = std::make_unique<QMainWindow>();
    root->setWindowTitle("Orvinta");
    // Records the values before start_app runs, so a test can check them apart from the window
    // that follows.
    screen = new LoginScreen(root.get(), [this](QMainWindow* r, const QString& role, const QString& user) {
      signed_in_role = role;
      signed_in_user = user;
      start_app(r, role, user);
    });
    root->show();
  }

  // The user field is cleared because it starts as "admin"; without that, typing "teacher" would
  // give "adminteacher". The password field is not cleared, so a test that calls this twice must
  // empty it in between or the texts join up.
  void type(const QString& user, const QString& password) {
    screen->user_ent->clear();
    QTest::keyClicks(screen->user_ent, user);
    QTest::keyClicks(screen->pass_ent, password);
  }

  // A reference to the base fixture's pointer, not a copy, so it also sees a value assigned after
  // construction.
  ScriptedDialogs*& dialogs = boxes;
  LoginScreen* screen = nullptr;
  QString signed_in_role;
  QString signed_in_user;
};

TEST_F(Login, WindowIsTitledFixedAndPrefilled) {
  EXPECT_EQ(root->windowTitle(), QString("Orvinta — Login"));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(root->minimumSize(), QSize(420, 560));
  EXPECT_EQ(root->maximumSize(), QSize(420, 560));
  EXPECT_EQ(screen->user_ent->text(), "admin");
  EXPECT_TRUE(screen->pass_ent->text().isEmpty());
  EXPECT_EQ(screen->pass_ent->echoMode(), QLineEdit::Password);
  EXPECT_EQ(screen->login_btn->text(), QString("▶  LOGIN"));
  // Neither entry starts with the keyboard focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
  EXPECT_NE(QApplication::focusWidget(), screen->user_ent);
  EXPECT_NE(QApplication::focusWidget(), screen->pass_ent);
}

TEST_F(Login, SurroundingBlanksAreIgnoredAndTheMainWindowReplacesTheCard) {
  // Both texts carry blanks on either side. The callback must receive the trimmed name, as later
  // screens use it to tell who signed in.
  type("  admin ", QString(" ") + testsupport::kAdminPassword + "  ");
  QTest::mouseClick(screen->login_btn, Qt::LeftButton);
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_EQ(signed_in_role, "admin");
  EXPECT_EQ(signed_in_user, "admin");
  auto* main_window = qobject_cast<AttendanceApp*>(root->centralWidget());
  ASSERT_NE(main_window, nullptr);
  EXPECT_EQ(main_window->context().user, "admin") << "the screens know who signed in";
  EXPECT_EQ(root->windowTitle(), QString("Orvinta — Premium v3.0"));
  EXPECT_NE(qobject_cast<AttendanceApp*>(root->centralWidget()), nullptr);
  // The old card is removed by a deferred delete, which otherwise waits for the event loop.
  // Delivering it here lets the next check find no login screen left.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(root->findChildren<LoginScreen*>().isEmpty());
}

TEST_F(Login, WrongCaseFailsWithTheBoxAndKeepsBothTexts) {
  // The rows cover a user name in the wrong case, a password in capitals and an empty password.
  // All get the same message, so it does not tell which of the two texts was wrong.
  const struct {
    QString user, password;
  } cases[] = {{"Admin", testsupport::kAdminPassword}, {"admin", "ADMIN-SECRET"}, {"admin", ""}};
  for (const auto& c : cases) {
    dialogs->shown.clear();
    type(c.user, c.password);
    QTest::mouseClick(screen->login_btn, Qt::LeftButton);
    ASSERT_EQ(dialogs->shown.size(), 1u) << c.user.toStdString();
    EXPECT_EQ(dialogs->last().kind, "error");
    EXPECT_EQ(dialogs->last().title, "Login Failed");
    EXPECT_EQ(dialogs->last().text, "Invalid username or password");
    EXPECT_EQ(screen->user_ent->text(), c.user);
    EXPECT_EQ(screen->pass_ent->text(), c.password);
    EXPECT_EQ(root->centralWidget(), screen);
    // type() adds to this field, so the next row would otherwise start with this row's password.
    screen->pass_ent->clear();
  }
}

TEST_F(Login, ReturnInTheUserNameGoesToThePasswordWhichSignsIn) {
  // Qt reports no focus widget while the window is inactive, so the focus check below needs it
  // active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
  // Typed before the user name, to show later that moving the focus neither clears nor submits it.
  QTest::keyClicks(screen->pass_ent, testsupport::kTeacherPassword);
  screen->user_ent->setFocus();
  screen->user_ent->setText("teacher");
  QTest::keyClick(screen->user_ent, Qt::Key_Return);
  EXPECT_TRUE(signed_in_role.isEmpty());
  EXPECT_TRUE(dialogs->shown.empty());
  EXPECT_EQ(QApplication::focusWidget(), screen->pass_ent);
  EXPECT_EQ(screen->pass_ent->text(), testsupport::kTeacherPassword) << "the typed password stays";

  QTest::keyClick(screen->pass_ent, Qt::Key_Return);
  EXPECT_EQ(signed_in_role, "teacher");
}

// Nothing is retyped between the two presses; the second box shows that the first failure left the
// form ready for another try.
TEST_F(Login, AfterAFailureReturnTriesAgainWithTheSameTexts) {
  type("admin", "wrong");
  QTest::keyClick(screen->pass_ent, Qt::Key_Return);
  QTest::keyClick(screen->pass_ent, Qt::Key_Return);
  EXPECT_EQ(dialogs->shown.size(), 2u);
}

TEST_F(Login, AStoreFailureAbandonsTheAttemptWithAnErrorBox) {
  // The database is replaced by a text file, so the account look-up itself fails. The box is then
  // titled "Error", which sets it apart from the "Login Failed" of a wrong password.
  std::filesystem::remove("brellin.db");
  std::FILE* f = std::fopen("brellin.db", "wb");
  std::fputs("not a database at all, only text that fills the header", f);
  std::fclose(f);
  type("admin", testsupport::kAdminPassword);
  QTest::mouseClick(screen->login_btn, Qt::LeftButton);
  ASSERT_EQ(dialogs->shown.size(), 1u);
  EXPECT_EQ(dialogs->last().title, "Error");
  EXPECT_EQ(root->centralWidget(), screen);
  EXPECT_TRUE(signed_in_role.isEmpty());
}

// After five failures in a row each further attempt waits before it is answered: 1 s, doubling, at
// most 30 s. The test's own clock stands in for the window's timer, so no real second passes.
TEST_F(Login, AfterFiveFailuresInARowEachAttemptWaitsLongerUpToThirtySeconds) {
  std::vector<std::chrono::milliseconds> waits;
  std::function<void()> pending;
  // Keeps the answer without running it, so the test decides when the wait is over.
  screen->delay = [&](std::chrono::milliseconds wait, std::function<void()> answer) {
    waits.push_back(wait);
    pending = std::move(answer);
  };
  type("admin", "wrong");
  // These five are answered at once and never reach the hook, so `waits` stays empty while five
  // boxes appear.
  for (int i = 0; i < 5; ++i) QTest::keyClick(screen->pass_ent, Qt::Key_Return);
  EXPECT_TRUE(waits.empty());
  ASSERT_EQ(dialogs->shown.size(), 5u);

  // The number of boxes expected so far; it grows by one when a held answer is run, not when the
  // key is pressed.
  std::size_t answered = 5;
  // The wait doubles from 1 to 16; the next step would be 32 and is cut to 30. The second 30 shows
  // that it then stays there.
  for (int seconds : {1, 2, 4, 8, 16, 30, 30}) {
    SCOPED_TRACE(seconds);
    QTest::keyClick(screen->pass_ent, Qt::Key_Return);
    // Pressing again while the attempt waits is no further attempt.
    QTest::mouseClick(screen->login_btn, Qt::LeftButton);
    ASSERT_TRUE(pending);
    EXPECT_EQ(waits.back(), std::chrono::seconds(seconds));
    EXPECT_EQ(dialogs->shown.size(), answered);  // not answered before its time
    // `pending` is emptied before the answer runs, so the check in the next pass can succeed only
    // if a new attempt has filled it.
    std::exchange(pending, nullptr)();
    ASSERT_EQ(dialogs->shown.size(), ++answered);
    EXPECT_EQ(dialogs->last().title, "Login Failed");
  }
  // Seven waits for seven rounds, although each round had a key press and a click: the click added
  // none.
  EXPECT_EQ(waits.size(), 7u);

  // The right password is answered after its wait too, and the success starts the count afresh.
  screen->pass_ent->clear();
  type("admin", testsupport::kAdminPassword);
  QTest::mouseClick(screen->login_btn, Qt::LeftButton);
  EXPECT_TRUE(signed_in_role.isEmpty());
  ASSERT_TRUE(pending);
  std::exchange(pending, nullptr)();
  EXPECT_EQ(signed_in_role, "admin");
  screen->pass_ent->clear();
  type("admin", "wrong");
  screen->handle_login();
  // Seven failures and the success make eight waits. The failure just now added none, so the count
  // did start again from zero.
  EXPECT_EQ(waits.size(), 8u);
  EXPECT_EQ(dialogs->shown.size(), answered + 1);
}

// Without a stand-in the wait is a timer of the window: the attempt returns to the event loop
// unanswered, so the window keeps painting, instead of blocking until the answer.
TEST_F(Login, TheWaitLeavesTheWindowToTheEventLoop) {
  type("admin", "wrong");
  // The sixth attempt is the first that has to wait, so five boxes after six presses mean that it
  // returned without an answer.
  for (int i = 0; i < 6; ++i) QTest::keyClick(screen->pass_ent, Qt::Key_Return);
  EXPECT_EQ(dialogs->shown.size(), 5u);
  EXPECT_FALSE(root->grab().isNull());
}

}  // namespace
