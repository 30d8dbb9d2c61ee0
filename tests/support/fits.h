/*
 * Collects the visible labels, buttons, line edits and combo boxes of a screen, then holds each
 * against its parent, the screen, its own text width and its siblings. Failures are reported per
 * widget by object name and class, so one run lists them all. Line edits and combo boxes are
 * checked for position only, not for text width.
 */
#pragma once
// Checks that a screen shows every text whole at the size it has: nothing runs past its parent or
// under a neighbour, and one-line texts fit their widget or are elided with the whole text as tooltip.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <vector>

#include "ui/shell/eliding.h"

namespace testsupport {

inline void expect_texts_fit(QWidget* screen) {
  QWidget* window = screen->window();
  EXPECT_TRUE(window->rect().contains(QRect(screen->mapTo(window, QPoint()), screen->size())))
      << "the screen is wider or taller than its window";
  std::vector<QWidget*> shown;
  // Visibility is judged relative to the screen, so pages hidden inside it are left out. Children
  // of a combo box, such as the line edit of an editable one, lie within it by design and would
  // count as overlaps.
  for (QWidget* widget : screen->findChildren<QWidget*>())
    if (widget->isVisibleTo(screen) &&
        (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
         qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)) &&
        !qobject_cast<QComboBox*>(widget->parentWidget()))
      shown.push_back(widget);
  // Without this, a screen with nothing to check would pass.
  ASSERT_FALSE(shown.empty());
  for (QWidget* widget : shown) {
    const std::string name =
        widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")";
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
        << name << " runs past its parent";
    const QRect on_screen(widget->mapTo(screen, QPoint()), widget->size());
    EXPECT_TRUE(screen->rect().contains(on_screen)) << name << " runs off the screen";
    const QFontMetrics metrics(widget->font());
    if (auto* elided = qobject_cast<ElidingLabel*>(widget)) {
      // A shortened label must offer its whole text as tooltip, and an unshortened one must have
      // none.
      EXPECT_EQ(elided->toolTip(), elided->is_elided() ? elided->text() : QString()) << name;
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap()) {
      EXPECT_LE(metrics.horizontalAdvance(label->text()), label->contentsRect().width()) << name;
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_LE(metrics.horizontalAdvance(button->text()), button->width()) << name;
    }
    for (QWidget* other : shown) {
      // Geometry is relative to the parent, so only siblings can be compared.
      if (other == widget || other->parentWidget() != widget->parentWidget()) continue;
      EXPECT_FALSE(widget->geometry().intersects(other->geometry()))
          << name << " lies under " << other->objectName().toStdString();
    }
  }
}

}  // namespace testsupport
