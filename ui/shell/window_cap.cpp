#include "ui/shell/window_cap.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Room for the window itself: the area less the frame the window manager draws around it.
QSize room_for(const QWidget* window) {
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  const QSize area = available_area(window).size() - frame;
  return area.expandedTo(QSize(1, 1));
}

bool is_capped_kind(const QWidget* widget) {
  // The main window sizes itself to the screen and is resized on purpose (tests at a given size).
  if (!widget->isWindow() || widget->inherits("QMainWindow")) return false;
  const Qt::WindowType type = widget->windowType();
  return type == Qt::Window || type == Qt::Dialog;
}

class WindowCap : public QObject {
 public:
  explicit WindowCap(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || busy_ || !is_capped_kind(widget)) return false;
    const QSize room = room_for(widget);
    const bool too_big = widget->width() > room.width() || widget->height() > room.height();
    // A resize within the content's minimum is someone's choice (a test at a given size, the
    // user); only growth the content forces, or a window shown too large, is capped.
    const bool forced = widget->minimumWidth() > room.width() || widget->minimumHeight() > room.height();
    if (too_big && (type == QEvent::Show || forced)) {
      busy_ = true;
      cap_to_screen(widget);
      busy_ = false;
    }
    return false;
  }

 private:
  bool busy_ = false;
};

}  // namespace

QRect available_area(const QWidget* widget) {
  QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
}

void cap_to_screen(QWidget* widget) {
  if (!widget) return;
  QWidget* window = widget->window();
  const QSize room = room_for(window);
  if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height()) {
    // The layout would raise the minimum again on its next pass.
    if (QLayout* layout = window->layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
    window->setMinimumSize(window->minimumSize().boundedTo(room));
  }
  if (window->width() > room.width() || window->height() > room.height())
    window->resize(window->size().boundedTo(room));
  const QRect area = available_area(window);
  const QRect frame = window->frameGeometry();
  if (!area.contains(frame)) {
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    window->move(x, y);
  }
}

void install_window_cap() {
  static QPointer<WindowCap> cap;
  if (cap || !qApp) return;
  cap = new WindowCap(qApp);
  qApp->installEventFilter(cap);
}
