/*
 * Checks the main window through its real widgets: which sidebar items a role gets, how an item
 * looks when hovered or marked, and which screen takes the content area. The fixture builds the
 * window for a role, the helpers send pointer events to single parts of an item, and colours_of
 * reads the result back as six colours to compare with the three expected looks. Two pieces of
 * state are followed throughout: _active_btn, the marked item, and current_frame, the screen on
 * show. Replaced screens are deleted later, so tests flush deletions before they check that an old
 * one is gone.
 */
#include "ui/main_window/attendance_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "tests/support/screen_fixture.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/main_window/nav_item.h"
#include "ui/shell/eliding.h"
#include "ui/shell/window_cap.h"
#include "ui/students/students_screen.h"

namespace {

// What an item shows, read from what is painted (backgrounds) and from the labels' palettes
// as the style sheet left them (text colours).
struct ItemColours {
  QString strip, inner, icon_back, icon_text, text_back, text_text;
  // Comparing all six colours at once means a look that is wrong in one part fails the whole
  // check.
  bool operator==(const ItemColours&) const = default;
};

// Lets a failed EXPECT_EQ print the colours by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ItemColours& c) {
  return out << "{strip " << c.strip.toStdString() << ", inner " << c.inner.toStdString() << ", icon "
             << c.icon_text.toStdString() << " on " << c.icon_back.toStdString() << ", text "
             << c.text_text.toStdString() << " on " << c.text_back.toStdString() << "}";
}

QString pixel(QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at).name(); }

ItemColours colours_of(NavItem* item) {
  const QImage shot = item->grab().toImage();
  // Three pixels in from the corner of the inner area lands on its background, clear of its
  // outermost edge and of the labels. The strip is read one pixel from the item's left edge, at
  // half height.
  const QPoint inner_margin = item->inner->geometry().topLeft() + QPoint(3, 3);
  return {shot.pixelColor(1, item->height() / 2).name(),
          shot.pixelColor(inner_margin).name(),
          pixel(item->icon_label, {0, 0}),
          item->icon_label->palette().color(QPalette::WindowText).name(),
          pixel(item->text_label, {0, 0}),
          item->text_label->palette().color(QPalette::WindowText).name()};
}

const ItemColours kNormal{"#0f1923", "#0f1923", "#0f1923", "#8da4b5", "#0f1923", "#8da4b5"};
// Hovering changes the three backgrounds of the inner area and its labels; the strip and both text
// colours stay as in kNormal. Marking also changes the strip and the texts, so the looks cannot be
// mistaken for each other.
const ItemColours kHovered{"#0f1923", "#1e2d3d", "#1e2d3d", "#8da4b5", "#1e2d3d", "#8da4b5"};
const ItemColours kMarked{"#00d4aa", "#1a3a4a", "#1a3a4a", "#00d4aa", "#1a3a4a", "#ffffff"};

// Hands the event straight to one widget, so a test can pick the part that is entered. The test
// with real pointer moves uses QTest::mouseMove instead.
void enter(QWidget* widget) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}

void press(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(widget, button, {}, widget->rect().center());
  QTest::mouseRelease(widget, button, {}, widget->rect().center());
}

// deleteLater() only posts an event, and the object lives until that event is handled. Sending the
// posted deletions now makes a QPointer to a replaced screen turn null at a known point.
void flush_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

std::vector<QWidget*> parts_of(NavItem* item) {
  return {item, item->indicator, item->inner, item->icon_label, item->text_label};
}

class AttendanceAppTest : public testsupport::ScreenFixture {
 protected:
  // The main window built in a top-level window the size the sign-in window leaves it.
  AttendanceApp* build(const QString& role, const QString& user = QStringLiteral("reception")) {
    // Assigning a new root destroys the previous window together with the AttendanceApp inside it.
    // A test may therefore call build() in a loop, but items and screens taken from an earlier
    // call must not be used afterwards.
    root = std::make_unique<QMainWindow>();
    // Starts from a fixed size so that the tests can tell whether the main window lifts that
    // limit.
    root->setFixedSize(420, 560);
    root->show();
    app = new AttendanceApp(root.get(), role, user);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    return app;
  }

  NavItem* item(AttendanceApp* window, const QString& text) {
    for (NavItem* candidate : window->nav_buttons)
      if (candidate->text() == text) return candidate;
    // ASSERT macros need a function returning void, so a missing item is recorded as a failure
    // here and null is returned.
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
  }

