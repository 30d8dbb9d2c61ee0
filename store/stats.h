#pragma once
// Figures and chart series of the dashboard, the reports and the attendance analytics.

#include <cstdint>
#include <string>
#include <vector>

#include "store/types.h"

namespace store {

struct DashboardStats {
  std::int64_t total_students = 0;
  double total_fees = 0.0;  // every "Paid" amount, registered student or not
  Value att_perc;           // real percentage present today; the whole number 0 without students
};

// Labels and values of equal length, in drawing order. Values keep the engine's type: whole counts
// and sample figures, real sums of money.
struct Series {
  std::vector<std::string> labels;
  std::vector<Value> values;
  friend bool operator==(const Series&, const Series&) = default;
};

// Label of the "Paid" entries whose date has no month the engine can read; drawn after the months.
inline constexpr const char* kUnreadableMonthLabel = "Other";

DashboardStats get_dashboard_stats();

// "Paid" sums by month number of their date (any year): the six highest month numbers, lowest first.
// Entries whose date has no readable month, when they are among the six kept groups, come last under
// kUnreadableMonthLabel. Without any "Paid" entry: "Apr", "May", "Jun" with 45000, 52000, 48000.
Series get_monthly_revenue_stats();

// Students per course text, most first, labels cut to 10 characters. Without students:
// "Web Dev", "Arts", "Mgmt" with 12, 8, 10.
Series get_class_wise_student_count();

// The fixed six-month sample "Jan" to "Jun" with 12, 18, 15, 25, 30, 22; reads nothing.
Series get_monthly_enrollment_stats();

}  // namespace store
