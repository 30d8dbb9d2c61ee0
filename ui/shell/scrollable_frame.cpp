#include "ui/shell/scrollable_frame.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

ScrollableFrame::ScrollableFrame(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("scrollable_frame"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Painted by the application style sheet (theme.cpp).
  viewport()->setObjectName(QStringLiteral("scroll_viewport"));
  // The bar would scroll by wheel on its own, even once this area is no longer the target.
  verticalScrollBar()->installEventFilter(this);

  auto* area = new QWidget;
  area->setObjectName(QStringLiteral("scroll_inner"));
  area->setAttribute(Qt::WA_StyledBackground, true);
  setWidget(area);  // also watches the inner area's resizes to keep the scroll range right
}

void ScrollableFrame::scroll_units(int units) {
  QScrollBar* bar = verticalScrollBar();
  const int step = static_cast<int>(units * 0.1 * viewport()->height());
  bar->setValue(bar->value() + step);
}

bool ScrollableFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
    // Swallowed whole, so no area around this one scrolls in its place either.
    event->accept();
    return true;
  }
  const bool handled = QScrollArea::eventFilter(watched, event);
  // The content's layout changed: its height may differ now.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) fit_inner();
  return handled;
}

void ScrollableFrame::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fit_inner();
}

void ScrollableFrame::wheelEvent(QWheelEvent* event) {
  // Scrolling by wheel belongs to WheelTarget alone: an area that is not the target stays put.
  event->ignore();
}

void ScrollableFrame::fit_inner() {
  QWidget* area = widget();
  if (!area) return;
  // As wide as the visible part, so nothing of the content lies under the scroll bar.
  const int width = viewport()->width();
  int height = area->hasHeightForWidth() ? area->heightForWidth(width) : area->sizeHint().height();
  height = std::max({height, area->minimumSizeHint().height(), 0});
  if (area->size() != QSize(width, height)) area->resize(width, height);
}
