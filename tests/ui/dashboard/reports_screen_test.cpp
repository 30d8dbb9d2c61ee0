/*
 * Checks the Reports screen tab by tab: overview cards and charts, financial totals with the list
 * of entries, defaulters, and the attendance ranking for a month. Records go into the store first,
 * then the screen is opened and a tab is brought to the front, which builds it on its first
 * showing and fills its lists just after its first paint. What is on display is read back as lists
 * of strings, colours included where they carry meaning. The later tests remove or rename tables
 * to see how far a failed read spreads, and count the recorded message boxes.
 */
#include "ui/dashboard/reports_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "tests/ui/dashboard/dashboard_fixture.h"
#include "ui/dashboard/report_attendance_tab.h"
#include "ui/dashboard/report_defaulters_tab.h"
#include "ui/dashboard/report_financial_tab.h"
#include "ui/dashboard/report_overview_tab.h"
#include "ui/main_window/nav_item.h"

namespace dashboard_test {
namespace {

// Keeps the screen under test in one member that the reading helpers use. A refresh destroys that
// screen, so a test that refreshes must set the member again before it calls a helper.
class ReportsTest : public testsupport::ScreenFixture {
 protected:
  // Opens the screen and leaves it on the overview with its cards filled, but does not wait for
  // the charts.
  ReportsScreen* open_reports(const QString& role = QStringLiteral("admin")) {
    screen = open<ReportsScreen>(role);
    // The charts are drawn at their laid-out size: that of a common laptop screen.
    root->setWindowState(Qt::WindowNoState);
    root->resize(1366, 768);
    pass_time(kAfterFirstPaintMs);  // the figures read right after the first paint
    return screen;
  }

  // Left to right: students, collected, discounts, net and attendance rate, so index 1 is the
  // collected money.
  QStringList card_values() const {
    QStringList values;
    for (QFrame* card : in_order<QFrame>(screen, "rpt_card")) values << label_text(card, "rpt_value");
    return values;
  }

  // Caption and amount of each box follow one another in a single list, so index 1 is the first
  // box's amount.
  QStringList box_texts() const {
    QStringList texts;
    for (QFrame* box : in_order<QFrame>(screen, "summary_box")) texts << texts_of(box);
    return texts;
  }

  // Tab indexes used throughout: 0 overview, 1 financial, 2 defaulters, 3 attendance.
  QTabWidget* notebook() const { return find<QTabWidget>("reports_notebook"); }
  ListView* tree(const char* name) const { return find<ListView>(name); }
  QLineEdit* month_entry() const { return find<QLineEdit>("rpt_att_month"); }
  // Records a failure unless the screen has exactly two chart frames, so it cannot be used where
  // the overview stopped before making them.
  Charts charts() const { return charts_in(screen); }
  // The total line under the defaulters; null until their rows are in.
  QLabel* total_line() const { return screen->findChild<QLabel*>("total_defaulters"); }

  // Every row of a list with its tag, as "cell | cell | ... [tag]".
  static QStringList rows_of(ListView* tree) {
    // The tag decides a row's colours, so having it in the text lets one comparison cover content,
    // order and highlighting.
    QStringList rows;
    for (int row = 0; row < tree->row_count(); ++row)
      rows << tree->row_cells(row).join(" | ") + " [" + tree->row_tag(row) + "]";
    return rows;
  }

  // Asks the model rather than the painted pixels, and looks at the first column alone.
  static QString colour_of(ListView* tree, int row, Qt::ItemDataRole role) {
    return tree->model()->data(tree->model()->index(row, 0), role).value<QColor>().name();
  }

  // Types the month and presses "🔍 Load".
  // Clicks the tab `index` (built the first time it is shown).
  void show_tab(int index) {
    // For a tab already built this merely brings it to the front again; its lists are not read a
    // second time.
    click_tab(notebook(), index);
    settle();
    pass_time(kAfterFirstPaintMs);  // the lists are filled right after the tab's first paint
  }

  // The month is typed as given, so a test can also pass a form like "2026-3" or one with blanks
  // around it.
  void load_month(const QString& month) {
    retype(month_entry(), month);
    click(find<QPushButton>("load_btn"));
  }

