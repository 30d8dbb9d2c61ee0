#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <vector>

#include "store/types.h"
#include "ui/shell/chart_canvas.h"
#include "ui/shell/palette.h"

class QFrame;
class QGraphicsScene;

// A titled bar chart: one bar per value, scaled to the largest, the label under the bar and
// the value above it. The object lives as long as its frame, so it can serve as the context
// of the timer that draws it.
class VisualChart : public QObject {
  Q_OBJECT
 public:
  // Builds the chart's widgets; the caller places `frame` in `parent`'s layout.
  VisualChart(QWidget* parent, const QString& title, const QString& color = QLatin1String(palette::primary));

  // Clears the canvas and draws the series. Values are whole (printed "12") or real
  // ("45000.0"); a null counts as 0 and a text as the number it reads as. Does nothing once
  // the canvas is gone.
  void draw(const QStringList& labels, const std::vector<store::Value>& values);

  QGraphicsScene* scene() const;

  QFrame* frame = nullptr;
  QString title;
  QString color;
  QPointer<ChartCanvas> canvas;
};
