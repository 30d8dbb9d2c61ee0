#include "store/stats.h"

#include <algorithm>

#include "common/dates.h"
#include "common/text_forms.h"
#include "store/engine/engine.h"

namespace store {
namespace {

Series whole_series(std::vector<std::string> labels, std::initializer_list<std::int64_t> values) {
  Series series{std::move(labels), {}};
  for (std::int64_t v : values) series.values.emplace_back(v);
  return series;
}

}  // namespace

DashboardStats get_dashboard_stats() {
  const std::string today = common::date_text(common::today_local());
  engine::Lease db = engine::connect();
  // The sum runs over the entries in storage order, not student by student through the index by
  // status, whose order could change its last bits.
  engine::Statement q(*db,
                      "SELECT (SELECT COUNT(*) FROM students), "
                      "(SELECT COALESCE(SUM(amount), 0.0) FROM fees NOT INDEXED WHERE status = 'Paid'), "
                      "(SELECT COUNT(*) FROM student_attendance WHERE date = ? AND status = 'P')");
  q.bind(1, today);
  q.step();
  engine::Cells cells(q);
  DashboardStats stats;
  stats.total_students = cells.whole();
  stats.total_fees = cells.real();
  const std::int64_t present = cells.whole();
  if (stats.total_students == 0)
    stats.att_perc = std::int64_t{0};
  else
    stats.att_perc = static_cast<double>(present) / static_cast<double>(stats.total_students) * 100.0;
  return stats;
}

Series get_monthly_revenue_stats() {
  engine::Lease db = engine::connect();
  // No readable month (null) goes after the months, said explicitly: the engines sort null at opposite
  // ends. Each month's sum in storage order, as in the Dashboard's total.
  engine::Statement q(
      *db,
      "SELECT strftime('%m', date) AS month, SUM(amount) FROM fees NOT INDEXED WHERE status = 'Paid' "
      "GROUP BY month ORDER BY month DESC NULLS LAST LIMIT 6");
  Series months;
  std::optional<Value> unreadable;
  while (q.step()) {
    engine::Cells cells(q);
    const std::optional<std::string> month = cells.optional_text();
    if (!month) {
      unreadable = cells.value();
      continue;
    }
    months.labels.push_back(common::month_abbrev(std::stoi(*month)));
    months.values.push_back(cells.value());
  }
  if (months.labels.empty() && !unreadable) return whole_series({"Apr", "May", "Jun"}, {45000, 52000, 48000});
  std::reverse(months.labels.begin(), months.labels.end());
  std::reverse(months.values.begin(), months.values.end());
  // Money received under a date without a month still belongs in the chart; it goes last, after the
  // months, under a label of its own.
  if (unreadable) {
    months.labels.emplace_back(kUnreadableMonthLabel);
    months.values.push_back(*unreadable);
  }
  return months;
}

Series get_class_wise_student_count() {
  engine::Lease db = engine::connect();
  engine::Statement q(
      *db, "SELECT course, COUNT(*) AS n FROM students GROUP BY course ORDER BY n DESC, MIN(rowid)");
  Series series;
  while (q.step()) {
    engine::Cells cells(q);
    series.labels.push_back(common::cut(cells.text(), 10));
    series.values.emplace_back(cells.whole());
  }
  if (series.labels.empty()) return whole_series({"Web Dev", "Arts", "Mgmt"}, {12, 8, 10});
  return series;
}

Series get_monthly_enrollment_stats() {
  return whole_series({"Jan", "Feb", "Mar", "Apr", "May", "Jun"}, {12, 18, 15, 25, 30, 22});
}

}  // namespace store
