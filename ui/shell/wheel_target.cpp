#include "ui/shell/wheel_target.h"

#include <QApplication>
#include <QWheelEvent>

#include "ui/shell/scrollable_frame.h"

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
  if (event->type() != QEvent::Wheel || !target_) return QObject::eventFilter(watched, event);
  const int units = units_for_delta(static_cast<QWheelEvent*>(event)->angleDelta().y());
  if (units != 0) target_->scroll_units(units);
  // Taken whole: the target alone scrolls, once per event.
  return true;
}
