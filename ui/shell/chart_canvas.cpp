#include "ui/shell/chart_canvas.h"

#include <QGraphicsScene>

ChartCanvas::ChartCanvas(QWidget* parent) : QGraphicsView(parent) {
  setObjectName(QStringLiteral("chart_canvas"));
  setScene(new QGraphicsScene(this));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Scene point (0, 0) is the view's top-left corner, so scene coordinates are view pixels.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setBackgroundBrush(Qt::white);
  setRenderHint(QPainter::Antialiasing);
  setRenderHint(QPainter::TextAntialiasing);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}