  ReportsScreen* screen = nullptr;
};

TEST_F(ReportsTest, AnEmptyInstituteShowsZerosAndEmptyLists) {
  open_reports();
  QStringList titles;
  for (int i = 0; i < notebook()->count(); ++i) titles << notebook()->tabText(i);
  EXPECT_EQ(titles,
            (QStringList{"🏠 Overview", "💰 Financial", "⚠️ Defaulters", "📅 Attendance Performance"}));
  EXPECT_EQ(notebook()->currentIndex(), 0);
  // The time of creation cannot be known in advance, so the label is held to a pattern: two-digit
  // day, short month name, year, and a 12-hour clock from 01 to 12.
  EXPECT_TRUE(
      QRegularExpression(
          QStringLiteral("^Generated: \\d\\d [A-Z][a-z]{2} \\d{4}, (0[1-9]|1[0-2]):[0-5]\\d (AM|PM)$"))
          .match(find<QLabel>("generated_label")->text())
          .hasMatch())
      << find<QLabel>("generated_label")->text().toStdString();

  EXPECT_EQ(card_values(), (QStringList{"0", "Rs. 0", "Rs. 0", "Rs. 0", "0.0%"}));
  // The other tabs are built when first shown.
  for (const char* tab : {"report_financial", "report_defaulters", "report_attendance"})
    EXPECT_EQ(screen->findChild<QWidget*>(tab), nullptr) << tab;
  show_tab(1);
  // The boxes show two decimals, whereas the overview cards show the same sums in whole rupees.
  EXPECT_EQ(box_texts(), (QStringList{"💵 Collected", "Rs. 0.00", "🏷️ Discounts", "Rs. 0.00",
                                      "📈 Net Income", "Rs. 0.00"}));
  EXPECT_EQ(tree("transactions_tree")->row_count(), 0);
  show_tab(2);
  EXPECT_EQ(tree("defaulters_tree")->row_count(), 0);
  EXPECT_EQ(total_line()->text(), "Total Defaulters: 0");
  show_tab(3);
  // The entry starts out with the current month, which is also the month the list is first filled
  // for.
  EXPECT_EQ(month_entry()->text().toStdString(), common::month_key(common::today_local()));
  EXPECT_EQ(tree("rpt_att_tree")->row_count(), 0);
  EXPECT_EQ(month_entry()->objectName(), "rpt_att_month");
  EXPECT_EQ(tree("rpt_att_tree")->objectName(), "rpt_att_tree");
  // The attendance tab is in front at this point; the overview's charts are drawn all the same.
  ASSERT_TRUE(wait_for_drawing(charts().revenue));
  EXPECT_EQ(chart_texts(charts().classes), (ChartTexts{{"Web Dev", "Arts", "Mgmt"}, {"12", "8", "10"}}));
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ReportsTest, OverviewAndFinancialShowTheTotalsAndTheNewestEntriesInTheirColours) {
  add_student("R1", "Asha");
  add_student("R2", "Bina", "Commerce");
  add_student("R3", "Chandra");
  pay("R1", 45000, "2026-03-02");
  pay("R2", 1500.5, "2026-04-01");
  waive("R2", 47000, "2026-04-03");
  // An entry of this kind is listed but adds to neither the collected nor the discount total.
  store::add_fee("R3", 250, std::string(), "2026-02-01", "Pending");  // neither "Paid" nor "Discount"
  store::add_fee("GONE", 999, "Fee", "2026-05-01", "Paid");           // no such student
  store::mark_student_attendance("R1", today(), "P");
  store::mark_student_attendance("R2", today(), "P");
  store::mark_student_attendance("R3", today(), "A");
  open_reports();

  // The paid total counts the entry of the unregistered student; the list leaves it out.
  EXPECT_EQ(card_values(), (QStringList{"3", "Rs. 47,500", "Rs. 47,000", "Rs. 500", "66.7%"}));
  show_tab(1);
  EXPECT_EQ(box_texts(), (QStringList{"💵 Collected", "Rs. 47,499.50", "🏷️ Discounts", "Rs. 47,000.00",
                                      "📈 Net Income", "Rs. 499.50"}));
  ListView* list = tree("transactions_tree");
  // Ordered by date, newest first, not by the entry number in the first column: number 4 was
  // written after the others but has the oldest date. Everything that is not "Paid" takes the
  // discount tag, the pending entry included.
  EXPECT_EQ(rows_of(list),
            (QStringList{"3 | Bina | Commerce | 47000.0 | Discount | 2026-04-03 | Discount [disc]",
                         "2 | Bina | Commerce | 1500.5 | Monthly fee | 2026-04-01 | Paid [paid]",
                         "1 | Asha | Arts | 45000.0 | Monthly fee | 2026-03-02 | Paid [paid]",
                         "4 | Chandra | Arts | 250.0 |  | 2026-02-01 | Pending [disc]"}));
  EXPECT_EQ(colour_of(list, 0, Qt::ForegroundRole), "#e67e22");
  EXPECT_EQ(colour_of(list, 1, Qt::ForegroundRole), "#27ae60");

  ASSERT_TRUE(wait_for_drawing(charts().revenue));
  EXPECT_EQ(chart_texts(charts().classes), (ChartTexts{{"Arts", "Commerce"}, {"2", "1"}}));
  // The bars count paid entries only: May holds the 999 of the unregistered student, April leaves
  // out the discount, and the pending February entry has no bar.
  EXPECT_EQ(chart_texts(charts().revenue),
            (ChartTexts{{"Mar", "Apr", "May"}, {"45000.0", "1500.5", "999.0"}}));
}

TEST_F(ReportsTest, DefaultersShowTheBalanceInWholeRupeesAndStopAtTwenty) {
  // Sets a fee for Science alone. The Arts students below are measured against 1500, as the
  // expected rows show.
  store::upsert_course_fee("Science", 2000);
  add_student("D1", "Dipa", "Science");
  pay("D1", 999.5);  // balance 1000.5: ties go to the even rupee
  add_student("D2", "Hari");
  // Paid 1499.25 leaves 0.75 owing, shown as 1. If the discount of 1000 counted as paid, this
  // student would be covered and drop out of the list.
  pay("D2", 1499.25);
  waive("D2", 1000);  // discounts do not count as paid
  add_student("OK", "Paid Up");
  pay("OK", 1500);
  open_reports();
  show_tab(2);
  // For D1 the paid 999.5 rounds up to 1000 and the balance 1000.5 rounds down to 1000, each to
  // its even neighbour. The student who paid exactly 1500 owes nothing and is not listed.
  EXPECT_EQ(rows_of(tree("defaulters_tree")),
            (QStringList{"D1 | Dipa | Science | 1000 | 2000 | 1000 [danger]",
                         "D2 | Hari | Arts | 1499 | 1500 | 1 [danger]"}));
  EXPECT_EQ(colour_of(tree("defaulters_tree"), 0, Qt::BackgroundRole), "#fdedec");
  EXPECT_EQ(total_line()->text(), "Total Defaulters: 2");

  // Together with the two above 27 students are now behind. The new ones owe 1500 each, more than
  // D1 or D2, so they take all twenty places.
  for (int i = 0; i < 25; ++i) add_student("B" + std::to_string(i), "Behind " + std::to_string(i));
  // A built tab keeps its rows, so the whole screen is opened anew to read the added students.
  app->show_reports();
  settle();
  screen = app->shown_screen<ReportsScreen>();
  show_tab(2);
  ListView* list = tree("defaulters_tree");
  ASSERT_EQ(list->row_count(), 20);
  for (int row = 0; row < 20; ++row) {
    EXPECT_TRUE(list->cell(row, 0).startsWith('B')) << "largest shortfalls first";
    EXPECT_EQ(list->row_cells(row).mid(3), (QStringList{"0", "1500", "1500"}));
  }
  // The total counts the rows listed, 20, and not all 27 who owe.
  EXPECT_EQ(total_line()->text(), "Total Defaulters: 20");
}

TEST_F(ReportsTest, AttendanceRanksByPresentMarksWithMedalsRatesAndTags) {
  add_student("S1", "Ten and ten");
  add_student("S2", "Nine present");
  add_student("S3", "Four of five");
  add_student("S4", "Two of five");
  add_student("S5", "No marks");
  add_student("S6", "Half and late");
  marks("S1", "2026-03", "P", 10);
  // Starts at day 11 so that no day has two marks: present on days 1 to 10, absent on days 11 to
  // 20.
  marks("S1", "2026-03", "A", 10, 11);
  marks("S2", "2026-03", "P", 9);
  marks("S3", "2026-03", "P", 4);
  marks("S3", "2026-03", "A", 1, 5);
  marks("S6", "2026-03", "P", 3);
  marks("S6", "2026-03", "L", 3, 4);
  marks("S4", "2026-03", "P", 2);
  marks("S4", "2026-03", "A", 3, 3);
  marks("S5", "2026-04", "P", 5);  // another month
  store::mark_student_attendance("S4", today(), "P");
  open_reports();

  // Filled once while built, for the current month.
  show_tab(3);
  // Every registered student has a row, those without a mark this month included.
  ASSERT_EQ(tree("rpt_att_tree")->row_count(), 6);
  // mid(1) skips the rank cell, so the row is compared from the registration number on.
  EXPECT_EQ(tree("rpt_att_tree")->row_cells(0).mid(1),
            (QStringList{"S4", "Two of five", "1", "0", "0", "100.0%"}));

  load_month("2026-03");
  // The number of present marks sets the order, not the rate: S1 with 10 of 20 stands above S2
  // with 9 of 9. Late marks lower the rate, so S6 has 3 of 6, or 50.0%. The rows also show the
  // limits of the tags: 80.0% is already "top", 50.0% has no tag, and 40.0% is "low". Medals go by
  // rank, whatever the tag.
  EXPECT_EQ(rows_of(tree("rpt_att_tree")), (QStringList{"🥇 | S1 | Ten and ten | 10 | 10 | 0 | 50.0% []",
                                                        "🥈 | S2 | Nine present | 9 | 0 | 0 | 100.0% [top]",
                                                        "🥉 | S3 | Four of five | 4 | 1 | 0 | 80.0% [top]",
                                                        "4 | S6 | Half and late | 3 | 0 | 3 | 50.0% []",
                                                        "5 | S4 | Two of five | 2 | 3 | 0 | 40.0% [low]",
                                                        "6 | S5 | No marks | 0 | 0 | 0 | 0.0% [low]"}));
  EXPECT_EQ(colour_of(tree("rpt_att_tree"), 1, Qt::BackgroundRole), "#eafaf1");
  EXPECT_EQ(colour_of(tree("rpt_att_tree"), 1, Qt::ForegroundRole), "#27ae60");
  EXPECT_EQ(colour_of(tree("rpt_att_tree"), 4, Qt::BackgroundRole), "#fdedec");
  EXPECT_EQ(colour_of(tree("rpt_att_tree"), 4, Qt::ForegroundRole), "#c0392b");

  // A month that matches no mark lists everyone at nothing.
  load_month("2026-3");
  // The marks are stored under "2026-03", so the form without the zero finds none of them; it is
  // accepted without an error box.
  ASSERT_EQ(tree("rpt_att_tree")->row_count(), 6);
  for (int row = 0; row < 6; ++row)
    EXPECT_EQ(tree("rpt_att_tree")->row_cells(row).mid(3), (QStringList{"0", "0", "0", "0.0%"}));
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ReportsTest, ABareYearCountsTheWholeYearAndJustUnderHalfIsLow) {
  add_student("Y1", "All year");
  // 167 present and 168 absent marks on 335 days of 2025: a rate of 49.85%, shown as 49.9%.
  run_sql(
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 334) "
      "INSERT INTO student_attendance (reg_no, date, status) "
      "SELECT 'Y1', date('2025-01-01', '+' || i || ' day'), CASE WHEN i < 167 THEN 'P' ELSE 'A' END FROM n");
  // Lies outside 2025 and must not be counted; with it the present marks would be 168.
  store::mark_student_attendance("Y1", "2026-01-05", "P");
  open_reports();
  show_tab(3);
  // The blanks around the year are ignored, and a year without a month takes in the marks of all
  // its months.
  load_month("  2025 ");
  EXPECT_EQ(rows_of(tree("rpt_att_tree")),
            (QStringList{"🥇 | Y1 | All year | 167 | 168 | 0 | 49.9% [low]"}));
}

TEST_F(ReportsTest, RefreshAllRebuildsFromFreshDataOnTheFirstTab) {
  add_student("R1", "Asha");
  sign_in();
  NavItem* students = nullptr;
  for (NavItem* nav : app->nav_buttons)
    if (nav->text() == "Students") students = nav;
  // Leaves the sidebar mark on Students, so that the end of the test can see whether a refresh
  // moves it.
  QTest::mouseClick(students->text_label, Qt::LeftButton);
  open_reports();
  click_tab(notebook(), 2);
  ASSERT_EQ(notebook()->currentIndex(), 2);
  // Written while the screen is open, so the amount can appear only if the refresh reads the store
  // again.
  pay("R1", 1200);

  QPointer<ReportsScreen> before = screen;
  click(find<QPushButton>("refresh_btn"));
  settle();
  EXPECT_TRUE(before.isNull());
  screen = app->shown_screen<ReportsScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(notebook()->currentIndex(), 0);
  EXPECT_EQ(card_values()[1], "Rs. 1,200");
  show_tab(1);
  EXPECT_EQ(box_texts()[1], "Rs. 1,200.00");
  show_tab(2);
  // Arts is measured against 1500, so 1200 paid leaves 300.
  EXPECT_EQ(rows_of(tree("defaulters_tree")), (QStringList{"R1 | Asha | Arts | 1200 | 1500 | 300 [danger]"}));
  EXPECT_EQ(app->_active_btn, students) << "the sidebar mark stays";

  // Refreshing again before the charts are drawn draws nothing on the discarded screen.
  QPointer<ReportsScreen> discarded = screen;
  click(find<QPushButton>("refresh_btn"));
  settle();
  EXPECT_TRUE(discarded.isNull());
  screen = app->shown_screen<ReportsScreen>();
  // One millisecond short of the delay the new charts must still be blank, and the next one draws
  // them. The discarded screen's timer was started earlier, so it would come due within this wait.
  pass_time(ReportOverviewTab::kChartDelayMs - 1);
  EXPECT_TRUE(blank(charts().classes));
  pass_time(1);
  EXPECT_FALSE(blank(charts().classes));
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ReportsTest, AFailedReadStopsTheTabWhereItHappenedAndTheOthersStillBuild) {
  add_student("R1", "Asha");
  pay("R1", 100);
  // Dropped before the screen is opened, which shows that the overview and the financial tab
  // manage without this table.
  run_sql("DROP TABLE course_fees");  // read by the defaulters only
  open_reports();
  EXPECT_TRUE(boxes->shown.empty()) << "the overview reads no course fees";
  EXPECT_EQ(card_values(), (QStringList{"1", "Rs. 100", "Rs. 0", "Rs. 100", "0.0%"}));
  show_tab(1);
  EXPECT_EQ(tree("transactions_tree")->row_count(), 1);

  show_tab(2);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->last().kind, "error");
  EXPECT_TRUE(boxes->last().text.contains("no such table: course_fees")) << boxes->last().text.toStdString();
  // The tab and its list exist before the read and remain, empty; the total line is made after the
  // read and is therefore missing.
  ASSERT_NE(screen->findChild<QWidget*>("report_defaulters"), nullptr);
  EXPECT_EQ(tree("defaulters_tree")->row_count(), 0);
  EXPECT_EQ(total_line(), nullptr) << "the tab stops where the read failed";
  // Leaving and coming back must not build the tab again, which would show a second error box.
  show_tab(0);
  show_tab(2);
  EXPECT_EQ(boxes->shown.size(), 1u) << "a tab is built once";

