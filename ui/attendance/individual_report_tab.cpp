/*
 * Shows one student's marks for one month as a coloured list under three count cards. The
 * constructor builds the bar, an empty row for the cards and an empty list; the month starts as
 * the current one, and the registration number has to be typed. Each click on the view button runs
 * load_individual_report, which removes the earlier rows and cards, reads the report once and
 * builds both parts from it. The row layout is kept as a member so that the cards can be replaced
 * on every load.
 */
#include "ui/attendance/individual_report_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayoutItem>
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

namespace {

QLabel* bar_label(const QString& text) {
  return make_label(text, font_of(TypeRole::label), QLatin1String(palette::white),
                    QLatin1String(palette::navy));
}

// The status letter becomes the "tone" that attendance_style.cpp uses to choose the card's
// background and border. The two labels are given their own background, so the colours passed here
// have to match the rule for that letter, or the texts would stand on patches of another colour.
QFrame* count_card(const QString& label, std::int64_t count, const char* status, const char* text_colour,
                   const char* background) {
  QFrame* card = make_card(QStringLiteral("report_card"));
  card->setProperty("tone", QLatin1String(status));
  // With the width hint ignored and an equal stretch in the row, the three cards stay equally wide
  // whatever their texts.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(card);
  // The 1 px border already insets the contents.
  column->setContentsMargins(19, 9, 19, 9);
  column->setSpacing(0);
  QLabel* title =
      make_label(label, font_of(TypeRole::label), QLatin1String(text_colour), QLatin1String(background));
  title->setObjectName(QStringLiteral("card_title"));
  QLabel* value = make_label(q(common::plain_integer(count)), font_of(TypeRole::figure),
                             QLatin1String(text_colour), QLatin1String(background));
  value->setObjectName(QStringLiteral("card_value"));
  column->addWidget(title, 0, Qt::AlignLeft);
  column->addWidget(value, 0, Qt::AlignLeft);
  return card;
}

}  // namespace

IndividualReportTab::IndividualReportTab(QWidget* page) : QWidget(page) {
  paint_background(this, QStringLiteral("individual_report_view"),
                   QLatin1String(palette::content_background));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);

  auto* bar = new QWidget;
  paint_background(bar, QStringLiteral("report_bar"), QLatin1String(palette::navy));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(0);
  row->addWidget(bar_label(QStringLiteral("Reg No:")));
  report_reg_ent = make_bar_entry(QStringLiteral("report_reg_ent"), 14);
  row->addSpacing(4);
  row->addWidget(report_reg_ent);
  row->addSpacing(12);
  row->addWidget(bar_label(QStringLiteral("Month:")));
  report_month_ent =
      make_bar_entry(QStringLiteral("report_month_ent"), 10, q(common::month_key(common::today_local())));
  row->addSpacing(4);
  row->addWidget(report_month_ent);
  row->addSpacing(12);
  view_btn = make_bar_button(QStringLiteral("view_report_btn"), QStringLiteral("🔍 View Report"),
                             palette::bright_blue, 5);
  row->addWidget(view_btn);
  row->addStretch(1);
  column->addWidget(bar);
  column->addSpacing(16);

  report_stats_frame = new QWidget;
  paint_background(report_stats_frame, QStringLiteral("report_stats_frame"),
                   QLatin1String(palette::content_background));
  stats_row_ = new QHBoxLayout(report_stats_frame);
  stats_row_->setContentsMargins(5, 0, 5, 0);
  stats_row_->setSpacing(10);
  column->addWidget(report_stats_frame);
  column->addSpacing(14);

  QFrame* holder = make_card(QStringLiteral("report_holder"));
  auto* holder_column = new QVBoxLayout(holder);
  holder_column->setContentsMargins(0, 0, 0, 0);
  const Qt::Alignment centred = Qt::AlignCenter;
  report_tree = new ListView(nullptr, {{QStringLiteral("Date"), 200, centred, true},
                                       {QStringLiteral("Attendance Status"), 200, centred, true}});
  report_tree->setObjectName(QStringLiteral("report_tree"));
  report_tree->header()->setDefaultAlignment(Qt::AlignCenter);
  report_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  report_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Has effect on rows whose tag is "P", "A" or "L"; load_individual_report sets the tags.
  tag_statuses(report_tree);
  holder_column->addWidget(report_tree);
  column->addWidget(holder, 1);

  connect(view_btn, &QPushButton::clicked, this, guarded(this, [this] { load_individual_report(); }));
}

void IndividualReportTab::load_individual_report() {
  const std::string reg_no = trimmed_utf8(report_reg_ent->text());
  const std::string month = trimmed_utf8(report_month_ent->text());
  // Leaves before anything is cleared, so the report already shown stays. An empty month is not
  // stopped here and goes to the store as it is.
  if (reg_no.empty()) return;

  // The old rows and cards go before the read: if it throws, no figures of an earlier student
  // remain beside the newly typed number.
  report_tree->clear_rows();
  // takeAt hands over the item and returns null once the layout is empty, which ends the loop. A
  // layout item does not own its widget, so the card and the item are deleted separately, the card
  // first because it is reached through the item.
  while (QLayoutItem* item = stats_row_->takeAt(0)) {
    delete item->widget();
    delete item;
  }

  const store::IndividualReport report = store::get_individual_attendance_report(reg_no, month);
  std::vector<ListRow> rows;
  rows.reserve(report.rows.size());
  for (const auto& mark : report.rows) {
    // A row may come without a status: its cell is then blank and its tag empty, so it takes none
    // of the status colours.
    const QString status = mark.status ? q(*mark.status) : QString();
    rows.push_back({{q(mark.date), status}, status});
  }
  report_tree->set_rows(std::move(rows));

  // A status missing from the counts shows as 0. With P = 18 and L = 2 stored and no entry for A,
  // the cards read 18, 0 and 2.
  auto count = [&report](const char* status) {
    const auto found = report.counts.find(status);
    return found == report.counts.end() ? std::int64_t{0} : found->second;
  };
  using namespace palette;
  stats_row_->addWidget(count_card(QStringLiteral("✓ PRESENT"), count("P"), "P", present_text, present_row),
                        1);
  stats_row_->addWidget(count_card(QStringLiteral("✗ ABSENT"), count("A"), "A", absent_text, absent_row), 1);
  stats_row_->addWidget(count_card(QStringLiteral("⏰ LATE"), count("L"), "L", late_text, late_row), 1);
}
