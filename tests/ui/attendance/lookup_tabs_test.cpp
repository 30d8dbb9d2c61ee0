/*
 * Drives the lookup tabs of the attendance screen through their widgets, found by object name, and
 * compares list columns, row colours, count cards and chart scenes with rows seeded in the
 * database. Seeding generally comes before open_screen(), and a typed filter takes effect only
 * when its button is clicked or, in the presence search, Return is pressed. Within a test the
 * database and the screen carry over from step to step, so several expectations rest on what the
 * previous step left in a list. Every test ends by checking that no message box was shown, so
 * blank, unknown or malformed input has to pass silently.
 */
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPointer>

#include "tests/ui/attendance/attendance_fixture.h"
#include "ui/attendance/history_range_tab.h"
#include "ui/attendance/individual_report_tab.h"
#include "ui/attendance/monthly_summary_tab.h"
#include "ui/attendance/today_presence_tab.h"
#include "ui/attendance/visual_analytics_tab.h"
#include "ui/shell/visual_chart.h"
#include "ui/students/students_screen.h"

namespace attendance_test {
namespace {

using LookupTabs = AttendanceFixture;

// The amount goes into the SQL unquoted, so it must be a numeric literal such as 1500.5. Student
// and date are fixed; only amount and status vary between calls.
void paid(const std::string& amount, const std::string& status = "Paid") {
  run_sql("INSERT INTO fees (reg_no, amount, description, date, status) VALUES ('S-1', " + amount +
          ", 'Monthly', '2024-05-02', '" + status + "')");
}

TEST_F(LookupTabs, TodaysPresenceListsPresentStudentsAndSearchesNumberAndNameOnly) {
  // "Cab Late" also contains "ab" but is marked late below, so a search that dropped the status
  // condition would list S-3 and fail.
  register_all({{"S-1", "Abbey Rai"}, {"XAB-2", "Zed Gurung"}, {"S-3", "Cab Late"}, {"S-4", "Nora"}});
  run_sql("UPDATE students SET course = 'Abacus' WHERE reg_no = 'S-4'");
  mark("S-1", today(), "P");
  mark("S-3", today(), "L");    // late is not present
  mark("ghost", today(), "P");  // no student behind it
  mark("XAB-2", today(), "P");
  mark("S-4", today(), "P");
  // An older mark for a student who is also present today: if the date were ignored, S-4 would be
  // listed twice.
  mark("S-4", "2000-01-01", "P");
  open_screen();
  ListView* tree = find<ListView>("today_tree");

  // Registration and marking order both give this sequence; sorting by number would put S-4 ahead
  // of XAB-2.
  const QStringList everyone{"S-1", "XAB-2", "S-4"};
  EXPECT_EQ(column_of(tree, 0), everyone);
  EXPECT_EQ(tree->row_cells(2), QStringList({"S-4", "Nora", "Abacus", "P"}));
  for (int row = 0; row < tree->row_count(); ++row) EXPECT_EQ(tree->row_tag(row), "P");
  EXPECT_EQ(tree->row_model()->data(tree->row_model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
            QColor("#eafaf1"));
  EXPECT_EQ(tree->row_model()->data(tree->row_model()->index(0, 0), Qt::ForegroundRole).value<QColor>(),
            QColor("#1e8449"));

  struct Case {
    QString typed;
    QStringList listed;
  };
  const Case cases[] = {
      {"ab", {"S-1", "XAB-2"}},  // "Abbey" by name, "XAB-2" by number; the course "Abacus" is not searched
      {"  aB ", {"S-1", "XAB-2"}},
      {"ZED", {"XAB-2"}},
      {"p", {}},    // the status is not searched
      {"cus", {}},  // nor the course
      {"", everyone},
  };
  // Matching ignores case and surrounding spaces. The empty search comes last because the Return
  // check after the loop needs the full list to start from.
  for (const Case& c : cases) {
    retype(entry("today_search"), c.typed);
    click(button("today_search_btn"));
    EXPECT_EQ(column_of(tree, 0), c.listed) << "'" << c.typed.toStdString() << "'";
  }

  // Return in the entry searches as the button does.
  retype(entry("today_search"), "zed");
  // Typing alone must not filter, otherwise the Return key below would prove nothing.
  EXPECT_EQ(column_of(tree, 0), everyone);
  QTest::keyClick(entry("today_search"), Qt::Key_Return);
  EXPECT_EQ(column_of(tree, 0), QStringList({"XAB-2"}));
  // Refresh drops the search text as well as reloading; with "zed" still applied only XAB-2 would
  // come back.
  click(button("today_refresh_btn"));
  EXPECT_EQ(entry("today_search")->text(), "");
  EXPECT_EQ(column_of(tree, 0), everyone);
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(LookupTabs, DateRangeListsBothEndsNewestFirstAndIgnoresAnEmptyEnd) {
  register_all({{"S-1", "Asha"}, {"S-2", "Bikash"}});
  // Marks sit on both ends of May, and on the day just outside each end, so a range that is off by
  // one day shows up as a missing or an extra row.
  mark("S-1", "2024-05-01", "P");
  mark("S-2", "2024-05-15", "A");
  mark("S-1", "2024-05-31", "L");
  mark("S-2", "2024-06-01", "P");
  mark("S-2", "2024-04-30", "P");
  open_screen();
  common::CivilDate first = common::today_local();
  first.day = 1;
  EXPECT_EQ(entry("start_date_ent")->text(), QString::fromStdString(common::date_text(first)));
  EXPECT_EQ(entry("end_date_ent")->text(), QString::fromStdString(today()));
  EXPECT_EQ(find<ListView>("range_tree")->row_count(), 0);  // empty until asked

  const QStringList may{"2024-05-31", "2024-05-15", "2024-05-01"};
  struct Case {
    QString start, end;
    QStringList dates;
  };
  // The order of these cases matters: the second and third expect the May list left by the first.
  // Had the blank start been taken as an open one, its end of 2024-06-01 would have brought in the
  // June row.
  const Case cases[] = {
      {"2024-05-01", "2024-05-31", may},
      {"2024-05-01", "", may},     // an empty end keeps the list
      {"   ", "2024-06-01", may},  // so does a blank start
      {" 2024-05-15 ", "2024-05-15", {"2024-05-15"}},
      {"2024-05-31", "2024-05-01", {}},  // reversed ends select nothing
      {"2024-06-01", "2024-06-30", {"2024-06-01"}},
  };
  for (const Case& c : cases) {
    retype(entry("start_date_ent"), c.start);
    retype(entry("end_date_ent"), c.end);
    click(button("filter_btn"));
    EXPECT_EQ(column_of(find<ListView>("range_tree"), 0), c.dates)
        << c.start.toStdString() << " .. " << c.end.toStdString();
  }
  // This range leaves two rows with the absence on top. An absent row is coloured in the
  // individual report, so the empty tag here shows that this list really goes without.
  retype(entry("start_date_ent"), "2024-05-01");
  retype(entry("end_date_ent"), "2024-05-15");
  click(button("filter_btn"));
  EXPECT_EQ(find<ListView>("range_tree")->row_cells(0), QStringList({"2024-05-15", "S-2", "Bikash", "A"}));
  EXPECT_EQ(find<ListView>("range_tree")->row_tag(0), "");  // no row colours in this list
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(LookupTabs, IndividualReportListsTheMonthWithColoursAndCountCards) {
  register_all({{"S-1", "Asha"}});
  // Inserted out of order, so the ascending dates expected later cannot come from insertion order.
  for (const char* date : {"2024-05-03", "2024-05-01", "2024-05-02"}) mark("S-1", date, "P");
  mark("S-1", "2024-05-04", "A");
  mark("S-1", "2024-05-05", "L");
  mark("S-1", "2024-05-06", "L");
  mark("S-1", "2024-05-07", "X");  // listed, not counted, no colours
  mark("S-1", "2024-06-01", "P");
  open_screen();
  ListView* report_tree = find<ListView>("report_tree");
  QWidget* stats = find("report_stats_frame");
  EXPECT_EQ(entry("report_month_ent")->text(),
            QString::fromStdString(common::month_key(common::today_local())));
  EXPECT_EQ(report_tree->row_count(), 0);
  EXPECT_TRUE(card_values(stats).isEmpty());

  // Nothing typed: nothing happens, before and after a report.
  click(button("view_report_btn"));
  EXPECT_EQ(report_tree->row_count(), 0);
  EXPECT_TRUE(card_values(stats).isEmpty());

  // The spaces around the number must be trimmed for S-1 to be found. The mark of 2024-06-01 falls
  // outside the typed month and stays out of the list and the counts.
  retype(entry("report_reg_ent"), " S-1 ");
  retype(entry("report_month_ent"), "2024-05");
  click(button("view_report_btn"));
  EXPECT_EQ(column_of(report_tree, 0), QStringList({"2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04",
                                                    "2024-05-05", "2024-05-06", "2024-05-07"}));
  EXPECT_EQ(column_of(report_tree, 1), QStringList({"P", "P", "P", "A", "L", "L", "X"}));
  // Row 3 is 2024-05-04, the only absence.
  EXPECT_EQ(report_tree->row_model()
                ->data(report_tree->row_model()->index(3, 1), Qt::BackgroundRole)
                .value<QColor>(),
            QColor("#fdedec"));
  // Row 6 holds the unknown status X; an invalid QVariant means the model supplies no background
  // at all, not a default colour.
  EXPECT_FALSE(
      report_tree->row_model()->data(report_tree->row_model()->index(6, 1), Qt::BackgroundRole).isValid());
  QStringList titles;
  for (const QLabel* label : stats->findChildren<QLabel*>("card_title")) titles << label->text();
  EXPECT_EQ(titles, QStringList({"✓ PRESENT", "✗ ABSENT", "⏰ LATE"}));
  // Three P, one A and two L make six of the seven listed rows; X goes into none of the cards.
  EXPECT_EQ(card_values(stats), QStringList({"3", "1", "2"}));

  // A blank number leaves the earlier report standing, both rows and cards.
  retype(entry("report_reg_ent"), "   ");
  click(button("view_report_btn"));
  EXPECT_EQ(report_tree->row_count(), 7);
  EXPECT_EQ(card_values(stats), QStringList({"3", "1", "2"}));

  // Unlike a blank number, an unknown one does run the report: the list empties and the cards are
  // replaced by zeros instead of disappearing.
  retype(entry("report_reg_ent"), "nobody");
  click(button("view_report_btn"));
  settle();  // the replaced cards are gone once deleted
  EXPECT_EQ(report_tree->row_count(), 0);
  EXPECT_EQ(card_values(stats), QStringList({"0", "0", "0"}));
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(LookupTabs, MonthlySummaryCountsLateAmongTheMarksButNotAsPresent) {
  // S-2 is registered first, so the rows starting with S-1 show that the summary is ordered by
  // number.
  register_all({{"S-2", "Bikash"}, {"S-1", "Asha"}, {"S-3", "Chandra"}});
  for (int day = 1; day <= 3; ++day) mark("S-1", "2024-05-0" + std::to_string(day), "P");
  mark("S-1", "2024-05-04", "A");
  mark("S-1", "2024-05-05", "L");
  mark("S-1", "2024-05-06", "L");
  mark("S-2", "2024-05-01", "P");
  mark("S-2", "2024-05-02", "P");
  mark("S-2", "2024-05-03", "A");
  mark("S-3", "2024-06-01", "P");
  open_screen();
  ListView* summary_tree = find<ListView>("summary_tree");
  EXPECT_EQ(summary_tree->row_count(), 0);

  retype(entry("summary_month_ent"), " 2024-05 ");
  click(button("summary_load_btn"));
  ASSERT_EQ(summary_tree->row_count(), 3);
  // The percentage is present marks over all marks of the month: 3 / (3 + 1 + 2) = 50.0%. Leaving
  // the late marks out of the divisor would give 75.0%. The next row is 2 / 3 = 66.7%.
  EXPECT_EQ(summary_tree->row_cells(0), QStringList({"S-1", "Asha", "3", "1", "2", "50.0%"}));
  EXPECT_EQ(summary_tree->row_cells(1), QStringList({"S-2", "Bikash", "2", "1", "0", "66.7%"}));
  // S-3 has a mark in June only, yet is still listed; with no marks to divide by, the share is
  // 0.0%.
  EXPECT_EQ(summary_tree->row_cells(2), QStringList({"S-3", "Chandra", "0", "0", "0", "0.0%"}));

  // Text that is not a month matches no marks, so every student stays listed with zeros and no
  // error is raised.
  retype(entry("summary_month_ent"), "May");
  click(button("summary_load_btn"));
  EXPECT_EQ(column_of(summary_tree, 5), QStringList({"0.0%", "0.0%", "0.0%"}));
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(LookupTabs, VisualAnalyticsCardsAndChartsDrawnOnceHalfASecondAfterTheBuild) {
  struct Case {
    bool filled;
    QStringList cards;
  };
  // Both cases use the same database, the empty one first. In the filled one, revenue is 45000 +
  // 1500.5 with the Discount row left out, and attendance is one present of four students, 25.0%;
  // the late mark does not count as present.
  const Case cases[] = {
      {false, {"Rs. 0.0", "0.0%", "0"}},
      {true, {"Rs. 46,500.5", "25.0%", "4"}},
  };
  for (const Case& c : cases) {
    if (c.filled) {
      register_all({{"S-1", "Asha"}, {"S-2", "Bikash"}, {"S-3", "Chandra"}, {"S-4", "Dipa"}});
      paid("45000");
      paid("1500.5");
      paid("999", "Discount");
      mark("S-1", today(), "P");
      mark("S-2", today(), "L");
    }
    // The screen is opened afresh for each case and the charts are looked up again afterwards, so
    // the empty scenes expected below hold on the second pass too.
    open_screen();
    auto* enroll_chart = find<VisualChart>("enroll_chart");
    auto* revenue_chart = find<VisualChart>("revenue_chart");
    ASSERT_TRUE(enroll_chart && revenue_chart);
    // The cards are already filled at this point, while the charts still wait for their delay.
    EXPECT_EQ(card_values(find("visual_analytics_view")), c.cards);
    EXPECT_TRUE(enroll_chart->scene()->items().isEmpty());
    EXPECT_TRUE(revenue_chart->scene()->items().isEmpty());
    // open_screen() let the first kAfterFirstPaintMs pass.
    pass_time(VisualAnalyticsTab::kDrawDelayMs - kAfterFirstPaintMs - 1);
    EXPECT_TRUE(enroll_chart->scene()->items().isEmpty()) << "not drawn before its time";
    // This last millisecond brings the time since the build to exactly kDrawDelayMs.
    pass_time(1);
    // Six enrollment bars, each with two texts.
    EXPECT_EQ(enroll_chart->scene()->items().size(), 18);
    // Holds in the first case too: with no fees at all the revenue chart still draws something.
    EXPECT_FALSE(revenue_chart->scene()->items().isEmpty());
  }
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(LookupTabs, LeavingWithinHalfASecondDrawsNoChartAndReportsNothing) {
  open_screen();
  // QPointer turns null when the chart is destroyed, so the check at the end can test for that
  // without touching a dangling pointer.
  QPointer<VisualChart> chart = find<VisualChart>("revenue_chart");
  pass_time(VisualAnalyticsTab::kDrawDelayMs - kAfterFirstPaintMs - 1);
  EXPECT_TRUE(chart->scene()->items().isEmpty()) << "not drawn before its time";
  // Leaves one millisecond before the drawing is due, so the pending draw has to be dropped
  // together with the screen.
  app->show_students();
  settle();
  // Reading the revenue series would now fail with a box.
  run_sql("DROP TABLE fees");
  // Waits a full delay, well past the moment the draw was due.
  pass_time(VisualAnalyticsTab::kDrawDelayMs);
  EXPECT_TRUE(chart.isNull());
  EXPECT_NE(app->shown_screen<StudentsScreen>(), nullptr);
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(LookupTabs, EveryEntryStartsWithItsDefaultAgainAfterAMarking) {
  register_all({{"S-1", "Asha"}});
  open_screen();
  // Changes entries on several tabs and loads a report, so that each has something to lose when
  // the screen is rebuilt.
  retype(entry("today_search"), "x");
  retype(entry("start_date_ent"), "x");
  retype(entry("report_reg_ent"), "S-1");
  retype(entry("summary_month_ent"), "x");
  click(button("view_report_btn"));
  click_name(0);
  click(button("present_btn"));
  // Marking a student replaces the screen, so the fixture's pointer is renewed before anything is
  // looked up again.
  screen = after_rebuild();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(entry("today_search")->text(), "");
  // The new mark is already in the list. The old search "x" matches neither S-1 nor Asha, so it
  // cannot have been carried over.
  EXPECT_EQ(column_of(find<ListView>("today_tree"), 0), QStringList({"S-1"}));
  common::CivilDate first = common::today_local();
  first.day = 1;
  EXPECT_EQ(entry("start_date_ent")->text(), QString::fromStdString(common::date_text(first)));
  EXPECT_EQ(entry("report_reg_ent")->text(), "");
  EXPECT_TRUE(card_values(find("report_stats_frame")).isEmpty());
  EXPECT_EQ(entry("summary_month_ent")->text(),
            QString::fromStdString(common::month_key(common::today_local())));
  EXPECT_TRUE(boxes->shown.empty());
}

}  // namespace
}  // namespace attendance_test
