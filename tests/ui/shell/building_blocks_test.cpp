/*
 * Checks the shared pieces that screens are put together from: the scrollable area, the titled
 * panel, the labelled field and the themed button. The scrolling tests send wheel events to chosen
 * widgets and then read the scroll bar, because the newest area takes the wheel wherever the
 * pointer is, except over a list that can move itself. The tests of looks apply the theme first,
 * show the widgets in a holder and read fonts, palettes and painted pixels.
 */
#include "ui/shell/building_blocks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

#include "ui/shell/list_view.h"
#include "ui/shell/scrollable_frame.h"
#include "ui/shell/theme.h"
#include "ui/shell/wheel_target.h"

namespace {

void wheel(QWidget* over, int delta) {
  const QPointF at = QPointF(over->rect().center());
  // The turn is given as an angle with no pixel distance; 120 is one notch of a common wheel, and
  // a negative value scrolls down.
  QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(over, &event);
}

// A turn with the pointer over `pointer` that reaches `receiver`, as Qt hands a turn the widget under
// the pointer did not take on to the widgets around it.
void wheel_reaching(QWidget* receiver, QWidget* pointer, int delta) {
  // The place is worked out over the pointer's widget and then translated for the receiver. The
  // global position therefore still lies over the first widget, from which the handler can tell
  // where the turn began.
  const QPointF global = pointer->mapToGlobal(QPointF(pointer->rect().center()));
  QWheelEvent event(receiver->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(receiver, &event);
}

QString pixel(QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at).name(); }

// A shown holder window with a scrollable area whose content asks for `content_height`.
struct Scrolled {
  // Owns everything below it; the three plain pointers are valid for as long as this window lives.
  std::unique_ptr<QWidget> holder;
  QWidget* inner = nullptr;
  ScrollableFrame* area = nullptr;
  QVBoxLayout* content = nullptr;

  // With the default size the visible part is 300 high, which makes one wheel unit 30 pixels.
  explicit Scrolled(int content_height, QSize size = {400, 300}) : holder(std::make_unique<QWidget>()) {
    holder->resize(size);
    inner = setup_scrollable_frame(holder.get());
    area = holder->findChild<ScrollableFrame*>();
    content = new QVBoxLayout(inner);
    // No margins, so the content is exactly as high as the block put into it.
    content->setContentsMargins(0, 0, 0, 0);
    auto* block = new QWidget;
    block->setFixedHeight(content_height);
    content->addWidget(block);
    holder->show();
    // The layout must be final before a test reads sizes or scroll limits, so the window is shown
    // and pending events are handled here. EXPECT is used because ASSERT cannot return from a
    // constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(holder.get()));
    QCoreApplication::processEvents();
  }

