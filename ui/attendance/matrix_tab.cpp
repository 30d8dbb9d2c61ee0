/*
 * Shows a month of attendance as a grid, one row per student and one column per day, below today's
 * count cards and a bar of marking buttons. read_first gathers the data apart from the widgets;
 * the constructor takes it, builds the tab and calls fill. fill puts in the first rows, then
 * fill_later and append_rows take turns adding growing slices until filled_ reaches the number of
 * students. fill_generation_ ties each waiting slice to the load that scheduled it. The marking
 * buttons only emit status_chosen; the receiver asks selected_reg_nos for the students and does
 * the storing.
 */
#include "ui/attendance/matrix_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "common/dates.h"
#include "common/text_forms.h"
#include "store/attendance.h"
#include "store/students.h"
#include "ui/attendance/attendance_widgets.h"
#include "ui/attendance/matrix_view.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/delay.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"

namespace {

// A whole number written in decimal digits only.
bool read_whole(const std::string& text, int& value) {
  // The digit test is needed because from_chars would accept a leading minus for an int. A run of
  // digits too large for an int passes this test but fails below with a range error.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

QLabel* on_navy(const QString& text) {
  return make_label(text, font_of(TypeRole::label), QLatin1String(palette::white),
                    QLatin1String(palette::navy));
}

}  // namespace

// AttendanceScreen runs this on a worker while it builds widgets, so nothing here may touch a
// widget.
MatrixTab::FirstReads MatrixTab::read_first() {
  // One read of the students serves the count and the matrix.
  FirstReads first;
  first.students = store::get_all_student_basics();
  first.today = store::get_attendance_stats(common::date_text(common::today_local()));
  return first;
}

MatrixTab::MatrixTab(QWidget* page, FirstReads first) : QWidget(page) {
  paint_background(this, QStringLiteral("matrix_view"), QLatin1String(palette::content_background));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Kept as a local because it is used twice: its size goes on the first card, and only then does
  // the last statement of the constructor move it into fill.
  std::vector<store::StudentBasic> students = std::move(first.students);
  const store::CountMap& today = first.today;
  // A status with no entry in today's counts is shown as 0.
  auto count = [&today](const char* status) {
    const auto found = today.find(status);
    return q(common::plain_integer(found == today.end() ? 0 : found->second));
  };
  auto* cards = new QWidget;
  paint_background(cards, QStringLiteral("matrix_cards"), QLatin1String(palette::screen_background));
  auto* card_row = new QHBoxLayout(cards);
  card_row->setContentsMargins(10, 0, 10, 0);
  card_row->setSpacing(20);
  build_matrix_card(card_row, QStringLiteral("TOTAL STUDENTS"),
                    q(common::plain_integer(static_cast<std::int64_t>(students.size()))),
                    QLatin1String(palette::primary));
  build_matrix_card(card_row, QStringLiteral("PRESENT TODAY"), count("P"), QLatin1String(palette::success));
  build_matrix_card(card_row, QStringLiteral("ABSENT TODAY"), count("A"), QLatin1String(palette::danger));
  build_matrix_card(card_row, QStringLiteral("LATE ARRIVAL"), count("L"), QLatin1String(palette::warning));
  auto* card_holder = new QVBoxLayout;
  card_holder->setContentsMargins(20, 15, 20, 15);
  card_holder->addWidget(cards);
  column->addLayout(card_holder);

  auto* bar = new QWidget;
  paint_background(bar, QStringLiteral("matrix_toolbar"), QLatin1String(palette::navy));
  auto* tools = new QHBoxLayout(bar);
  tools->setContentsMargins(0, 12, 0, 12);
  tools->setSpacing(0);
  tools->addSpacing(4);
  tools->addWidget(on_navy(QStringLiteral("  Select Students from Matrix:")));
  tools->addSpacing(10);
  present_btn =
      make_bar_button(QStringLiteral("present_btn"), QStringLiteral("✔ PRESENT"), palette::success, 5);
  absent_btn = make_bar_button(QStringLiteral("absent_btn"), QStringLiteral("✖ ABSENT"), palette::danger, 5);
  late_btn = make_bar_button(QStringLiteral("late_btn"), QStringLiteral("⏰ LATE"), palette::warning, 5);
  for (QPushButton* button : {present_btn, absent_btn, late_btn}) {
    tools->addSpacing(4);
    tools->addWidget(button);
    tools->addSpacing(4);
  }
  auto* divider = new QFrame;
  paint_background(divider, QStringLiteral("matrix_divider"), QLatin1String(palette::navy_divider));
  divider->setFixedWidth(2);
  divider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* divider_holder = new QVBoxLayout;
  divider_holder->setContentsMargins(12, 4, 12, 4);
  divider_holder->addWidget(divider);
  tools->addLayout(divider_holder);
  tools->addWidget(on_navy(QStringLiteral("Month:")));
  month_entry =
      make_bar_entry(QStringLiteral("month_entry"), 10, q(common::month_key(common::today_local())));
  tools->addSpacing(4);
  tools->addWidget(month_entry);
  tools->addSpacing(8);
  load_btn =
      make_bar_button(QStringLiteral("load_btn"), QStringLiteral("🔄 Load Matrix"), palette::bright_blue, 5);
  tools->addSpacing(4);
  tools->addWidget(load_btn);
  tools->addSpacing(4);
  tools->addStretch(1);
  column->addWidget(bar);

  // Two columns come before the days, so day d sits in column d + 1. The 2 given to MatrixView,
  // the scrolling in fill and the cell order in append_rows all depend on this.
  std::vector<ListColumn> columns = {{QStringLiteral("RegNo"), 80, Qt::AlignCenter},
                                     {QStringLiteral("Student Name"), 150, Qt::AlignLeft | Qt::AlignVCenter}};
  for (int day = 1; day <= kDays; ++day) columns.push_back({QString::number(day), 35, Qt::AlignCenter});
  // The number and the name stay in place while the days scroll.
  matrix_tree = new MatrixView(std::move(columns), 2);
  matrix_tree->setObjectName(QStringLiteral("matrix_tree"));
  matrix_tree->header()->setDefaultAlignment(Qt::AlignCenter);
  matrix_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  matrix_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* holder = new QFrame;
  paint_background(holder, QStringLiteral("matrix_holder"), QLatin1String(palette::white));
  auto* holder_column = new QVBoxLayout(holder);
  holder_column->setContentsMargins(0, 0, 0, 0);
  holder_column->addWidget(matrix_tree);
  column->addWidget(holder, 1);

  // The tab stores nothing itself: AttendanceScreen connects to this signal, marks the selected
  // students for today and then has the whole screen rebuilt.
  connect(present_btn, &QPushButton::clicked, this,
          guarded(this, [this] { emit status_chosen(QStringLiteral("P")); }));
  connect(absent_btn, &QPushButton::clicked, this,
          guarded(this, [this] { emit status_chosen(QStringLiteral("A")); }));
  connect(late_btn, &QPushButton::clicked, this,
          guarded(this, [this] { emit status_chosen(QStringLiteral("L")); }));
  connect(load_btn, &QPushButton::clicked, this, guarded(this, [this] { load_matrix_data(); }));

  // A month whose marks cannot be read is reported, and the tab stays usable for another month.
  run_guarded(this, [this, &students] { fill(std::move(students)); });
}

// Needs exactly one dash with a whole number on each side. "2024-02" splits into 2024 and 2 and
// gives 29. "2024-02-01" has a second dash, "-02" has no year and "2024-13" has no such month, so
// each of them gives kDays and leaves every day column in use.
int MatrixTab::day_count(const QString& month_text) {
  const std::string text = trimmed_utf8(month_text);
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos || text.find('-', dash + 1) != std::string::npos) return kDays;
  int year = 0;
  int month = 0;
  if (!read_whole(text.substr(0, dash), year) || !read_whole(text.substr(dash + 1), month)) return kDays;
  if (month < 1 || month > 12) return kDays;
  return common::days_in_month(year, month);
}

