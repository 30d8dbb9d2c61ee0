#pragma once

#include <QGraphicsView>

// The drawing surface of VisualChart: scene coordinates map 1:1 onto the view from its
// top-left corner, with no scroll bars, and it asks for a height of 180 px.
class ChartCanvas : public QGraphicsView {
  Q_OBJECT
 public:
  explicit ChartCanvas(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {300, 180}; }
  QSize minimumSizeHint() const override { return {0, 0}; }
};
