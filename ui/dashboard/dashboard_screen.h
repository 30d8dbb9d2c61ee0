#pragma once

#include <functional>

#include "store/stats.h"
#include "ui/shell/chart_pair.h"
#include "ui/shell/screen.h"

class QBoxLayout;
class FitLabel;
class QuickActionTile;

// The first screen after sign-in: five indicators, two charts drawn shortly after building, and
// tiles that open the most used screens. Its figures are read while it builds and put in before its
// first paint; when a read fails it stays an empty screen frame.
class DashboardScreen : public Screen {
  Q_OBJECT
 public:
  explicit DashboardScreen(const ScreenContext& context);

  // Delay between building and drawing the charts, so they draw at their laid-out size.
  static constexpr int kChartDelayMs = ChartPair::kDrawDelayMs;

  // Draws both charts (reading the revenue series first if that has not happened yet); the
  // timer's work.
  void draw_charts();

 private:
  ChartPair* charts_ = nullptr;  // null once a later read failed
  FitLabel* discount_label_ = nullptr;
  FitLabel* net_label_ = nullptr;
  double paid_ = 0.0;
  bool discount_read_ = false;
  bool revenue_read_ = false;
  bool classes_read_ = false;
  // The figures the first paint shows.
  FitLabel* students_label_ = nullptr;
  FitLabel* paid_label_ = nullptr;
  FitLabel* rate_label_ = nullptr;

  void _build();
  void show_figures(const store::DashboardStats& stats);
  // Runs a read of the turns after the first paint; a failure leaves the empty screen frame.
  void run_later_read(const std::function<void()>& read);
  void read_discount();
  void read_revenue();
  void read_classes();
  void _build_header();
  // `color` and `bg` are palette values; returns the card's figure.
  FitLabel* _db_kpi_card(QBoxLayout* parent, const QString& icon, const QString& label, const QString& value,
                         const char* color, const char* bg);
  QuickActionTile* _quick_action(QBoxLayout* parent, const QString& icon, const QString& label,
                                 ScreenId target, const char* color);
};
