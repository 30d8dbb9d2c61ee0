/*
 * Shows today's attendance marks in a list under a bar with the date, a search entry, two buttons
 * and a legend of status colours. The search button, the Enter key, the refresh button and a
 * delayed call after the build all end in the same load, which reads the day's marks again and
 * filters them in memory. The search text lives only in the entry, so each load uses what stands
 * there at that moment.
 */
#include "ui/attendance/today_presence_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dates.h"
#include "store/attendance.h"
#include "ui/attendance/attendance_widgets.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/delay.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"

namespace {

// Bar text is painted on navy, the same colour as the bar itself, so a label does not stand out as
// a box.
QLabel* bar_label(const QString& text, const char* colour, TypeRole role = TypeRole::label) {
  return make_label(text, font_of(role), QLatin1String(colour), QLatin1String(palette::navy));
}

}  // namespace

TodayPresenceTab::TodayPresenceTab(QWidget* page) : QWidget(page) {
  paint_background(this, QStringLiteral("today_presence_view"), QLatin1String(palette::content_background));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget;
  paint_background(bar, QStringLiteral("today_bar"), QLatin1String(palette::navy));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 12, 0, 12);
  row->setSpacing(0);
  row->addWidget(bar_label(QStringLiteral("  Today:"), palette::white));
  row->addSpacing(4);
  // At the smallest window the date and the entry give way, so nothing runs under a neighbour.
  auto* date = new ElidingLabel(q(common::long_date(common::today_local())));
  date->setFont(font_of(TypeRole::label));
  set_colours(date, QLatin1String(palette::accent), QLatin1String(palette::navy));
  date->setObjectName(QStringLiteral("today_date"));
  row->addWidget(date);
  row->addSpacing(20);
  row->addWidget(bar_label(QStringLiteral("Search:"), palette::white));
  today_search = make_bar_entry(QStringLiteral("today_search"), 22);
  today_search->setMinimumWidth(entry_width(today_search, 8));
  row->addSpacing(4);
  row->addWidget(today_search);
  row->addSpacing(6);
  search_btn = make_bar_button(QStringLiteral("today_search_btn"), QStringLiteral("🔍 Search"),
                               palette::bright_blue, 4);
  refresh_btn =
      make_bar_button(QStringLiteral("today_refresh_btn"), QStringLiteral("🔄 Refresh"), palette::violet, 4);
  for (QPushButton* button : {search_btn, refresh_btn}) {
    row->addSpacing(4);
    row->addWidget(button);
    row->addSpacing(4);
  }
  // The stretch takes the spare width, which keeps the search controls at the left and pushes the
  // legend to the right edge.
  row->addStretch(1);
  // Read left to right, with "● P=Present" at the far right.
  const std::pair<const char*, const char*> legend[] = {
      {"● L=Late", palette::warning}, {"● A=Absent", palette::danger}, {"● P=Present", palette::success}};
  for (const auto& [text, colour] : legend) {
    row->addSpacing(8);
    // The bullet in these texts is not ASCII, so the bytes have to be read as UTF-8.
    row->addWidget(bar_label(QString::fromUtf8(text), colour, TypeRole::small_button));
    row->addSpacing(8);
  }
  column->addWidget(bar);

  const Qt::Alignment centred = Qt::AlignCenter;
  // load_today_presence fills its cells in this column order.
  today_tree =
      new ListView(nullptr, {{QStringLiteral("Reg No"), 180, centred, true},
                             {QStringLiteral("Student Name"), 250, Qt::AlignLeft | Qt::AlignVCenter, true},
                             {QStringLiteral("Course"), 180, centred, true},
                             {QStringLiteral("Status"), 180, centred, true}});
  today_tree->setObjectName(QStringLiteral("today_tree"));
  today_tree->header()->setDefaultAlignment(Qt::AlignCenter);
  today_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  today_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tag_statuses(today_tree);
  auto* holder = new QFrame;
  paint_background(holder, QStringLiteral("today_holder"), QLatin1String(palette::white));
  auto* holder_column = new QVBoxLayout(holder);
  holder_column->setContentsMargins(0, 0, 0, 0);
  holder_column->addWidget(today_tree);
  column->addWidget(holder, 1);

  connect(search_btn, &QPushButton::clicked, this, guarded(this, [this] { load_today_presence(); }));
  connect(today_search, &QLineEdit::returnPressed, this, guarded(this, [this] { load_today_presence(); }));
  // The entry is cleared before the load, because the load reads its term from there: an empty
  // term keeps every mark. Clearing does not emit returnPressed, so the list is loaded once.
  connect(refresh_btn, &QPushButton::clicked, this, guarded(this, [this] {
            today_search->clear();
            load_today_presence();
          }));

  // Filled right after the screen's first paint: the tab is not the one shown first.
  delay(kAfterFirstPaintMs, this, guarded(this, [this] { load_today_presence(); }));
}

// Reads the day's marks anew on each call, so a search also picks up marks made since the last
// load. The list is emptied first; if the read throws, no former rows remain.
void TodayPresenceTab::load_today_presence() {
  today_tree->clear_rows();
  const auto present = store::get_today_present_list(common::date_text(common::today_local()));
  // Trimming turns a search of blanks into an empty term, which filters nothing out.
  const QString term = trimmed(today_search->text()).toLower();
  std::vector<ListRow> rows;
  for (const auto& mark : present) {
    const QString reg_no = q(mark.reg_no);
    const QString name = q(mark.student_name);
    // A mark is dropped only when there is a term and neither number nor name contains it, in any
    // letter case. The term "ann" keeps "Joanna", and "12" keeps the number "A-112". The course
    // and the status are not searched.
    if (!term.isEmpty() && !reg_no.toLower().contains(term) && !name.toLower().contains(term)) continue;
    const QString status = q(mark.status);
    // The status goes in twice: as the text of the fourth cell and as the second member of the
    // row, apart from the cells.
    rows.push_back({{reg_no, name, q(mark.course), status}, status});
  }
  today_tree->set_rows(std::move(rows));
}
