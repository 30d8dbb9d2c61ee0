#pragma once

#include "store/fees.h"
#include "store/stats.h"

// What the Dashboard and the Reports overview put in on the turn after their first paint: the
// discount total (and the net revenue from it) and the series of their two charts. At many thousand
// fee entries these reads take a quarter of a second, so they run on the worker of the first
// figures, right after those, while the screen is built and painted.
struct LaterFigures {
  double discount = 0.0;
  store::Series classes;
  store::Series revenue;
};

inline LaterFigures read_later_figures() {
  LaterFigures figures;
  figures.discount = store::get_total_discount();
  figures.classes = store::get_class_wise_student_count();
  figures.revenue = store::get_monthly_revenue_stats();
  return figures;
}
