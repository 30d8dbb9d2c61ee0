/*
 * Filters Polish events for the whole application: line edits first lose the default length limit,
 * then they and tree views take their font from the type scale. The filter returns false
 * throughout, so normal polishing goes on.
 */
#include "ui/shell/theme_polish.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>
#include <limits>

#include "ui/shell/type_scale.h"

namespace {

constexpr int kToolkitDefaultMaxLength = 32767;

}  // namespace

ThemePolish::ThemePolish(QObject* parent) : QObject(parent) {}

void ThemePolish::install() {
  static QPointer<ThemePolish> filter;
  if (filter) return;
  filter = new ThemePolish(qApp);
  qApp->installEventFilter(filter);
}

bool ThemePolish::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Polish || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  auto* entry = qobject_cast<QLineEdit*>(widget);
  // This comes before the early returns below, so entries with their own font and the text parts
  // of drop-downs and spin boxes are covered too. A limit other than 32,767 stays.
  if (entry && entry->maxLength() == kToolkitDefaultMaxLength)
    entry->setMaxLength(std::numeric_limits<int>::max());
  if (widget->testAttribute(Qt::WA_SetFont)) return false;
  if (entry) {
    // The text part of a drop-down or spin box follows its owner instead.
    QWidget* owner = widget->parentWidget();
    if (qobject_cast<QComboBox*>(owner) || qobject_cast<QAbstractSpinBox*>(owner)) return false;
    widget->setFont(font_of(TypeRole::entry));
  } else if (qobject_cast<QTreeView*>(widget)) {
    widget->setFont(font_of(TypeRole::list));
  }
  return false;
}
