#pragma once

#include <QMargins>
#include <QObject>
#include <QString>
#include <utility>

#include "store/stats.h"

class QBoxLayout;
class QWidget;
class VisualChart;

struct ChartPairLook {
  QString class_title;
  QString class_colour;
  QString revenue_title;
  QString revenue_colour;
  QMargins margins;
  int spacing = 10;
};

// The two charts of the Dashboard and the Reports overview, side by side: students per class and
// monthly revenue. They are drawn kDrawDelayMs after building, once laid out at their size; the
// pair is the delay's context, so a replaced screen draws nothing.
class ChartPair : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDrawDelayMs = 400;

  // Builds both charts in `parent`, appends their row to `rows` (taking the spare height) and
  // schedules the drawing.
  ChartPair(QWidget* parent, QBoxLayout* rows, const ChartPairLook& look, store::Series classes,
            store::Series revenue);

  // Draws both series; the delay's work.
  void draw();

  // Replaces the revenue series before the drawing: a screen that reads it after its first paint
  // hands it over here.
  void set_revenue(store::Series revenue) { revenue_ = std::move(revenue); }
  // The same for the students per class.
  void set_classes(store::Series classes) { classes_ = std::move(classes); }

  VisualChart* class_chart = nullptr;
  VisualChart* revenue_chart = nullptr;

 private:
  store::Series classes_;
  store::Series revenue_;
};
