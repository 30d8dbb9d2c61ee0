/*
 * Places two charts side by side at equal width and draws them once, after a delay. The
 * constructor keeps the series and schedules draw(), which reads the members only when it runs. A
 * series replaced before then is therefore the one drawn, while one replaced later does not show
 * until draw() is called again.
 */
#include "ui/shell/chart_pair.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QWidget>

#include "ui/shell/delay.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/visual_chart.h"

namespace {

QStringList labels_of(const store::Series& series) {
  QStringList labels;
  labels.reserve(static_cast<qsizetype>(series.labels.size()));
  for (const std::string& label : series.labels) labels << q(label);
  return labels;
}

}  // namespace

ChartPair::ChartPair(QWidget* parent, QBoxLayout* rows, const ChartPairLook& look, store::Series classes,
                     store::Series revenue)
    : QObject(parent), classes_(std::move(classes)), revenue_(std::move(revenue)) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(look.margins);
  row->setSpacing(look.spacing);
  class_chart = new VisualChart(parent, look.class_title, look.class_colour);
  revenue_chart = new VisualChart(parent, look.revenue_title, look.revenue_colour);
  row->addWidget(class_chart->frame, 1);
  row->addWidget(revenue_chart->frame, 1);
  rows->addLayout(row, 1);
  // With the pair as context, destroying it drops the pending work, so the captured `this` cannot
  // dangle.
  delay(kDrawDelayMs, this, guarded(parent, [this] { draw(); }));
}

void ChartPair::draw() {
  class_chart->draw(labels_of(classes_), classes_.values);
  revenue_chart->draw(labels_of(revenue_), revenue_.values);
}
