#include "ui/shell/screen.h"

#include <QVBoxLayout>

Screen::Screen(const ScreenContext& context, ScreenId id, const QString& name)
    : QWidget(context.navigator->content_area()), column(new QVBoxLayout(this)), context_(context), id_(id) {
  setObjectName(name);
  // Set before any child exists, so the application style sheet paints it once.
  setProperty("screen_frame", true);
  setAttribute(Qt::WA_StyledBackground, true);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}
