#pragma once

#include <QWidget>

class VisualChart;

// "📈 Visual Analytics": three figures of the institute and the enrollment and revenue charts,
// drawn once, shortly after the tab is built.
class VisualAnalyticsTab : public QWidget {
  Q_OBJECT
 public:
  explicit VisualAnalyticsTab(QWidget* page);

  // Draws both charts from the store's series.
  void load_visual_analytics();

  // Delay between the build and the drawing of the charts.
  static constexpr int kDrawDelayMs = 500;

 private:
  VisualChart* enroll_chart = nullptr;
  VisualChart* revenue_chart = nullptr;
};
