/*
 * An application-wide event filter sets Helvetica on line edits (12 points) and tree views (11
 * points) at their Polish event, then lets the event go on to the widget.
 */
#include "ui/shell/theme_fonts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

ThemeFonts::ThemeFonts(QObject* parent) : QObject(parent) {}

void ThemeFonts::install() {
  // The filter is a child of the application and dies with it; the QPointer then turns null, so
  // install() can make a new one for a later application.
  static QPointer<ThemeFonts> filter;
  if (filter) return;
  filter = new ThemeFonts(qApp);
  qApp->installEventFilter(filter);
}

bool ThemeFonts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->testAttribute(Qt::WA_SetFont)) return false;
  if (qobject_cast<QLineEdit*>(widget)) {
    // The text part of a drop-down or spin box follows its owner instead.
    QWidget* owner = widget->parentWidget();
    if (qobject_cast<QComboBox*>(owner) || qobject_cast<QAbstractSpinBox*>(owner)) return false;
    widget->setFont(QFont(QStringLiteral("Helvetica"), 12));
  } else if (qobject_cast<QTreeView*>(widget)) {
    widget->setFont(QFont(QStringLiteral("Helvetica"), 11));
  }
  return false;
}