  int offset() const { return area->verticalScrollBar()->value(); }
  void scroll_to(int value) { area->verticalScrollBar()->setValue(value); }
};

TEST(ScrollableFrameTest, WheelScrollsByTenthsOfTheVisibleHeight) {
  Scrolled scrolled(1000);
  ASSERT_EQ(scrolled.area->viewport()->height(), 300);  // one unit is 30 px
  // A turn over a separate window also scrolls the area, since the target does not depend on where
  // the pointer is.
  QLineEdit elsewhere;                                  // any widget of any window
  elsewhere.show();

  // From offset 300, each whole 120 moves one unit of 30, and the remainder is dropped towards
  // zero. For example, -359 counts as two notches and gives 360, not 390, while 119 and -119 move
  // nothing. The bar runs from 0 to 700, so no case is cut off by an end.
  const struct {
    int delta;
    int offset_after;
  } cases[] = {{120, 270}, {-120, 330}, {240, 240},  {-240, 360}, {-359, 360},
               {360, 210}, {119, 300},  {-119, 300}, {60, 300},   {0, 300}};
  for (const auto& c : cases) {
    for (QWidget* over : {static_cast<QWidget*>(scrolled.inner), static_cast<QWidget*>(&elsewhere),
                          static_cast<QWidget*>(scrolled.area->verticalScrollBar())}) {
      SCOPED_TRACE(testing::Message() << "delta " << c.delta << " over " << over->metaObject()->className());
      // Put back before each turn, so that no case depends on the one before it.
      scrolled.scroll_to(300);
      wheel(over, c.delta);
      EXPECT_EQ(scrolled.offset(), c.offset_after);
      // The content itself moves up by the offset, so the bar's value is matched by what is seen.
      EXPECT_EQ(scrolled.inner->y(), -c.offset_after);
    }
  }
}

TEST(ScrollableFrameTest, ContentShorterThanTheViewDoesNotScroll) {
  Scrolled scrolled(50);
  // 50 pixels of content fit in 300, so the bar has no range and neither the wheel nor a page step
  // can move it.
  EXPECT_EQ(scrolled.area->verticalScrollBar()->maximum(), 0);
  wheel(scrolled.inner, -240);
  scrolled.area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(scrolled.offset(), 0);
  EXPECT_EQ(scrolled.inner->y(), 0);
}

TEST(ScrollableFrameTest, OnlyTheNewestAreaScrollsAndNoneOnceItIsDestroyed) {
  Scrolled screen(1000);
  // Made on the heap so that it can be destroyed in the middle of the test while the older area
  // lives on.
  auto* child_window = new Scrolled(1000);
  QScrollBar* screen_bar = screen.area->verticalScrollBar();
  wheel(screen.inner, -120);
  wheel(screen_bar, -120);
  EXPECT_EQ(screen.offset(), 0);
  // Both turns were made over the older area, one of them over its bar, yet they moved the newest
  // one by two units of 30.
  EXPECT_EQ(child_window->offset(), 60);

  delete child_window;  // the edit window closes
  // The target is cleared rather than handed back to the older area; it stays empty until another
  // area is made.
  EXPECT_EQ(WheelTarget::current(), nullptr);
  for (QWidget* over : {screen.inner, screen.area->viewport(), static_cast<QWidget*>(screen_bar)}) {
    SCOPED_TRACE(over->metaObject()->className());
    wheel(over, -120);
    EXPECT_EQ(screen.offset(), 0) << "the area behind does not scroll, not even by its own bar";
  }

  // A new area becomes the target at once, even for a turn over the older one.
  Scrolled next(1000);
  wheel(screen.inner, -120);
  EXPECT_EQ(next.offset(), 30);
  EXPECT_EQ(screen.offset(), 0);
}

TEST(ScrollableFrameTest, AListUnderThePointerScrollsItselfTheAreaElsewhere) {
  Scrolled scrolled(1000, {400, 600});  // one unit is 60 px
  // Counts up the insert positions, so the lists and the label line up in order above the tall
  // block already in the layout.
  int next_place = 0;
  auto make_list = [&](int rows) {
    auto* list = new ListView(nullptr, {{"Name", 200}});
    std::vector<ListRow> cells;
    cells.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) cells.push_back({{QString::number(i)}, {}});
    list->set_rows(std::move(cells));
    // At a fixed height of 200, fifty rows overflow and two do not, which gives one list that can
    // scroll and one that cannot.
    list->setFixedHeight(200);
    scrolled.content->insertWidget(next_place++, list);
    return list;
  };
  ListView* long_list = make_list(50);
  auto* beside = new QLabel(QStringLiteral("beside"));
  scrolled.content->insertWidget(next_place++, beside);
  ListView* short_list = make_list(2);
  QCoreApplication::processEvents();
  QScrollBar* rows = long_list->verticalScrollBar();
  ASSERT_GT(rows->maximum(), 0);
  EXPECT_TRUE(rows->isVisible()) << "rows out of sight show a bar";

  wheel(long_list->viewport(), -120);
  EXPECT_GT(rows->value(), 0);
  // The list used the turn, so the area behind it must not move as well.
  EXPECT_EQ(scrolled.offset(), 0);
  const int moved = rows->value();
  wheel(long_list->viewport(), 120);
  EXPECT_LT(rows->value(), moved);
  wheel(rows, -120);  // over the list's own bar
  EXPECT_GT(rows->value(), 0);
  EXPECT_EQ(scrolled.offset(), 0);

