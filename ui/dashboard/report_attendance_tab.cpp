/*
 * Builds a month filter above a ranked attendance list and fills the list only when the Load
 * button is pressed. A press takes the month from the entry, reads that month's rows from the
 * store, works out a rate for each and hands them to the list in one go. The constructor sets up
 * the columns and the two row tags that the loading step later refers to by name, so both places
 * have to change together.
 */
#include "ui/dashboard/report_attendance_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dates.h"
#include "store/attendance.h"
#include "ui/dashboard/figure_forms.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

namespace {

// Gives a medal for places 1 to 3 and plain digits from 4 on.
QString rank_text(int rank) {
  switch (rank) {
    case 1:
      return QStringLiteral("🥇");
    case 2:
      return QStringLiteral("🥈");
    case 3:
      return QStringLiteral("🥉");
    default:
      return QString::number(rank);
  }
}

}  // namespace

ReportAttendanceTab::ReportAttendanceTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("report_attendance"));
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(20, 20, 20, 20);
  rows->setSpacing(0);

  auto* filter = new QHBoxLayout;
  filter->setContentsMargins(0, 0, 0, 0);
  filter->setSpacing(0);
  filter->addWidget(make_label(QStringLiteral("Month (YYYY-MM):"), font_of(TypeRole::label),
                               QLatin1String(palette::dark_text), QLatin1String(palette::screen_background)));
  // Starts at the current local month, so a first press of Load needs no typing.
  rpt_att_month = new QLineEdit(QString::fromStdString(common::month_key(common::today_local())));
  rpt_att_month->setObjectName(QStringLiteral("rpt_att_month"));
  rpt_att_month->setFixedWidth(entry_width(rpt_att_month, 12));
  filter->addSpacing(8);
  filter->addWidget(rpt_att_month);
  filter->addSpacing(8 + 5);
  auto* load_btn = make_themed_button(QStringLiteral("🔍 Load"));
  load_btn->setObjectName(QStringLiteral("load_btn"));
  filter->addWidget(load_btn);
  filter->addStretch(1);
  rows->addLayout(filter);
  rows->addSpacing(12);

  QFrame* holder = make_card(QStringLiteral("ranking_holder"));
  auto* holder_column = new QVBoxLayout(holder);
  holder_column->setContentsMargins(0, 0, 0, 0);  // the styled border already insets the contents
  const Qt::Alignment centred = Qt::AlignCenter;
  // Created without a parent; adding it to the holder's layout below makes the holder its owner.
  rpt_att_tree =
      new ListView(nullptr, {{QStringLiteral("Rank"), 55, centred, true},
                             {QStringLiteral("Reg No"), 90, centred, true},
                             {QStringLiteral("Student Name"), 200, Qt::AlignLeft | Qt::AlignVCenter, true},
                             {QStringLiteral("Present"), 90, centred, true},
                             {QStringLiteral("Absent"), 90, centred, true},
                             {QStringLiteral("Late"), 90, centred, true},
                             {QStringLiteral("Rate (%)"), 90, centred, true}});
  rpt_att_tree->setObjectName(QStringLiteral("rpt_att_tree"));
  rpt_att_tree->set_visible_rows(20);
  rpt_att_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  rpt_att_tree->tag_configure(QStringLiteral("top"), QColor(QLatin1String(palette::present_row)),
                              QColor(QLatin1String(palette::success)));
  rpt_att_tree->tag_configure(QStringLiteral("low"), QColor(QLatin1String(palette::absent_row)),
                              QColor(QLatin1String(palette::danger_dark)));
  holder_column->addWidget(rpt_att_tree);
  rows->addWidget(holder, 1);

  // Nothing is read while building, so the list stays empty until the first press.
  connect(load_btn, &QPushButton::clicked, this, guarded(this, [this] { _load_rpt_attendance(); }));
}

void ReportAttendanceTab::_load_rpt_attendance() {
  const std::string month = trimmed_utf8(rpt_att_month->text());
  rpt_att_tree->clear_rows();
  const auto ranked = store::get_monthly_attendance_rate(month);
  std::vector<ListRow> listed;
  listed.reserve(ranked.size());
  // Places count the rows in the order the store returned them. Nothing is sorted here, so
  // students with equal marks still get successive places.
  int rank = 0;
  for (const store::SummaryRow& row : ranked) {
    ++rank;
    // Late marks count in the total but not as present: 18 present, 1 absent and 1 late give 18 /
    // 20, or 90%. With no marks the rate is 0 instead of a division by zero, and the row is tagged
    // "low".
    const std::int64_t total = row.present + row.absent + row.late;
    const double rate =
        total > 0 ? static_cast<double>(row.present) / static_cast<double>(total) * 100.0 : 0.0;
    QString tag;
    // Judged on the unrounded rate: 4 of 5 is exactly 80 and gets "top", while 1 of 2 is exactly
    // 50 and stays untagged.
    if (rate >= 80)
      tag = QStringLiteral("top");
    else if (rate < 50)
      tag = QStringLiteral("low");
    // The cells must keep the order of the columns set in the constructor.
    listed.push_back(
        {{rank_text(rank), QString::fromStdString(row.reg_no), QString::fromStdString(row.student_name),
          count_text(row.present), count_text(row.absent), count_text(row.late), rate_percent(rate)},
         tag});
  }
  rpt_att_tree->set_rows(std::move(listed));
}
