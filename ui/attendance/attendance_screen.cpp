#include "ui/attendance/attendance_screen.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/atomic_file.h"
#include "common/dates.h"
#include "store/attendance.h"
#include "ui/attendance/attendance_widgets.h"
#include "ui/attendance/history_range_tab.h"
#include "ui/attendance/individual_report_tab.h"
#include "ui/attendance/matrix_tab.h"
#include "ui/attendance/monthly_summary_tab.h"
#include "ui/attendance/today_presence_tab.h"
#include "ui/attendance/visual_analytics_tab.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/busy_pointer.h"
#include "ui/shell/delay.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/early_read.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"

namespace {

QLabel* chip(const QString& name, const QString& text, const char* colour) {
  QLabel* label =
      make_label(text, font_of(TypeRole::label), QLatin1String(palette::white), QLatin1String(colour));
  label->setObjectName(name);
  label->setProperty("chip", true);
  return label;
}

// A page of the notebook, painted as every attendance tab; its tab widget fills it.
QWidget* add_page(QTabWidget* notebook, const QString& title, const QString& name) {
  QWidget* page = add_tab(notebook, title, name);
  paint_background(page, name, QLatin1String(palette::content_background));
  return page;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string joined(const std::vector<std::string>& items, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < items.size(); ++i) out += (out.empty() ? "" : ", ") + items[i];
  return out.empty() ? "none" : out;
}

// What err.txt holds after a failed marking: the failure, then the calls that led to it,
// outermost first, then what the failure left stored.
std::string failure_report(const std::string& what, const std::string& cause, const QString& status,
                           const std::vector<std::string>& reg_nos, const std::string& date,
                           const store::MarkingError* marking) {
  const std::string letter = status.toStdString();
  std::string out = "Error while marking attendance: " + what + "\n";
  out += "Time: " + common::date_time_24h(common::now_local()) + "\n";
  out += "Failure: " + cause + "\n\n";
  out += "Calls, outermost first:\n";
  out += "  AttendanceScreen::_mark_with_status(" + quoted(letter) + "): " + std::to_string(reg_nos.size()) +
         " selected student(s), today " + date + "\n";
  if (!date.empty())
    out += "  store::mark_students_attendance(" + std::to_string(reg_nos.size()) +
           " registration number(s), " + quoted(date) + ", " + quoted(letter) + ")\n";
  if (marking) {
    if (marking->stage == "marking")
      out += "  marking " + quoted(marking->reg_no) + ", " + std::to_string(marking->position) + " of " +
             std::to_string(reg_nos.size()) + ": the update-or-insert of its mark for " + date + "\n";
    else
      out += "  " + marking->stage + "\n";
    out += "\nMarks stored before the failure: " + std::to_string(marking->kept) + " (" +
           joined(reg_nos, 0, marking->kept) + ")\n";
    out += "Not marked: " + joined(reg_nos, marking->kept, reg_nos.size()) + "\n";
  }
  return out;
}

void write_error_file(const std::string& report) {
  try {
    common::replace_file(AttendanceScreen::kErrorFile, report);
  } catch (const std::exception& e) {
    // Nowhere else to put it: the terminal, if there is one, gets the report.
    std::fprintf(stderr, "Orvinta: %s\n%s", e.what(), report.c_str());
    std::fflush(stderr);
  }
}

}  // namespace