  show_tab(3);
  EXPECT_EQ(tree("rpt_att_tree")->row_count(), 1);
  EXPECT_TRUE(wait_for_drawing(charts().revenue)) << "the complete overview still draws";
}

TEST_F(ReportsTest, AFailedOverviewReadIsReportedOnceAndTheFinancialTabReadsAgain) {
  add_student("R1", "Asha");
  pay("R1", 100);
  sign_in();
  // Renamed rather than dropped, so that the table and its entry can be put back further down.
  run_sql("ALTER TABLE fees RENAME TO fees_away");
  // As the sidebar opens it: a box shown while opening is recorded.
  screen = qobject_cast<ReportsScreen*>(open(ScreenId::reports));
  ASSERT_NE(screen, nullptr);
  pass_time(kAfterFirstPaintMs);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->last().kind, "error");
  EXPECT_TRUE(boxes->last().text.contains("no such table: fees")) << boxes->last().text.toStdString();
  EXPECT_TRUE(in_order<QFrame>(screen, "rpt_card").isEmpty()) << "the overview stops where the read failed";
  // Lets the time for the charts go by: a chart read that still ran would fail on the missing
  // table and add a second box.
  pass_time(ReportOverviewTab::kChartDelayMs);
  EXPECT_EQ(boxes->shown.size(), 1u) << "nothing more is read or reported for the overview";

  run_sql("ALTER TABLE fees_away RENAME TO fees");
  // This is the tab's first showing, so it reads the restored table itself and does not depend on
  // the overview's failed read.
  show_tab(1);
  EXPECT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(tree("transactions_tree")->row_count(), 1) << "the financial tab reads the totals again";
}

