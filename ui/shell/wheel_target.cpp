#include "ui/shell/wheel_target.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

#include "ui/shell/scrollable_frame.h"

namespace {

// The scrolling view nearest around `widget` (itself, or the view whose viewport or bar it lies
// in), stopping at the window.
QAbstractScrollArea* view_around(QWidget* widget) {
  for (QWidget* up = widget; up; up = up->isWindow() ? nullptr : up->parentWidget())
    if (auto* view = qobject_cast<QAbstractScrollArea*>(up)) return view;
  return nullptr;
}

// A list under the pointer that this turn of the wheel can move: a view other than a
// scrollable area, with a range on the bar of the wheel's direction.
QAbstractScrollArea* list_for(QWidget* under, const QWheelEvent& wheel) {
  QAbstractScrollArea* view = view_around(under);
  if (!view || qobject_cast<ScrollableFrame*>(view)) return nullptr;
  const QPoint delta = wheel.angleDelta();
  const QScrollBar* bar =
      std::abs(delta.x()) > std::abs(delta.y()) ? view->horizontalScrollBar() : view->verticalScrollBar();
  return bar && bar->maximum() > bar->minimum() ? view : nullptr;
}

}  // namespace

WheelTarget::WheelTarget(QObject* parent) : QObject(parent) {}

WheelTarget* WheelTarget::instance() {
  static QPointer<WheelTarget> filter;
  if (!filter) {
    filter = new WheelTarget(qApp);
    qApp->installEventFilter(filter);
  }
  return filter;
}

void WheelTarget::set(ScrollableFrame* area) { instance()->target_ = area; }

ScrollableFrame* WheelTarget::current() { return instance()->target_; }

bool WheelTarget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
  auto* wheel = static_cast<QWheelEvent*>(event);
  auto* receiver = qobject_cast<QWidget*>(watched);
  // Qt hands a turn the list did not take on to the widgets around it; what is under the pointer
  // decides, not which widget the turn reached.
  QWidget* under = QApplication::widgetAt(wheel->globalPosition().toPoint());
  if (!under || !receiver || under->window() != receiver->window()) under = receiver;
  if (QAbstractScrollArea* list = list_for(under, *wheel)) {
    const bool inside = receiver && (receiver == list || list->isAncestorOf(receiver));
    // Inside: the list scrolls itself. Beyond it: the turn ran past the list's end.
    return !inside;
  }
  if (!target_) return false;
  const int units = units_for_delta(wheel->angleDelta().y());
  if (units != 0) target_->scroll_units(units);
  // Taken whole: the target alone scrolls, once per event.
  return true;
}