// Reads the students again, so the list is current. The read finishes before fill starts, so if it
// throws, the matrix on screen stays as it was.
void MatrixTab::load_matrix_data() { fill(store::get_all_student_basics()); }

void MatrixTab::fill(std::vector<store::StudentBasic> students) {
  // Makes any slice still waiting from an earlier load give up; otherwise it would add rows to the
  // new month's list.
  ++fill_generation_;
  pages_.reset();
  matrix_tree->clear_rows();
  students_ = std::move(students);
  filled_ = 0;
  // Copied once per load: later slices keep to this month even if the entry is edited while they
  // are still arriving.
  month_ = trimmed_utf8(month_entry->text());
  shown_days_ = day_count(month_entry->text());
  // The first screenful now; the others between paints, so the screen shows at once at any size.
  append_rows(kFirstRows);
  // This month opens on today, with the days before it.
  const common::CivilDate today = common::today_local();
  // Day 1 is column 2, so on the 15th this asks for column 2 + 15 - 1 = 16.
  if (month_ == common::month_key(today)) matrix_tree->bring_into_view(2 + today.day - 1);
  // Opened only when students remain after the first rows, which were read with a null session.
  // All later slices of this load share it.
  if (is_filling()) pages_ = std::make_unique<store::ReadSession>();
  fill_later(kSliceRows, kAfterFirstPaintMs);
}

