/*
 * Drives the Dashboard inside the real application window and compares its cards, quick action
 * tiles and two charts with the records a test has put into the store. A test normally writes its
 * records, signs in or rebuilds the screen, lets time pass and then reads the widgets back by
 * object name. The card figures are complete shortly after the first paint and the charts come
 * later still, so the place of each wait decides what a check sees. Message boxes end up in a
 * recorded list, which lets a test demand silence or one particular error.
 */
#include "ui/dashboard/dashboard_screen.h"

#include <QPointer>
#include <QRegularExpression>
#include <functional>

#include "store/stats.h"
#include "tests/ui/dashboard/dashboard_fixture.h"
#include "ui/dashboard/figure_forms.h"
#include "ui/dashboard/quick_action_tile.h"
#include "ui/dashboard/reports_screen.h"
#include "ui/main_window/nav_item.h"
#include "ui/students/students_screen.h"

namespace dashboard_test {
namespace {

// Helpers that turn the screen into plain lists of texts, so that one comparison covers a whole
// row. They hold no screen of their own: a rebuild replaces the Dashboard, and a pointer taken
// before it must not be used afterwards.
class DashboardTest : public testsupport::ScreenFixture {
 protected:
  // The screen shown, with the figures read right after its first paint in.
  DashboardScreen* shown() {
    // Without this wait the discount and net cards still show "…", as
    // TheDiscountFiguresFollowTheFirstPaint checks.
    pass_time(kAfterFirstPaintMs);
    return app->shown_screen<DashboardScreen>();
  }

  // The screen as a user meets it: signed in (first screen) or rebuilt.
  DashboardScreen* rebuild() {
    // Builds a new Dashboard from what the store holds now; records written after sign-in show up
    // in the cards by this route.
    app->show_dashboard();
    settle();
    return shown();
  }

  // Left to right, as shown.
  static QList<QFrame*> cards(DashboardScreen* screen) { return in_order<QFrame>(screen, "kpi_card"); }
  static QList<QuickActionTile*> tiles(DashboardScreen* screen) {
    return in_order<QuickActionTile>(screen, "quick_action");
  }
  static QLabel* icon_of(QuickActionTile* tile) { return tile->findChild<QLabel*>("quick_action_icon"); }
  static QLabel* label_of(QuickActionTile* tile) { return tile->findChild<QLabel*>("quick_action_label"); }

  static QStringList card_values(DashboardScreen* screen) {
    QStringList values;
    // A card without a value label fails the test and adds an empty text, so the list keeps one
    // entry per card and the later ones do not shift.
    for (QFrame* card : cards(screen)) values << label_text(card, "kpi_value");
    return values;
  }

  static QStringList tile_labels(DashboardScreen* screen) {
    QStringList labels;
    for (QuickActionTile* tile : tiles(screen)) labels << label_of(tile)->text();
    return labels;
  }

  // The class and name of the screen shown: what tells one builder's screen from another's.
  QString kind_of_shown() const {
    // The object name is joined to the class because the class alone would not tell apart two
    // screens built on the same class.
    return QString::fromLatin1(app->current_frame->metaObject()->className()) + "#" +
           app->current_frame->objectName();
  }

  // The window at the size of a common laptop screen, whatever the test platform's screen is.
  void laptop_size() {
    root->setWindowState(Qt::WindowNoState);
    root->resize(1366, 768);
    settle();
  }

