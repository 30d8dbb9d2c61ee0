#pragma once

#include <functional>
#include <memory>

#include "store/stats.h"
#include "ui/dashboard/later_figures.h"
#include "ui/shell/chart_pair.h"
#include "ui/shell/early_read.h"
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
  ~DashboardScreen() override;

  // Delay between building and drawing the charts, so they draw at their laid-out size.
  static constexpr int kChartDelayMs = ChartPair::kDrawDelayMs;

  // Draws both charts (putting in the later figures first, waiting for their read if need be); the
  // timer's work.
  void draw_charts();

 private:
  ChartPair* charts_ = nullptr;  // null once a later read failed
  FitLabel* discount_label_ = nullptr;
  FitLabel* net_label_ = nullptr;
  double paid_ = 0.0;
  // The first figures and, right after them, the later ones, read on a worker.
  std::unique_ptr<EarlyReads<store::DashboardStats, LaterFigures>> reads_;
  bool first_shown_ = false;
  bool later_shown_ = false;
  // The figures the first paint shows.
  FitLabel* students_label_ = nullptr;
  FitLabel* paid_label_ = nullptr;
  FitLabel* rate_label_ = nullptr;

  void _build();
  void showEvent(QShowEvent* event) override;
  // The first figures, once; false when they could not be read (the screen is then its empty frame).
  bool put_in_first_figures();
  void show_figures(const store::DashboardStats& stats);
  // Runs a read of the turns after the first paint; a failure leaves the empty screen frame.
  void run_later_read(const std::function<void()>& read);
  // The discount total, the net revenue and the charts' series, on the turn after the first paint.
  void show_later();
  void _build_header();
  // `color` and `bg` are palette values; returns the card's figure.
  FitLabel* _db_kpi_card(QBoxLayout* parent, const QString& icon, const QString& label, const QString& value,
                         const char* color, const char* bg);
  QuickActionTile* _quick_action(QBoxLayout* parent, const QString& icon, const QString& label,
                                 ScreenId target, const char* color);
};