AttendanceScreen::AttendanceScreen(const ScreenContext& context)
    : Screen(context, ScreenId::attendance, QStringLiteral("attendance_screen")) {
  // What the first paint shows is read on workers while the widgets are built: at many thousand
  // students these reads take as long as the building.
  EarlyRead<std::vector<store::AttendanceMark>> today_marks([] { return store::get_today_attendance(); });
  EarlyRead<MatrixTab::FirstReads> matrix_reads([] { return MatrixTab::read_first(); });
  const ScreenHeader header =
      build_screen_header(column,
                          {QStringLiteral("📅"), font_of(TypeRole::icon), QLatin1String(palette::accent),
                           QLatin1String(palette::dark_base), 72, QMargins(26, 14, 0, 14)},
                          QStringLiteral("attendance_header"));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addStretch(1);
  QLabel* title = make_label(QStringLiteral("ATTENDANCE MANAGEMENT"), font_of(TypeRole::subtitle),
                             QLatin1String(palette::white), QLatin1String(palette::dark_base));
  title->setObjectName(QStringLiteral("attendance_title"));
  titles->addWidget(title);
  QLabel* today_label = make_label(QStringLiteral("Today: ") + q(common::long_date(common::today_local())),
                                   font_of(TypeRole::caption), QLatin1String(palette::dim_on_dark),
                                   QLatin1String(palette::dark_base));
  today_label->setObjectName(QStringLiteral("today_label"));
  titles->addWidget(today_label);
  titles->addStretch(1);
  header.row->insertSpacing(1, 10);
  header.row->insertLayout(2, titles);
  header.row->insertSpacing(3, 26);

  // The header's counts fall back to 0 without a message when today's marks cannot be read.
  std::int64_t present = 0, absent = 0, late = 0;
  try {
    for (const auto& mark : today_marks.take()) {
      if (mark.status == "P") ++present;
      if (mark.status == "A") ++absent;
      if (mark.status == "L") ++late;
    }
  } catch (const std::exception&) {
    present = absent = late = 0;
  }
  QLabel* present_chip =
      chip(QStringLiteral("present_chip"), QStringLiteral("🟢 Present: %1").arg(present), palette::success);
  QLabel* absent_chip =
      chip(QStringLiteral("absent_chip"), QStringLiteral("🔴 Absent: %1").arg(absent), palette::danger);
  QLabel* late_chip =
      chip(QStringLiteral("late_chip"), QStringLiteral("🟡 Late: %1").arg(late), palette::warning);
  header.row->addSpacing(20);
  header.row->addWidget(present_chip, 0, Qt::AlignVCenter);
  header.row->addSpacing(5);
  header.row->addWidget(absent_chip, 0, Qt::AlignVCenter);
  header.row->addSpacing(5);
  header.row->addWidget(late_chip, 0, Qt::AlignVCenter);
  header.row->addSpacing(20);

  column->addWidget(make_line(QLatin1String(palette::accent), 2));

  att_notebook = build_notebook(column, QStringLiteral("att_notebook"), QMargins(8, 5, 8, 5));
  QWidget* matrix_page = add_page(att_notebook, QStringLiteral("📊 Matrix"), QStringLiteral("matrix_tab"));
  QWidget* today_page =
      add_page(att_notebook, QStringLiteral("✅ Today's Presence"), QStringLiteral("today_tab"));
  QWidget* range_page = add_page(att_notebook, QStringLiteral("📁 Date Range"), QStringLiteral("range_tab"));
  QWidget* report_page =
      add_page(att_notebook, QStringLiteral("📄 Individual Report"), QStringLiteral("report_tab"));
  QWidget* summary_page =
      add_page(att_notebook, QStringLiteral("📑 Monthly Summary"), QStringLiteral("summary_tab"));
  QWidget* analytics_page =
      add_page(att_notebook, QStringLiteral("📈 Visual Analytics"), QStringLiteral("analytics_tab"));
  att_notebook->setCurrentIndex(0);

  // A tab whose reads fail reports it and stays empty; the other tabs are still built.
  run_guarded(this, [&] { build_matrix_view(matrix_page, matrix_reads.take()); });
  // The tabs behind the matrix are built right after the first paint: their widgets would take as
  // long as the rest of the screen, and none of them is shown first.
  delay(kAfterFirstPaintMs, this,
        guarded(this, [this, today_page, range_page, report_page, summary_page, analytics_page] {
          run_guarded(this, [&] { build_today_presence_view(today_page); });
          run_guarded(this, [&] { build_history_range_view(range_page); });
          run_guarded(this, [&] { build_individual_report_view(report_page); });
          run_guarded(this, [&] { build_monthly_summary_view(summary_page); });
          run_guarded(this, [&] { build_visual_analytics_view(analytics_page); });
        }));
}

void AttendanceScreen::build_matrix_view(QWidget* tab, MatrixTab::FirstReads first) {
  matrix_view = new MatrixTab(tab, std::move(first));
  fill_page(tab, matrix_view);
  connect(matrix_view, &MatrixTab::status_chosen, this,
          [this](const QString& status) { run_guarded(this, [&] { _mark_with_status(status); }); });
}

void AttendanceScreen::build_today_presence_view(QWidget* tab) {
  today_view = new TodayPresenceTab(tab);
  fill_page(tab, today_view);
}

void AttendanceScreen::build_history_range_view(QWidget* tab) {
  range_view = new HistoryRangeTab(tab);
  fill_page(tab, range_view);
}

void AttendanceScreen::build_individual_report_view(QWidget* tab) {
  report_view = new IndividualReportTab(tab);
  fill_page(tab, report_view);
}

void AttendanceScreen::build_monthly_summary_view(QWidget* tab) {
  summary_view = new MonthlySummaryTab(tab);
  fill_page(tab, summary_view);
}

void AttendanceScreen::build_visual_analytics_view(QWidget* tab) {
  analytics_view = new VisualAnalyticsTab(tab);
  fill_page(tab, analytics_view);
}

void AttendanceScreen::_mark_with_status(const QString& status) {
  std::vector<std::string> reg_nos;
  std::string date;
  try {
    for (const QString& reg_no : matrix_view->selected_reg_nos()) reg_nos.push_back(reg_no.toStdString());
    if (reg_nos.empty()) {
      dialogs().warning(this, QStringLiteral("Missing"),
                        QStringLiteral("Please select at least one student from the matrix first."));
      return;
    }
    // Marks go to today whatever month the matrix shows.
    date = common::date_text(common::today_local());
    {
      // Another copy of the program may hold the write lock for a few seconds.
      const BusyPointer busy;
      store::mark_students_attendance(reg_nos, date, status.toStdString());
    }
    // The rebuild runs from the event loop, never inside this action: the screen it replaces is
    // the one this action runs in.
    Navigator* nav = &navigator();
    delay(kRebuildDelayMs, nav->host(), guarded(nav->host(), [nav] { nav->open(ScreenId::attendance); }));
  } catch (const std::exception& e) {
    const auto* marking = dynamic_cast<const store::MarkingError*>(&e);
    const std::string what = e.what();
    // Named by its full path: "the working directory" means nothing to a clerk.
    const QString error_file = QFileInfo(QLatin1String(kErrorFile)).absoluteFilePath();
    dialogs().error(this, QStringLiteral("Runtime Error"),
                    QStringLiteral("Error while marking attendance:\n%1\n\nCheck '%2' for details.")
                        .arg(q(what), error_file));
    write_error_file(failure_report(what, marking ? marking->cause : std::string("std::exception"), status,
                                    reg_nos, date, marking));
  }
}