  NavItem* item(const QString& text) {
    // Compares with the text as displayed. A miss is recorded as a failure and gives null, which
    // callers use without a check of their own.
    for (NavItem* nav : app->nav_buttons)
      if (nav->text() == text) return nav;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
  }
};

TEST_F(DashboardTest, AnEmptyInstituteShowsZerosAndTheStoresSampleCharts) {
  // The clock is read on both sides of sign-in, since the minute may change while the screen is
  // being built; the label may show either reading.
  const common::LocalDateTime before = common::now_local();
  sign_in();
  const common::LocalDateTime after = common::now_local();
  laptop_size();
  DashboardScreen* screen = shown();
  ASSERT_NE(screen, nullptr) << "the Dashboard is the first screen after sign-in";
  EXPECT_EQ(app->_active_btn, nullptr);

  EXPECT_EQ(find<QLabel>("dashboard_header_title")->text(), "Admin Dashboard");
  EXPECT_EQ(find<QLabel>("greeting_label")->text().toStdString(),
            "Welcome back! Today is " + common::long_date(after.date));
  const std::string clock = find<QLabel>("clock_label")->text().toStdString();
  EXPECT_TRUE(clock == common::time_12h(before) || clock == common::time_12h(after)) << clock;

  QStringList captions;
  // texts_of sorts by height, so a card gives its icon, its value and its caption in that order,
  // and five cards make fifteen texts.
  for (QFrame* card : cards(screen)) captions << texts_of(card);
  EXPECT_EQ(captions,
            (QStringList{"🎓", "0", "Total Students", "💵", "Rs. 0", "Fees Collected", "🏷️", "Rs. 0",
                         "Total Discounts", "📈", "Rs. 0", "Net Revenue", "✅", "0.0%", "Attendance Rate"}));

  const Charts charts = charts_in(screen);
  // A blank chart has a scene with no items in it. This check must come before the wait below,
  // which lets the chart delay run out.
  EXPECT_TRUE(blank(charts.classes)) << "nothing is drawn at once";
  EXPECT_TRUE(blank(charts.revenue));
  ASSERT_TRUE(wait_for_drawing(charts.revenue));
  // With nothing stored the charts show these fixed samples while the cards stay at zero, so the
  // bars here do not agree with the figures above them.
  EXPECT_EQ(chart_texts(charts.classes), (ChartTexts{{"Web Dev", "Arts", "Mgmt"}, {"12", "8", "10"}}));
  EXPECT_EQ(chart_texts(charts.revenue), (ChartTexts{{"Apr", "May", "Jun"}, {"45000", "52000", "48000"}}));
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(DashboardTest, CardsWriteMoneyInWholeRupeesAndTheRateWithOneDecimal) {
  sign_in();
  // Exact halves go to the even neighbour: 1500.5 gives 1,500, while 2000 + 501.5 = 2501.5 gives
  // 2,502. The net figure is rounded from the unrounded difference, 2501.5 - 0.5 = 2501, and not
  // from the two rounded cards, which would give 2,502.
  const struct {
    const char* name;
    std::vector<double> paid, discounts;
    int students, present_today;
    QStringList cards;
  } cases[] = {
      {"grouping", {45000}, {}, 1, 0, {"1", "Rs. 45,000", "Rs. 0", "Rs. 45,000", "0.0%"}},
      {"a half rounds to the even rupee, down",
       {1500.5},
       {},
       1,
       1,
       {"1", "Rs. 1,500", "Rs. 0", "Rs. 1,500", "100.0%"}},
      {"a half rounds to the even rupee, up",
       {2000, 501.5},
       {0.5},
       2,
       0,
       {"2", "Rs. 2,502", "Rs. 0", "Rs. 2,501", "0.0%"}},
      {"discounts only: minus after the prefix",
       {},
       {1500},
       1,
       0,
       {"1", "Rs. 0", "Rs. 1,500", "Rs. -1,500", "0.0%"}},
      {"discounts above the paid total",
       {1000},
       {1500},
       3,
       2,
       {"3", "Rs. 1,000", "Rs. 1,500", "Rs. -500", "66.7%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database and reuse the numbers R0, R1 and so on, so the records of the
    // case before have to go first.
    forget_records();
    for (int i = 0; i < c.students; ++i) add_student("R" + std::to_string(i), "Student " + std::to_string(i));
    // All money is booked on R0, which exists in each case because no case has fewer than one
    // student.
    for (double amount : c.paid) pay("R0", amount);
    for (double amount : c.discounts) waive("R0", amount);
    // Marks the first students present today and leaves the rest unmarked. Two of three present
    // give 66.7%, so an unmarked student still counts in the total the rate is taken from.
    for (int i = 0; i < c.present_today; ++i)
      store::mark_student_attendance("R" + std::to_string(i), today(), "P");
    EXPECT_EQ(card_values(rebuild()), c.cards);
  }
}

TEST_F(DashboardTest, TheDiscountFiguresFollowTheFirstPaint) {
  add_student("R1", "Asha");
  pay("R1", 2000);
  waive("R1", 500);
  sign_in();
  DashboardScreen* screen = app->shown_screen<DashboardScreen>();
  // Read without shown(), whose wait would already have filled the two cards. The net figure needs
  // the discounts as well, so it is held back together with them.
  EXPECT_EQ(card_values(screen), (QStringList{"1", "Rs. 2,000", "…", "…", "0.0%"})) << "before the next turn";
  pass_time(kAfterFirstPaintMs);
  EXPECT_EQ(card_values(screen), (QStringList{"1", "Rs. 2,000", "Rs. 500", "Rs. 1,500", "0.0%"}));
}

// The counter starts at 1 and grows while it is below 1500, which gives exactly 1500 rows. The
// count must read "1500", with no comma, unlike the money cards.
TEST_F(DashboardTest, StudentCountIsPlainDigits) {
  // Straight into the file: a thousand registrations through the store would only be slower.
  run_sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
      "INSERT INTO students (reg_no, admission_no, symbol_no, academic_year, student_name, gender, course, "
      "student_number, address) SELECT 'R' || i, 'A', 'S', '2081', 'N', 'F', 'Arts', '1', 'K' FROM n");
  sign_in();
  EXPECT_EQ(card_values(shown()).front(), "1500");
}

TEST_F(DashboardTest, TilesFollowTheRoleAndShareTheRow) {
  const struct {
    QString role;
    QStringList labels;
    QStringList colours;
  } cases[] = {
      {"admin",
       {"Register Student", "Mark Attendance", "Collect Fee", "View Reports"},
       {"#0984e3", "#6c5ce7", "#00b894", "#e67e22"}},
      {"teacher", {"Register Student", "Mark Attendance", "View Reports"}, {"#0984e3", "#6c5ce7", "#e67e22"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role.toStdString());
    // Takes down the window of the previous role before the next sign-in, so that no tile of the
    // admin's row is left when the teacher's row is read.
    root.reset();
    settle();
    sign_in(c.role);
    laptop_size();
    DashboardScreen* screen = shown();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(tile_labels(screen), c.labels);
    QStringList painted;
    int total = 0;
    const QList<QuickActionTile*> shown_tiles = tiles(screen);
    for (QuickActionTile* tile : shown_tiles) {
      // Samples the tile as painted, 3 px in from the left edge at half height, a spot that shows
      // the tile's own colour rather than its icon or label.
      painted << tile->grab().toImage().pixelColor(3, tile->height() / 2).name();
      total += tile->width();
      // A row width that does not divide evenly leaves tiles one pixel apart, hence the tolerance
      // here and the exact sum further down.
      EXPECT_NEAR(tile->width(), shown_tiles.front()->width(), 1);
      EXPECT_EQ(tile->y(), shown_tiles.front()->y());
    }
    EXPECT_EQ(painted, c.colours);
    // The tiles take the row's width: 5 px at each end and 10 px between neighbours.
    QWidget* row = shown_tiles.front()->parentWidget();
    const int row_width = row->contentsRect().width() - 2 * 24;
    // The sum adds the gaps and the two ends to the tile widths: four tiles have 3 * 10 + 10 = 40
    // px around them, three tiles have 2 * 10 + 10 = 30 px.
    EXPECT_EQ(total + 10 * (shown_tiles.size() - 1) + 10, row_width);
  }
}

TEST_F(DashboardTest, EachTileOpensItsScreenAndLeavesTheSidebarMark) {
  sign_in();
  // The mark a user left in the sidebar.
  NavItem* attendance = item("Attendance");
  // Puts the sidebar mark on an item that is not the Dashboard, so the checks below can tell a
  // mark that stayed from one that was reset.
  QTest::mouseClick(attendance->text_label, Qt::LeftButton);
  ASSERT_EQ(app->_active_btn, attendance);

  // Pairs each tile's label with the application call it stands for. The expected screen is taken
  // from that call at run time, so no class names need to be kept here.
  const std::vector<std::pair<QString, std::function<void()>>> cases = {
      {"Register Student", [this] { app->show_students(); }},
      {"Mark Attendance", [this] { app->show_attendance_matrix(); }},
      {"Collect Fee", [this] { app->show_fees(); }},
      {"View Reports", [this] { app->show_reports(); }},
  };
  for (const auto& [label, builder] : cases) {
    // What the builder shows when called itself: the tile must show the same.
    builder();
    settle();
    const QString expected = kind_of_shown();
    // The icon and the label are widgets of their own lying on the tile, so a press on either has
    // to reach the tile as well; all three places are tried.
    for (const char* part : {"tile", "icon", "label"}) {
      SCOPED_TRACE(label.toStdString() + " by its " + part);
      DashboardScreen* screen = rebuild();
      ASSERT_NE(screen, nullptr);
      QuickActionTile* tile = nullptr;
      for (QuickActionTile* candidate : tiles(screen))
        if (label_of(candidate)->text() == label) tile = candidate;
      ASSERT_NE(tile, nullptr);
      // A QPointer turns null when its object is destroyed, which is how the check after the click
      // sees that the old screen is really gone.
      QPointer<DashboardScreen> dashboard = screen;
      QWidget* target = std::string(part) == "tile"   ? static_cast<QWidget*>(tile)
                        : std::string(part) == "icon" ? static_cast<QWidget*>(icon_of(tile))
                                                      : static_cast<QWidget*>(label_of(tile));
      // The point (4, 4) lies in the tile's corner, clear of the icon and label, so this click
      // lands on the tile itself.
      QTest::mouseClick(target, Qt::LeftButton, {},
                        std::string(part) == "tile" ? QPoint(4, 4) : target->rect().center());
      settle();
      EXPECT_TRUE(dashboard.isNull()) << "the Dashboard was replaced";
      ASSERT_NE(app->current_frame, nullptr);
      EXPECT_EQ(kind_of_shown(), expected);
      EXPECT_EQ(app->_active_btn, attendance);
      EXPECT_EQ(attendance->look(), NavItem::Look::marked);
      EXPECT_EQ(item("Dashboard")->look(), NavItem::Look::normal);
    }
  }
  // The loop compares a tile only with its builder and would pass if both opened the same wrong
  // screen. These last checks name the real classes for the last and the first tile.
  EXPECT_NE(app->shown_screen<ReportsScreen>(), nullptr) << "the last tile opened the Reports screen";
  rebuild();
  QTest::mouseClick(tiles(shown()).front(), Qt::LeftButton, {}, QPoint(4, 4));
  settle();
  EXPECT_NE(app->shown_screen<StudentsScreen>(), nullptr) << "Register Student opens the Students screen";
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(DashboardTest, TheTileBorderFollowsThePointerOverTheTilesOwnSurface) {
  sign_in();
  laptop_size();
  DashboardScreen* screen = shown();
  const QList<QuickActionTile*> shown_tiles = tiles(screen);
  QuickActionTile* tile = shown_tiles.at(1);
  // Grabs the tile anew at each call and reads the leftmost pixel at half height, where a border
  // would be painted; with no border the tile's own colour shows there.
  const auto edge = [tile] { return tile->grab().toImage().pixelColor(0, tile->height() / 2).name(); };
  const QString colour = "#6c5ce7";
  ASSERT_EQ(edge(), colour);

  // The steps run in this order, each starting where the pointer was left. Moving onto the icon or
  // label takes the border away although the pointer is still within the tile's outline, and
  // moving back to the margin restores it.
  const struct {
    const char* step;
    QWidget* over;
    QPoint at;
    bool border;
  } steps[] = {
      {"onto the tile's margin", tile, QPoint(6, tile->height() / 2), true},
      {"onto its icon", icon_of(tile), icon_of(tile)->rect().center(), false},
      {"onto its label", label_of(tile), label_of(tile)->rect().center(), false},
      {"back onto the margin", tile, QPoint(tile->width() - 6, tile->height() - 4), true},
      {"onto the next tile", shown_tiles.at(2), QPoint(6, 6), false},
      {"onto the caption", screen->findChild<QLabel*>(QStringLiteral("quick_actions_caption")), QPoint(2, 2),
       false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    QTest::mouseMove(s.over, s.at);
    // Makes sure the simulated move really arrived; otherwise the steps that expect no border
    // could pass with the pointer somewhere else.
    ASSERT_TRUE(s.over->underMouse());
    EXPECT_EQ(edge(), s.border ? QStringLiteral("#ffffff") : colour);
  }
}

TEST_F(DashboardTest, ChartsDrawTheStoredSeriesAfterTheDelay) {
  add_student("R1", "Asha");
  add_student("R2", "Bina");
  add_student("R3", "Chandra");
  add_student("R4", "Dev", "Commerce");
  pay("R1", 1000, "2025-11-05");
  pay("R2", 500.5, "2026-01-07");
  waive("R3", 300, "2026-02-01");
  sign_in();
  laptop_size();
  DashboardScreen* screen = shown();
  const Charts charts = charts_in(screen);
  EXPECT_TRUE(blank(charts.classes));
  ASSERT_TRUE(wait_for_drawing(charts.revenue));
  EXPECT_EQ(chart_texts(charts.classes), (ChartTexts{{"Arts", "Commerce"}, {"3", "1"}}));
  // January 2026 stands before November 2025: the bars follow the calendar month, not the year.
  // The February discount is not revenue and gets no bar.
  EXPECT_EQ(chart_texts(charts.revenue), (ChartTexts{{"Jan", "Nov"}, {"500.5", "1000.0"}}));
  // The paid total is 1500.5 and the net 1500.5 - 300 = 1200.5; both halves go down to the even
  // rupee.
  EXPECT_EQ(card_values(screen), (QStringList{"4", "Rs. 1,500", "Rs. 300", "Rs. 1,200", "0.0%"}));
}

TEST_F(DashboardTest, LeavingBeforeTheChartsAreDrawnDrawsNothingAndReportsNothing) {
  sign_in();
  QPointer<DashboardScreen> first = shown();
  pass_time(200);
  DashboardScreen* second = rebuild();
  // Once the first screen is destroyed first.data() is null, so this also requires that the
  // rebuild produced a screen.
  ASSERT_NE(second, first.data());
  EXPECT_TRUE(first.isNull());
  // The first screen's timer comes due here; it must not draw on the screen shown now.
  const Charts charts = charts_in(second);
  pass_time(260);
  EXPECT_TRUE(blank(charts.classes));
  EXPECT_TRUE(blank(charts.revenue));
  // Together with the 260 above this makes one whole chart delay for the second screen, so its own
  // timer has come due by now and both charts are drawn.
  pass_time(DashboardScreen::kChartDelayMs - 260);
  EXPECT_FALSE(blank(charts.classes));
  EXPECT_FALSE(blank(charts.revenue));

  QPointer<DashboardScreen> third = rebuild();
  // The same departure, but to a different kind of screen: no Dashboard is left when the delay
  // runs out, and that must neither report anything nor disturb the Students screen.
  app->show_students();
  settle();
  EXPECT_TRUE(third.isNull());
  pass_time(DashboardScreen::kChartDelayMs + 100);
  EXPECT_NE(app->shown_screen<StudentsScreen>(), nullptr);
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(DashboardTest, AtTheMinimumSizeTheCardsShareTheRowAndNoTextIsCut) {
  for (const char* course : {"Commerce", "Management", "Computer Science", "Hotel Management"})
    for (int i = 0; i < 3; ++i) add_student(std::string(course) + std::to_string(i), "Student", course);
  // Long amounts that put the cards under pressure: 15049600.4 + 9999999.5 = 25049599.9, shown as
  // 25,049,600, and less 1234567 it is 23815032.9, shown as 23,815,033.
  pay("Commerce0", 15049600.4, "2026-01-10");
  pay("Management0", 9999999.5, "2026-02-10");
  waive("Commerce1", 1234567);
  sign_in();
  minimum_size(root.get());
  DashboardScreen* screen = shown();
  EXPECT_EQ(card_values(screen),
            (QStringList{"12", "Rs. 25,049,600", "Rs. 1,234,567", "Rs. 23,815,033", "0.0%"}));
  const QList<QFrame*> row = cards(screen);
  for (QFrame* card : row) EXPECT_NEAR(card->width(), row.front()->width(), 1);
  // A label shortened with an ellipsis passes as long as its tooltip holds the whole text; what
  // fails is text running out of its label.
  EXPECT_EQ(cut_labels(screen), QStringList());

  const Charts charts = charts_in(screen);
  ASSERT_TRUE(wait_for_drawing(charts.classes));
  const std::vector<ShownLabel> labels = category_labels(charts.classes);
  ASSERT_EQ(labels.size(), 4u);
  QStringList whole;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // An empty tooltip means the label is drawn in full, so its text is the whole name; otherwise
    // the tooltip has it. The list can then be compared with the store's names, order included.
    whole << (labels[i].tooltip.isEmpty() ? labels[i].text : labels[i].tooltip);
    if (!labels[i].tooltip.isEmpty()) {
      EXPECT_TRUE(labels[i].text.endsWith(QChar(0x2026))) << labels[i].text.toStdString();
    }
    if (i > 0) {
      EXPECT_LT(labels[i - 1].box.right(), labels[i].box.left()) << "labels run together";
    }
  }
  EXPECT_EQ(whole, labels_of(store::get_class_wise_student_count())) << "whole in the tooltips";
}

TEST_F(DashboardTest, TilesTakeTheFocusWithARingAndOpenOnReturnOrSpace) {
  sign_in();
  laptop_size();
  // Every index must be at least 1, because the test starts from the tile before it and reaches
  // the target with Tab.
  const struct {
    Qt::Key key;
    int tile;
    const char* opened;
  } cases[] = {{Qt::Key_Return, 1, "AttendanceScreen"}, {Qt::Key_Space, 3, "ReportsScreen"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    DashboardScreen* screen = rebuild();
    const QList<QuickActionTile*> row = tiles(screen);
    // Tab moves the focus from tile to tile, and the tile with it shows the ring.
    row.at(c.tile - 1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QuickActionTile* tile = row.at(c.tile);
    ASSERT_EQ(QApplication::focusWidget(), tile);
    EXPECT_TRUE(tile->ringed());
    EXPECT_FALSE(row.at(c.tile - 1)->ringed());
    const QImage drawn = tile->grab().toImage();
    // The focus ring runs 5 px inside the left edge, so this pixel is white instead of the tile's
    // colour.
    EXPECT_EQ(drawn.pixelColor(5, tile->height() / 2).name(), "#ffffff") << "the ring is drawn";
    QPointer<DashboardScreen> dashboard = screen;
    QTest::keyClick(tile, c.key);
    settle();
    EXPECT_TRUE(dashboard.isNull());
    EXPECT_EQ(QString::fromLatin1(app->current_frame->metaObject()->className()), c.opened);
  }
}

TEST_F(DashboardTest, AStoreFailureLeavesTheEmptyScreenFrame) {
  sign_in();
  // Dropped after sign-in, so the first Dashboard is built normally and the failure falls on the
  // rebuild.
  run_sql("DROP TABLE fees");
  DashboardScreen* screen = rebuild();
  ASSERT_NE(screen, nullptr);
  // A failed build leaves no half-filled cards or tiles behind: the frame stays as the current
  // screen, with nothing but its background, and the error box carries the database's message.
  EXPECT_TRUE(screen->findChildren<QWidget*>().isEmpty());
  EXPECT_EQ(screen->grab().toImage().pixelColor(5, 5).name(), "#f4f6f9");
  EXPECT_EQ(boxes->last().kind, "error");
  EXPECT_EQ(boxes->last().title, "Error");
  EXPECT_TRUE(boxes->last().text.contains("no such table: fees")) << boxes->last().text.toStdString();
}

}  // namespace
}  // namespace dashboard_test
