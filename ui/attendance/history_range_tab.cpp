/*
 * Lists the attendance marks between two typed dates. The constructor fills in the current month
 * up to today but leaves the list empty, so nothing is read from the store until the filter button
 * is clicked. The click runs load_range_history, which passes both texts to the store and shows
 * the marks in the order they come back.
 */
#include "ui/attendance/history_range_tab.h"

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
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"

namespace {

QLineEdit* date_entry(const QString& name, const QString& text) {
  auto* entry = new QLineEdit(text);
  entry->setObjectName(name);
  entry->setFixedWidth(entry_width(entry, 12));
  return entry;
}

QLabel* on_white(const QString& text) {
  return make_label(text, font_of(TypeRole::label), QLatin1String(palette::dark_text),
                    QLatin1String(palette::white));
}

}  // namespace

HistoryRangeTab::HistoryRangeTab(QWidget* page) : QWidget(page) {
  paint_background(this, QStringLiteral("history_range_view"), QLatin1String(palette::white));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);

  // One reading of the clock gives both dates, so they cannot fall in different months around
  // midnight. On 15 March the end is 15 March, and setting the day to 1 makes the start 1 March.
  common::CivilDate today = common::today_local();
  const QString end = q(common::date_text(today));
  today.day = 1;
  const QString start = q(common::date_text(today));

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 10, 0, 10);
  bar->setSpacing(0);
  bar->addWidget(on_white(QStringLiteral("Start Date:")));
  start_date_ent = date_entry(QStringLiteral("start_date_ent"), start);
  bar->addSpacing(5);
  bar->addWidget(start_date_ent);
  bar->addSpacing(5);
  bar->addSpacing(20);
  bar->addWidget(on_white(QStringLiteral("End Date:")));
  bar->addSpacing(5);
  end_date_ent = date_entry(QStringLiteral("end_date_ent"), end);
  bar->addSpacing(5);
  bar->addWidget(end_date_ent);
  bar->addSpacing(5);
  filter_btn = make_themed_button(QStringLiteral("🔍 FILTER HISTORY"));
  filter_btn->setObjectName(QStringLiteral("filter_btn"));
  bar->addSpacing(20);
  bar->addWidget(filter_btn);
  bar->addStretch(1);
  column->addLayout(bar);

  const Qt::Alignment centred = Qt::AlignCenter;
  // Created without a parent; adding it to the tab's layout below makes the tab its owner.
  range_tree = new ListView(nullptr, {{QStringLiteral("Date"), 150, centred, true},
                                      {QStringLiteral("Reg No"), 150, centred, true},
                                      {QStringLiteral("Student Name"), 150, centred, true},
                                      {QStringLiteral("Status"), 150, centred, true}});
  range_tree->setObjectName(QStringLiteral("range_tree"));
  range_tree->header()->setDefaultAlignment(Qt::AlignCenter);
  // A bar shows when the rows do not fit.
  range_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  range_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addSpacing(10);
  column->addWidget(range_tree, 1);
  column->addSpacing(10);

  connect(filter_btn, &QPushButton::clicked, this, guarded(this, [this] { load_range_history(); }));
}

void HistoryRangeTab::load_range_history() {
  // Only trimmed, not checked as dates: whatever was typed goes to the store.
  const std::string start = trimmed_utf8(start_date_ent->text());
  const std::string end = trimmed_utf8(end_date_ent->text());
  if (start.empty() || end.empty()) return;
  // Cleared before the read, so a read that throws leaves an empty list rather than the rows of an
  // earlier range under the new dates.
  range_tree->clear_rows();
  std::vector<ListRow> rows;
  // The empty second part is the row's tag: this list has no status colours set up, so its rows
  // carry none.
  for (const auto& mark : store::get_attendance_by_range(start, end))
    rows.push_back({{q(mark.date), q(mark.reg_no), q(mark.student_name), q(mark.status)}, {}});
  range_tree->set_rows(std::move(rows));
}
