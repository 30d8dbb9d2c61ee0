/*
 * Builds a month entry, a load button and a six-column list, and fills the list from the store's
 * monthly report on request. The constructor only lays out the widgets and connects the button, so
 * no report is read while the tab is built. Each load goes one way: month text, store report, one
 * row per student, then the whole set handed to the list at once. The share of present marks is
 * worked out here from the three counts.
 */
#include "ui/attendance/monthly_summary_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dates.h"
#include "common/text_forms.h"
#include "store/attendance.h"
#include "ui/attendance/attendance_widgets.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"

MonthlySummaryTab::MonthlySummaryTab(QWidget* page) : QWidget(page) {
  paint_background(this, QStringLiteral("monthly_summary_view"), QLatin1String(palette::white));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 10, 0, 10);
  bar->setSpacing(0);
  bar->addWidget(make_label(QStringLiteral("Month (YYYY-MM):"), font_of(TypeRole::label),
                            QLatin1String(palette::dark_text), QLatin1String(palette::white)));
  summary_month_ent = new QLineEdit(q(common::month_key(common::today_local())));
  summary_month_ent->setObjectName(QStringLiteral("summary_month_ent"));
  summary_month_ent->setFixedWidth(entry_width(summary_month_ent, 10));
  bar->addSpacing(10);
  bar->addWidget(summary_month_ent);
  bar->addSpacing(10);
  load_btn = make_themed_button(QStringLiteral("Load Summary"));
  load_btn->setObjectName(QStringLiteral("summary_load_btn"));
  bar->addSpacing(10);
  bar->addWidget(load_btn);
  bar->addStretch(1);
  column->addLayout(bar);

  const Qt::Alignment centred = Qt::AlignCenter;
  // The order of these columns is the order of the cells that load_monthly_summary puts in each
  // row; change both together.
  summary_tree =
      new ListView(nullptr, {{QStringLiteral("Reg No"), 80, centred, true},
                             {QStringLiteral("Student Name"), 200, Qt::AlignLeft | Qt::AlignVCenter, true},
                             {QStringLiteral("Present"), 80, centred, true},
                             {QStringLiteral("Absent"), 80, centred, true},
                             {QStringLiteral("Late"), 80, centred, true},
                             {QStringLiteral("%"), 80, centred, true}});
  summary_tree->setObjectName(QStringLiteral("summary_tree"));
  summary_tree->header()->setDefaultAlignment(Qt::AlignCenter);
  // A bar shows when the rows do not fit.
  summary_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  summary_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addSpacing(10);
  column->addWidget(summary_tree, 1);
  column->addSpacing(10);

  connect(load_btn, &QPushButton::clicked, this, guarded(this, [this] { load_monthly_summary(); }));
}

void MonthlySummaryTab::load_monthly_summary() {
  const std::string month = trimmed_utf8(summary_month_ent->text());
  // Emptied before the report is read, so if the read throws, the former month's rows do not stay
  // under the new month text.
  summary_tree->clear_rows();
  std::vector<ListRow> rows;
  for (const auto& student : store::get_monthly_summary_report(month)) {
    // With 18 present, 1 absent and 1 late the total is 20 and the share 90. A student without
    // marks has a total of 0 and gets 0 instead of a division by zero.
    const std::int64_t total = student.present + student.absent + student.late;
    // Late marks count among the marks, not as present.
    const double share =
        total > 0 ? static_cast<double>(student.present) / static_cast<double>(total) * 100.0 : 0.0;
    // The second member of the row stays empty here; today's list puts the status there.
    rows.push_back({{q(student.reg_no), q(student.student_name), q(common::plain_integer(student.present)),
                     q(common::plain_integer(student.absent)), q(common::plain_integer(student.late)),
                     q(common::rate_text(share)) + QStringLiteral("%")},
                    {}});
  }
  summary_tree->set_rows(std::move(rows));
}