  // A turn past the list's end, handed on to the widgets around it, moves nothing else.
  rows->setValue(rows->maximum());
  // The list is already at its end. The area still has to stay put, because the pointer is over a
  // list that is able to scroll, if not in this direction.
  wheel_reaching(scrolled.inner, long_list->viewport(), -120);
  EXPECT_EQ(scrolled.offset(), 0);

  // Where no list that can move is under the pointer, the newest area scrolls.
  wheel(beside, -120);
  EXPECT_EQ(scrolled.offset(), 60);
  wheel(short_list->viewport(), -120);
  // The short list has nothing to scroll, so its turn goes to the area: a second unit of 60 on top
  // of the first.
  EXPECT_EQ(scrolled.offset(), 120);
  EXPECT_EQ(rows->value(), rows->maximum());
}

TEST(ScrollableFrameTest, InnerAreaIsAsWideAsTheVisiblePartAndAsHighAsItsContent) {
  auto holder = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(holder.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* heading = new QLabel("heading");
  heading->setFixedHeight(40);
  column->addWidget(heading);
  // The holder already has a layout with a heading in it, and the area is added below: 400 less
  // the heading's 40 leaves 360.
  QWidget* inner = setup_scrollable_frame(holder.get());
  auto* area = holder->findChild<ScrollableFrame*>();
  auto* content = new QVBoxLayout(inner);
  content->setContentsMargins(0, 0, 0, 0);
  auto* block = new QWidget;
  block->setFixedHeight(700);
  content->addWidget(block);
  holder->resize(500, 400);
  holder->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(holder.get()));

  // The widths shrink and then grow, so an inner area that follows in one direction only would be
  // caught.
  for (int width : {500, 320, 900}) {
    SCOPED_TRACE(width);
    holder->resize(width, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->geometry(), QRect(0, 40, width, 360)) << "the area takes the room the holder has left";
    EXPECT_EQ(inner->width(), area->viewport()->width());
    // The bar takes its width from the visible part instead of covering the content's right edge.
    EXPECT_EQ(inner->width() + area->verticalScrollBar()->width(), width)
        << "nothing lies under the scroll bar";
    EXPECT_EQ(inner->height(), 700);
  }

  auto* more = new QWidget;
  more->setFixedHeight(300);
  content->addWidget(more);
  QCoreApplication::processEvents();
  EXPECT_EQ(inner->height(), 700 + content->spacing() + 300);
  // The scroll range is what does not fit: the content's height less the visible height, worked
  // out anew after the content grew.
  EXPECT_EQ(area->verticalScrollBar()->maximum(), inner->height() - area->viewport()->height());
}

TEST(BuildingBlocksTest, PanelHasABorderATitleStripAndAPaddedWhiteContentArea) {
  apply_theme();  // the blocks' looks are rules of the one application style sheet
  QWidget holder;
  auto* column = new QVBoxLayout(&holder);
  auto [panel, content] = build_panel(&holder, "➕ New Staff", "#2980b9");
  EXPECT_EQ(panel->parentWidget(), &holder);
  // The panel is a child of the holder but is not yet in its layout, hence the -1.
  EXPECT_EQ(column->indexOf(panel), -1) << "the caller places the panel";
  column->addWidget(panel);
  auto* inside = new QVBoxLayout(content);
  inside->setContentsMargins(0, 0, 0, 0);
  auto* child = new QLabel("x");
  inside->addWidget(child);
  holder.resize(400, 300);
  holder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));

  auto* title = panel->findChild<QLabel*>("panel_title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "➕ New Staff");
  EXPECT_EQ(title->font().pointSize(), 10);
  EXPECT_TRUE(title->font().bold());
  EXPECT_EQ(title->palette().color(QPalette::WindowText).name(), "#ffffff");
  // The strip stops one pixel short on each side, where the border is.
  EXPECT_EQ(title->width(), panel->width() - 2);

  EXPECT_EQ(pixel(panel, {0, panel->height() / 2}), "#d2d6de");
  EXPECT_EQ(pixel(panel, {panel->width() - 1, panel->height() - 1}), "#d2d6de");
  EXPECT_EQ(pixel(panel, {3, 2}), "#2980b9");
  // QRect::bottom() is the last row inside the rectangle, so the content begins on the row after
  // it, with no gap.
  EXPECT_EQ(content->geometry().top(), title->geometry().bottom() + 1);
  EXPECT_EQ(pixel(content, {5, content->height() - 5}), "#ffffff");
  // The layout's own margins were set to zero above, so the 15 pixels on each axis come from the
  // content area's padding.
  EXPECT_EQ(child->pos(), QPoint(15, 15));
}