TEST_F(ReportsTest, AtTheMinimumSizeNoTextOfAnyTabIsCut) {
  store::upsert_course_fee("Hotel Management", 2500000);
  add_student("R1", "Ramchandra Prasad Bhattarai Upadhyaya", "Hotel Management");
  add_student("R2", "Asha", "Computer Science");
  // The sums are 25049599.95 collected and 23815032.70 net, shown rounded as 25,049,600 and
  // 23,815,033.
  pay("R1", 15049600.45, "2026-03-02");
  pay("R2", 9999999.5, "2026-04-01");
  waive("R2", 1234567.25, "2026-04-03");
  open_reports();
  minimum_size(root.get());
  EXPECT_EQ(card_values(), (QStringList{"2", "Rs. 25,049,600", "Rs. 1,234,567", "Rs. 23,815,033", "0.0%"}));
  for (int tab = 0; tab < 4; ++tab) {
    SCOPED_TRACE(notebook()->tabText(tab).toStdString());
    click_tab(notebook(), tab);
    settle();
    // cut_labels skips hidden labels, so a tab has to be in front for its texts to be examined.
    EXPECT_EQ(cut_labels(screen), QStringList());
  }
  // By now all tabs have been built, so both rows exist although the attendance tab is the one in
  // front.
  for (const char* name : {"rpt_card", "summary_box"}) {
    const QList<QFrame*> row = in_order<QFrame>(screen, name);
    for (QFrame* card : row) EXPECT_NEAR(card->width(), row.front()->width(), 1) << name;
  }
}

TEST_F(ReportsTest, AFailedLoadLeavesTheRankingEmpty) {
  add_student("R1", "Asha");
  open_reports();
  show_tab(3);
  // The list has a row before the failure; without that, an empty list afterwards would prove
  // nothing.
  ASSERT_EQ(tree("rpt_att_tree")->row_count(), 1);
  run_sql("DROP TABLE student_attendance");
  load_month("2026-01");
  // The former month's rows must not stay under the newly typed month, where they would pass for
  // its result.
  EXPECT_EQ(tree("rpt_att_tree")->row_count(), 0);
  EXPECT_EQ(boxes->last().kind, "error");
  EXPECT_TRUE(boxes->last().text.contains("no such table: student_attendance"))
      << boxes->last().text.toStdString();
}

}  // namespace
}  // namespace dashboard_test
