/*
 * Feeds windows, message boxes, labels and buttons texts far too long for them and checks that
 * they stay on the screen and that the whole text can still be reached. The fixture installs the
 * window cap first; it acts while events are processed, so the tests run the event loop after each
 * show, resize or change of text before measuring. Message boxes shorten the text and keep the
 * original under details, eliding widgets keep it in text() and the tooltip. The OneLine tests
 * need no cap: they check how line breaks and control characters are turned into a single line.
 */
#include "ui/shell/window_cap.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "ui/shell/eliding.h"
#include "ui/shell/message_box.h"

namespace {

// Uses the frame's geometry, so the title bar and borders must fit too, and checks the position as
// well as the size: a small window partly off the edge fails.
void expect_on_screen(QWidget* window) {
  const QRect area = available_area(window);
  EXPECT_TRUE(area.contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " at "
      << window->frameGeometry().x() << "," << window->frameGeometry().y() << " in " << area.width() << "x"
      << area.height();
}

class WindowCapTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so one run of the program installs the cap several
  // times.
  void SetUp() override { install_window_cap(); }
};

TEST_F(WindowCapTest, AChildWindowNeverGrowsPastTheScreen) {
  // A label without word wrap asks for its whole text as minimum width, and the layout passes that
  // on to the dialog, so this would force a window many screens wide.
  const QString pasted(5000, u'W');
  QDialog shown_long;  // too wide from the start
  (new QVBoxLayout(&shown_long))->addWidget(new QLabel(pasted));
  shown_long.show();
  QCoreApplication::processEvents();
  expect_on_screen(&shown_long);

  QDialog grows;  // fits when shown, then a pasted name widens its content
  auto* name = new QLabel(QStringLiteral("Ann"));
  (new QVBoxLayout(&grows))->addWidget(name);
  // Away from the corner, so that after growing the dialog can also fail by running over the right
  // edge from where it stands.
  grows.move(300, 300);
  grows.show();
  QCoreApplication::processEvents();
  expect_on_screen(&grows);
  // The new minimum width reaches the dialog through a posted layout request, which is handled in
  // the processEvents() that follows.
  name->setText(pasted);
  QCoreApplication::processEvents();
  expect_on_screen(&grows);

  // A size chosen on purpose, within the content's minimum, is left as it is.
  QWidget chosen;
  chosen.show();
  QCoreApplication::processEvents();
  // Larger than the screen in both directions, but nothing inside the widget demands it, so the
  // size comes from the resize() call alone.
  const QSize bigger = available_area(&chosen).size() + QSize(300, 200);
  chosen.resize(bigger);
  QCoreApplication::processEvents();
  EXPECT_EQ(chosen.size(), bigger);
}

TEST_F(WindowCapTest, BoxesShortenOverLongTextsAndKeepTheWholeTextUnderDetails) {
  const QString name(252000, u'N');
  // A single endless line; the 500 short lines below test the height instead.
  const QString question = QStringLiteral("Delete student '%1'?").arg(name);
  QStringList many;
  for (int i = 0; i < 500; ++i) many << QStringLiteral("line %1").arg(i);
  // A name of astral characters is never cut inside one of them.
  QString emoji;
  for (int i = 0; i < 400; ++i) emoji += QStringLiteral("😀");

  for (const QString& text : {question, many.join(u'\n'), emoji}) {
    const QString shown = box_text(text);
    // The bound allows kBoxLines + 1 lines, each of kBoxLineChars characters and a line break.
    EXPECT_LT(shown.size(), (kBoxLineChars + 1) * (kBoxLines + 1));
    for (const QString& line : shown.split(u'\n')) EXPECT_LE(line.size(), kBoxLineChars);
    // Each emoji is two UTF-16 units. A cut between them would leave half a pair, which makes the
    // string invalid.
    EXPECT_TRUE(shown.isValidUtf16());
    auto box = make_message_box(QMessageBox::Question, nullptr, QStringLiteral("Confirm"), text,
                                QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box->text(), shown);
    // The details hold the text as given, not the shortened one, so nothing is lost to the user.
    EXPECT_EQ(box->detailedText(), text);
    box->show();
    QCoreApplication::processEvents();
    expect_on_screen(box.get());
  }
  // The cut falls inside the name: the start says what is asked and the closing quote and question
  // mark stay.
  EXPECT_TRUE(box_text(question).startsWith("Delete student 'NNN"));
  EXPECT_TRUE(box_text(question).endsWith("NNN'?")) << "the end of the question stays";
  EXPECT_TRUE(box_text(many.join(u'\n')).startsWith("line 0\nline 1\n"));

  const QString plain = QStringLiteral("Student 'Ram Thapa' deleted.");
  EXPECT_EQ(box_text(plain), plain);
  auto box =
      make_message_box(QMessageBox::Information, nullptr, QStringLiteral("Success"), plain, QMessageBox::Ok);
  EXPECT_EQ(box->text(), plain);
  // A text shown whole needs no details; an empty one also keeps QMessageBox from adding its
  // details button.
  EXPECT_TRUE(box->detailedText().isEmpty());
}

TEST_F(WindowCapTest, ElidedTextsEndInAnEllipsisWithTheWholeTextAsTooltip) {
  const QString whole = QStringLiteral("Rs. 15,049,600 collected from 1,204 students this month");
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* label = new ElidingLabel(whole);
  auto* button = new ElidingButton(QStringLiteral("➕ ADD FEE TO SELECTED"));
  row->addWidget(label);
  row->addWidget(button);
  // Too narrow for either text, so both widgets have to shorten theirs.
  window.resize(160, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  struct Case {
    QWidget* widget;
    QString text, shown, tooltip;
    bool elided;
  };
  // Reads both widgets afresh on each call: a Case holds copies, which would be out of date after
  // the window is resized.
  auto read = [&] {
    return std::vector<Case>{
        {label, label->text(), label->shown_text(), label->toolTip(), label->is_elided()},
        {button, button->text(), button->shown_text(), button->toolTip(), button->is_elided()}};
  };
  for (const Case& narrow : read()) {
    SCOPED_TRACE(narrow.widget->metaObject()->className());
    EXPECT_TRUE(narrow.elided);
    EXPECT_TRUE(narrow.shown.endsWith(u'…')) << narrow.shown.toStdString();
    EXPECT_EQ(narrow.tooltip, narrow.text);
    // An ellipsis alone is not enough: the shortened text must also fit the widget's width in its
    // own font.
    EXPECT_LE(narrow.widget->fontMetrics().horizontalAdvance(narrow.shown), narrow.widget->width());
  }
  // Shortening affects what is painted; code that reads the label still gets the full text.
  EXPECT_EQ(label->text(), whole);

  // With room for both texts the tooltip has to go again, as it would only repeat what is shown.
  window.resize(1000, 60);
  QCoreApplication::processEvents();
  for (const Case& wide : read()) {
    SCOPED_TRACE(wide.widget->metaObject()->className());
    EXPECT_FALSE(wide.elided);
    EXPECT_EQ(wide.shown, wide.text);
    EXPECT_TRUE(wide.tooltip.isEmpty());
  }

  // A tooltip of the caller's own is kept.
  label->setToolTip(QStringLiteral("Collected this month"));
  window.resize(160, 60);
  QCoreApplication::processEvents();
  EXPECT_TRUE(label->is_elided());
  EXPECT_EQ(label->toolTip(), "Collected this month");
}

}  // namespace

TEST(OneLine, LineBreaksBecomeAMarkAndOtherControlsASpace) {
  struct Case {
    QString text, shown;
  };
  // A carriage return with a line feed counts as one break and gives one mark; a lone carriage
  // return, U+2028 and U+0085 give one each. Tab, escape and delete each become a space: "Sita\tR"
  // turns into "Sita R".
  const QString mark(QChar(0x21b5));
  for (const Case& c : {Case{"Sita Rai", "Sita Rai"}, Case{"Sita\nRai", "Sita" + mark + "Rai"},
                        Case{"Sita\r\nRai\r", "Sita" + mark + "Rai" + mark},
                        Case{QStringLiteral("Sita\u2028Rai\u0085"), "Sita" + mark + "Rai" + mark},
                        Case{QStringLiteral("Sita\tR\u001bai\u007f"), "Sita R ai "},
                        Case{QStringLiteral("सीता राई"), QStringLiteral("सीता राई")}}) {
    EXPECT_EQ(one_line(c.text), c.shown) << c.text.toStdString();
  }
  // A quoted name is one line too, and never longer than a question quotes.
  const QString pasted = QStringLiteral("Sita\n").repeated(100);
  EXPECT_FALSE(quoted(pasted).contains(u'\n'));
  // The 500 characters pasted stay 500 after each break becomes a mark, so the result is cut to
  // exactly the limit.
  EXPECT_EQ(quoted(pasted).size(), kQuotedLength);
}

TEST(OneLine, ALabelWithLineBreaksStaysOneLineHighAndShowsTheWholeTextAsTooltip) {
  ElidingLabel plain(QStringLiteral("Sita Rai Kathmandu"));
  ElidingLabel broken(QStringLiteral("Sita\nRai\nKathmandu"));
  // A line break left in the text would make the label three lines high and push apart the row it
  // stands in.
  EXPECT_EQ(broken.sizeHint().height(), plain.sizeHint().height());
  EXPECT_EQ(broken.minimumSizeHint().height(), plain.minimumSizeHint().height());
  // At its own size hint nothing is elided. The tooltip is there because the marks make the shown
  // text differ from the real one.
  broken.resize(broken.sizeHint());
  EXPECT_EQ(broken.shown_text(), QStringLiteral("Sita↵Rai↵Kathmandu"));
  EXPECT_EQ(broken.toolTip(), broken.text());
}