TEST(BuildingBlocksTest, FieldsOfBothKinds) {
  apply_theme();
  QWidget holder;
  auto* column = new QVBoxLayout(&holder);
  auto [entry_field, entry_input] = render_field(&holder, "Full Name");
  auto [combo_field, combo_input] = render_field(&holder, "Course", FieldKind::combo, {"Python", "Java"});
  auto [empty_field, empty_input] = render_field(&holder, "Batch", FieldKind::combo, {});
  for (QFrame* field : {entry_field, combo_field, empty_field}) column->addWidget(field);
  holder.resize(600, 300);
  holder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));

  auto* entry = qobject_cast<QLineEdit*>(entry_input);
  ASSERT_NE(entry, nullptr);
  auto* label = entry_field->findChild<QLabel*>("field_label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Full Name");
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->font().pointSize(), 10);
  EXPECT_EQ(label->palette().color(QPalette::WindowText).name(), "#4b5563");
  // One step past the label's last row and then a gap of two pixels.
  EXPECT_EQ(entry->y(), label->geometry().bottom() + 1 + 2);
  EXPECT_EQ(entry->width(), entry_field->width());
  // A minimum and not an exact width: the entry has room for 22 characters and still stretches
  // with the field.
  EXPECT_GE(entry->minimumWidth(), text_width(entry, 22));
  EXPECT_EQ(entry->font().pointSize(), 12);
  EXPECT_EQ(pixel(entry_field, {entry_field->width() - 2, 2}), "#ffffff");

  auto* combo = qobject_cast<QComboBox*>(combo_input);
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->count(), 2);
  // The first option is selected from the start.
  EXPECT_EQ(combo->currentText(), "Python");
  EXPECT_EQ(combo->minimumContentsLength(), 20);

  auto* empty = qobject_cast<QComboBox*>(empty_input);
  ASSERT_NE(empty, nullptr);
  // With no options there is nothing to select, so the index is -1 and the text is empty.
  EXPECT_EQ(empty->currentIndex(), -1);
  EXPECT_EQ(empty->currentText(), QString());
}

TEST(BuildingBlocksTest, ThemedButtonIsBlueAndDarkerUnderThePointer) {
  apply_theme();
  QWidget holder;
  auto* column = new QVBoxLayout(&holder);
  QPushButton* themed = make_themed_button("🔍 Search");
  auto* plain = new QPushButton("CLOSE");
  // The button was made without a parent; adding it to the layout gives it to the holder, which
  // deletes it.
  column->addWidget(themed);
  column->addWidget(plain);
  holder.resize(300, 200);
  holder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));

  // Read close to the corner, where the background shows and the caption does not reach.
  EXPECT_EQ(pixel(themed, {3, 3}), "#3498db");
  EXPECT_EQ(themed->palette().color(QPalette::ButtonText).name(), "#ffffff");
  EXPECT_EQ(themed->font().pointSize(), 11);
  EXPECT_TRUE(themed->font().bold());
  EXPECT_NE(pixel(plain, {plain->width() / 2, 3}), "#3498db");

  // From outside the button, whatever an earlier test left the pointer over.
  QTest::mouseMove(plain, plain->rect().center());
  QTest::mouseMove(themed, themed->rect().center());
  QCoreApplication::processEvents();
  // Makes sure that Qt registered the pointer before the darker colour is expected.
  ASSERT_TRUE(themed->underMouse());
  EXPECT_EQ(pixel(themed, {3, 3}), "#2980b9");
}

}  // namespace