void MatrixTab::fill_later(std::size_t count, int after_ms) {
  // Everything is in, so the read session is released at once instead of being held until the next
  // load.
  if (filled_ >= students_.size()) {
    pages_.reset();
    return;
  }
  // Captured by value, so the slice can compare the load it belongs to with the current one when
  // it finally runs.
  const std::size_t generation = fill_generation_;
  delay(after_ms, this, guarded(this, [this, generation, count] {
          if (generation != fill_generation_) return;  // another month was loaded meanwhile
          append_rows(count);
          // Each slice is twice the last, up to kLargestSlice: after 100 rows come 200, then 400.
          // Going through delay even with 0 ms lets the event loop run between slices. If
          // append_rows throws, this line is not reached and the filling ends.
          fill_later(std::min(2 * count, kLargestSlice), 0);
        }));
}

void MatrixTab::append_rows(std::size_t count) {
  // The last slice is cut to what is left: with 130 students, 100 already filled and a count of
  // 50, it ends at 130. With no students the store is still asked, with an empty list, and the
  // matrix gets no rows.
  const std::size_t end = std::min(students_.size(), filled_ + count);
  std::vector<std::string> reg_nos;
  reg_nos.reserve(end - filled_);
  for (std::size_t i = filled_; i < end; ++i) reg_nos.push_back(students_[i].reg_no);
  store::AttendanceMatrix marks;
  try {
    // Asked as typed: a text that is no month key simply selects no marks.
    marks = store::get_student_attendance_matrix(month_, reg_nos, pages_.get());
  } catch (...) {
    // A month that cannot be read shows no rows rather than some.
    ++fill_generation_;
    pages_.reset();
    matrix_tree->clear_rows();
    // Counts the load as finished, so is_filling turns false although no rows are shown. The
    // exception then goes on to the guard around the caller.
    filled_ = students_.size();
    throw;
  }
  const QString none = QStringLiteral("-");
  // A month holds the same few statuses over and over: one shared text each instead of one per cell.
  std::map<std::string, QString, std::less<>> statuses;
  // The returned reference stays good as more statuses are added, since inserting into a std::map
  // does not move its entries. Copies of a QString share one text until changed.
  const auto status_text = [&statuses](const std::string& status) -> const QString& {
    auto found = statuses.find(status);
    if (found == statuses.end()) found = statuses.emplace(status, q(status)).first;
    return found->second;
  };
  std::vector<ListRow> rows;
  rows.reserve(end - filled_);
  for (std::size_t i = filled_; i < end; ++i) {
    const store::StudentBasic& student = students_[i];
    ListRow row;
    row.cells.reserve(2 + kDays);
    row.cells << q(student.reg_no) << q(student.student_name);
    const auto found = marks.find(student.reg_no);
    // Null for a student without marks in this month, who then gets "-" on every day the month
    // has.
    const std::map<int, std::string>* days = found == marks.end() ? nullptr : &found->second;
    for (int day = 1; day <= kDays; ++day) {
      // Days the month lacks stay blank, unlike the "-" of an unmarked day: in April, day 31 is
      // blank. The cell is still added so that every row has 2 + kDays cells.
      if (day > shown_days_) {
        row.cells << QString();
        continue;
      }
      // Without marks this is an empty iterator that must not be compared; the next line tests
      // days first for that reason.
      const auto mark = days ? days->find(day) : std::map<int, std::string>::const_iterator{};
      row.cells << (days && mark != days->end() ? status_text(mark->second) : none);
    }
    rows.push_back(std::move(row));
  }
  // The first slice of a load replaces the list's rows, and the later ones add to them.
  if (filled_ == 0)
    matrix_tree->set_rows(std::move(rows));
  else
    matrix_tree->append_rows(std::move(rows));
  // Moved on only once the rows are in, because the loops and the test above still count from the
  // old value.
  filled_ = end;
}

bool MatrixTab::is_filling() const { return filled_ < students_.size(); }

// Reads the numbers back from the first column, so only students whose rows have already been
// added can be among them. Nothing selected gives an empty list, which the screen answers with a
// warning.
QStringList MatrixTab::selected_reg_nos() const {
  QStringList reg_nos;
  for (int row : matrix_tree->selected_rows()) reg_nos << matrix_tree->cell(row, 0);
  return reg_nos;
}
