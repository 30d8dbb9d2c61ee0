#include "ui/shell/screen.h"

#include <QFrame>
#include <QVBoxLayout>

#include "ui/shell/attendance_app.h"

Screen::Screen(AttendanceApp* main_window, const QString& name)
    : QWidget(main_window->main_content), app(main_window), column(new QVBoxLayout(this)) {
  setObjectName(name);
  // Set before any child exists, so the application style sheet paints it once.
  setProperty("screen_frame", true);
  setAttribute(Qt::WA_StyledBackground, true);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}