  testsupport::ScriptedDialogs*& dialogs = boxes;
};

TEST_F(AttendanceAppTest, WindowSettingsAndThemeAreSetWhenTheMainWindowIsBuilt) {
  // Whatever ran before in this process: the theme comes with the main window.
  qApp->setStyleSheet(QString());
  build("admin");

  EXPECT_EQ(root->windowTitle(), QStringLiteral("Orvinta — Premium v3.0"));
  EXPECT_EQ(root->centralWidget(), app);
  const QSize screen = root->screen()->geometry().size();
  // The minimum is capped by the screen: on one of 1024 by 768 it is 1024 by 680, so the window is
  // never forced to be larger than the display.
  EXPECT_EQ(root->minimumSize(), QSize(std::min(screen.width(), 1100), std::min(screen.height(), 680)));
  // The sign-in window's fixed size is lifted: the main window can grow.
  EXPECT_EQ(root->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_TRUE(root->windowState() & Qt::WindowMaximized);
  // Sized to the screen, but never past the area windows may take.
  EXPECT_TRUE(available_area(root.get()).contains(root->geometry()));

  EXPECT_FALSE(qApp->styleSheet().isEmpty());
  QLineEdit themed;
  QLineEdit own;
  own.setFont(QFont(QStringLiteral("Helvetica"), 10));
  // Neither field is ever shown, and a style sheet's font reaches a widget when it is polished, so
  // polishing is forced before the fonts are read.
  themed.ensurePolished();
  own.ensurePolished();
  EXPECT_EQ(themed.font().pointSize(), 12);
  // A font set on the widget itself wins over the theme's 12 points.
  EXPECT_EQ(own.font().pointSize(), 10);

  root->resize(1300, 800);
  QCoreApplication::processEvents();
  EXPECT_EQ(app->sidebar->width(), 240);
  EXPECT_EQ(app->sidebar->height(), app->height());
  // The content starts where the sidebar ends and takes the rest: in an app 1300 wide it is 1060
  // wide.
  EXPECT_EQ(app->main_content->geometry(), QRect(240, 0, app->width() - 240, app->height()));
  EXPECT_EQ(pixel(app->sidebar, {120, app->sidebar->height() / 2 + 250}), "#0f1923");
}

TEST_F(AttendanceAppTest, RoleDecidesItemsAndRoleLine) {
  // What a role other than exactly "admin" gets. The match is case-sensitive: "Admin" falls in
  // this group too, although its role line reads the same word as the administrator's.
  const QStringList everyone_else{"Dashboard", "Students", "Attendance", "Reports"};
  const struct {
    QString role;
    QString user;
    QStringList texts;
    QStringList icons;
    // The role is shown with a capital first letter and the rest in lower case, so "ACCOUNTANT"
    // becomes "Accountant". With an empty user name the separating dot is left out as well.
    QString role_line;
  } cases[] = {
      {"admin",
       "reception",
       {"Dashboard", "Students", "Attendance", "Fee Billing", "Invoices", "Staff Access", "Data Mgmt",
        "Reports"},
       {"🏠", "🎓", "📅", "💰", "🧾", "🛡️", "📂", "📊"},
       "👑  Admin · reception"},
      {"teacher", "teacher", everyone_else, {"🏠", "🎓", "📅", "📊"}, "📚  Teacher · teacher"},
      {"Admin", "गीता", everyone_else, {"🏠", "🎓", "📅", "📊"}, "📚  Admin · गीता"},
      {"ACCOUNTANT", "", everyone_else, {"🏠", "🎓", "📅", "📊"}, "📚  Accountant"},
      {"", "", everyone_else, {"🏠", "🎓", "📅", "📊"}, "📚  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role.toStdString());
    build(c.role, c.user);
    QStringList texts, icons;
    // The items are collected in sidebar order, so the comparisons below check their order as well
    // as their presence.
    for (NavItem* nav : app->nav_buttons) {
      texts << nav->text();
      icons << nav->icon_label->text();
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(icons, c.icons);
    EXPECT_EQ(app->role_label->text(), c.role_line);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d [A-Z][a-z]{2} \\d{4}$"))
                    .match(app->date_label->text())
                    .hasMatch())
        << app->date_label->text().toStdString();
  }
}

TEST_F(AttendanceAppTest, StartsOnTheDashboardWithNoItemMarked) {
  build("admin");
  // The Dashboard is opened at start without going through its item, so nothing is marked yet.
  EXPECT_EQ(app->_active_btn, nullptr);
  for (NavItem* nav : app->nav_buttons) EXPECT_EQ(colours_of(nav), kNormal) << nav->text().toStdString();

  ASSERT_NE(app->current_frame, nullptr);
  EXPECT_EQ(app->current_frame->parentWidget(), app->main_content);
  EXPECT_NE(app->shown_screen<DashboardScreen>(), nullptr);
  EXPECT_EQ(app->current_frame->geometry(), app->main_content->rect());
  EXPECT_EQ(pixel(app->current_frame, {5, 5}), "#0f1923");  // the Dashboard's header band

  NavItem* dashboard = item(app, "Dashboard");
  // Hovering depends on the mark and not on the screen: the Dashboard's item still reacts although
  // its screen is showing.
  enter(dashboard->text_label);
  EXPECT_EQ(colours_of(dashboard), kHovered);
  leave(dashboard->text_label);
  EXPECT_EQ(colours_of(dashboard), kNormal);
}

TEST_F(AttendanceAppTest, EveryPartOfAnItemHoversAndSelects) {
  build("admin");
  NavItem* students = item(app, "Students");
  for (QWidget* part : parts_of(students)) {
    SCOPED_TRACE(part->objectName().toStdString());
    // The press at the end of the previous round left the item marked, and a marked item ignores
    // hover. Both the window's record and the item's look are reset, since either one alone would
    // leave the two at odds.
    app->_active_btn = nullptr;
    students->set_look(NavItem::Look::normal);
    enter(part);
    EXPECT_EQ(colours_of(students), kHovered);
    leave(part);
    EXPECT_EQ(colours_of(students), kNormal);

    // A QPointer turns null when its object is destroyed, which shows that the press replaced the
    // screen rather than keeping it.
    QPointer<QWidget> before = app->current_frame;
    press(part);
    EXPECT_EQ(app->_active_btn, students);
    EXPECT_EQ(colours_of(students), kMarked);
    flush_deletions();
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(app->current_frame, nullptr);
  }
}

TEST_F(AttendanceAppTest, AnItemStaysHoveredWhileThePointerIsAnywhereOverIt) {
  build("admin");
  NavItem* reports = item(app, "Reports");
  NavItem* students = item(app, "Students");
  NavItem* attendance = item(app, "Attendance");
  QWidget* outside = app->current_frame;
  // Four pixels in from the right edge; the assertion below makes sure the text label does not
  // reach that far, or the step would test the label twice.
  const QPoint inner_right_margin(reports->inner->width() - 4, reports->inner->height() / 2);
  ASSERT_FALSE(reports->text_label->geometry().contains(inner_right_margin));

  // Real pointer moves: from a label out to the area around it, Qt sends the label a leave and
  // the area no enter.
  const struct {
    const char* step;
    QWidget* over;
    QPoint at;
    // The one item expected to look hovered after the step, or null for none. The steps build on
    // each other, as each move starts where the last one ended.
    NavItem* hovered;
  } steps[] = {
      {"text label", reports->text_label, reports->text_label->rect().center(), reports},
      {"inner area's right margin", reports->inner, inner_right_margin, reports},
      {"strip", reports->indicator, reports->indicator->rect().center(), reports},
      {"outside every item", outside, outside->rect().center(), nullptr},
      {"another item's icon", students->icon_label, students->icon_label->rect().center(), students},
      {"straight on to the next item's text", attendance->text_label, attendance->text_label->rect().center(),
       attendance},
      {"outside again", outside, outside->rect().center(), nullptr},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    QTest::mouseMove(s.over, s.at);
    // Proves that the move arrived; otherwise the colours below would say nothing about hovering.
    ASSERT_TRUE(s.over->underMouse());
    // All items are checked at each step, so an item that keeps its hover after the pointer has
    // gone straight to the next one is caught.
    for (NavItem* nav : app->nav_buttons)
      EXPECT_EQ(colours_of(nav), nav == s.hovered ? kHovered : kNormal) << nav->text().toStdString();
  }
}

TEST_F(AttendanceAppTest, MarkingMovesAndTheMarkedItemIgnoresHoverAndRebuildsWhenSelectedAgain) {
  build("admin");
  NavItem* students = item(app, "Students");
  NavItem* invoices = item(app, "Invoices");

  press(students->text_label);
  // Marking the second item has to unmark the first, since one pointer holds the mark for the
  // whole sidebar.
  press(invoices->icon_label);
  EXPECT_EQ(app->_active_btn, invoices);
  EXPECT_EQ(colours_of(students), kNormal);
  EXPECT_EQ(colours_of(invoices), kMarked);

  // Neither entering nor leaving may change a marked item; a leave that reset it to the normal
  // look would wipe out the mark.
  enter(invoices->text_label);
  EXPECT_EQ(colours_of(invoices), kMarked);
  leave(invoices->text_label);
  EXPECT_EQ(colours_of(invoices), kMarked);

  QPointer<QWidget> before = app->current_frame;
  press(invoices->inner);
  flush_deletions();
  EXPECT_TRUE(before.isNull()) << "selecting the marked item again builds its screen afresh";
  EXPECT_NE(app->current_frame, nullptr);
  EXPECT_EQ(colours_of(invoices), kMarked);

  // Other buttons than the left one select nothing.
  press(students->text_label, Qt::RightButton);
  EXPECT_EQ(app->_active_btn, invoices);
  EXPECT_EQ(colours_of(students), kNormal);
}

TEST_F(AttendanceAppTest, AScreenOpenedWithoutTheSidebarLeavesTheMarkWhereItWas) {
  build("admin");
  // Called directly, as other code may do, and not through an item: the screen changes but no item
  // becomes marked.
  app->show_students();
  EXPECT_EQ(app->_active_btn, nullptr);

  NavItem* attendance = item(app, "Attendance");
  press(attendance->text_label);
  QPointer<QWidget> before = app->current_frame;
  app->show_reports();
  flush_deletions();
  EXPECT_TRUE(before.isNull());
  // The mark records the last item selected, so it can differ from the screen on show: Reports is
  // open here while Attendance stays marked.
  EXPECT_EQ(app->_active_btn, attendance);
  EXPECT_EQ(colours_of(attendance), kMarked);
  EXPECT_EQ(colours_of(item(app, "Reports")), kNormal);
}

TEST_F(AttendanceAppTest, AdminOnlyScreensBuildForAdminAlone) {
  using Builder = void (*)(AttendanceApp*);
  // Lambdas that capture nothing convert to plain function pointers, which lets the four calls
  // share one array.
  const Builder admin_only[] = {
      [](AttendanceApp* a) { a->show_fees(); }, [](AttendanceApp* a) { a->show_invoices(); },
      [](AttendanceApp* a) { a->show_staff_access(); }, [](AttendanceApp* a) { a->show_data_management(); }};
  // "Admin" is among the refused roles because the check is on the exact word "admin".
  for (const QString role : {"teacher", "Admin", "admin"}) {
    SCOPED_TRACE(role.toStdString());
    build(role);
    for (Builder builder : admin_only) {
      QPointer<QWidget> before = app->current_frame;
      builder(app);
      flush_deletions();
      if (role == "admin") {
        EXPECT_TRUE(before.isNull());
      } else {
        // A refused call leaves the very same screen in place. The next line also makes sure it is
        // still alive after the flush and still visible.
        EXPECT_EQ(app->current_frame, before.data());
        EXPECT_TRUE(before && before->isVisible());
      }
    }
  }
}

TEST_F(AttendanceAppTest, AScreenTakesThePlaceOfTheEmptyFrame) {
  build("admin");
  // Leaves a blank frame as current_frame, which the next screen has to replace like any other.
  app->clear_main_content();
  QPointer<QWidget> empty = app->current_frame;
  QPointer<StudentsScreen> screen = app->open_screen<StudentsScreen>();
  QCoreApplication::processEvents();
  flush_deletions();

  EXPECT_TRUE(empty.isNull());
  EXPECT_EQ(app->current_frame, screen.data());
  EXPECT_EQ(app->shown_screen<StudentsScreen>(), screen.data());
  // shown_screen gives null when the screen on show is not of the type asked for.
  EXPECT_EQ(app->shown_screen<QLineEdit>(), nullptr);
  EXPECT_EQ(screen->parentWidget(), app->main_content);
  EXPECT_EQ(screen->geometry(), app->main_content->rect());
  EXPECT_EQ(pixel(screen, {5, 90}), "#f4f6f9");  // below the header band

  app->show_dashboard();
  flush_deletions();
  EXPECT_TRUE(screen.isNull());
  EXPECT_EQ(app->shown_screen<StudentsScreen>(), nullptr);
}

TEST_F(AttendanceAppTest, ALongUserNameEndsInAnEllipsisWithTheWholeLineAsTooltip) {
  // 300 letters are far wider than the 240-pixel sidebar, so the line must be cut.
  const QString user(300, u'r');
  build("admin", user);
  root->setMinimumSize(0, 0);
  root->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  root->resize(1100, 680);
  QCoreApplication::processEvents();
  auto* line = qobject_cast<ElidingLabel*>(app->role_label);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(app->sidebar->width(), 240) << "the sidebar does not follow its content";
  EXPECT_TRUE(line->is_elided());
  EXPECT_TRUE(line->shown_text().startsWith(QStringLiteral("👑  Admin · rrr")));
  EXPECT_EQ(line->toolTip(), QStringLiteral("👑  Admin · ") + user);
  // Measured in the label's own font, so the shortened text, ellipsis included, is known to fit
  // the room it has.
  EXPECT_LE(line->fontMetrics().horizontalAdvance(line->shown_text()), line->contentsRect().width());
}

TEST_F(AttendanceAppTest, TheKeyboardWalksTheSidebarAndOpensItems) {
  build("admin");
  // Qt reports a focus widget only for the active window, so the checks on focusWidget() need this
  // wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
  auto ring_of = [](NavItem* item) { return item->findChild<QWidget*>("nav_focus_ring"); };
  for (NavItem* nav : app->nav_buttons) {
    EXPECT_EQ(nav->focusPolicy(), Qt::StrongFocus);
    ASSERT_NE(ring_of(nav), nullptr);
    EXPECT_FALSE(ring_of(nav)->isVisible()) << "no ring before the keyboard moves";
  }

  NavItem* first = app->nav_buttons.front();
  // The reason matters: focus given as if by the Tab key is what brings up the ring, which is
  // hidden until then.
  app->nav_buttons[1]->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(ring_of(app->nav_buttons[1])->isVisible());
  QTest::keyClick(app->nav_buttons[1], Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), first);
  QWidget* ring = ring_of(first);
  EXPECT_TRUE(ring->isVisible());
  EXPECT_FALSE(ring_of(app->nav_buttons[1])->isVisible());
  // The ring covers exactly the inner area and leaves the strip beside it free.
  EXPECT_EQ(ring->geometry(), first->inner->geometry());
  // The ring is drawn in the accent colour over the inner area's edge.
  EXPECT_EQ(pixel(first, first->inner->geometry().topLeft() + QPoint(1, first->height() / 2)), "#00d4aa");

  QTest::keyClick(first, Qt::Key_Up);  // the first item stays
  EXPECT_EQ(QApplication::focusWidget(), first);
  QTest::keyClick(first, Qt::Key_Down);
  // Sent to whichever item holds the focus after the first Down. The two presses go from index 0
  // to 1 and then to 2.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  NavItem* third = app->nav_buttons[2];
  EXPECT_EQ(QApplication::focusWidget(), third);
  EXPECT_FALSE(ring->isVisible());
  EXPECT_EQ(third->text(), "Attendance");
  EXPECT_EQ(app->_active_btn, nullptr) << "moving the focus opens nothing";

  QTest::keyClick(third, Qt::Key_Return);
  testsupport::settle();
  EXPECT_EQ(app->_active_btn, third);
  EXPECT_EQ(qobject_cast<Screen*>(app->current_frame)->id(), ScreenId::attendance);
  EXPECT_EQ(colours_of(third).text_text, "#ffffff");

  NavItem* last = app->nav_buttons.back();
  last->setFocus(Qt::TabFocusReason);
  QTest::keyClick(last, Qt::Key_Down);  // the last item stays
  EXPECT_EQ(QApplication::focusWidget(), last);
  // Space opens the focused item just as Return did above.
  QTest::keyClick(last, Qt::Key_Space);
  testsupport::settle();
  EXPECT_EQ(app->_active_btn, last);
  EXPECT_EQ(qobject_cast<Screen*>(app->current_frame)->id(), ScreenId::reports);
}

}  // namespace
