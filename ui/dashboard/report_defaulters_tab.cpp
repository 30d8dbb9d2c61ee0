/*
 * Shows the students who still owe fees, as a list with a closing total. The constructor builds
 * the title, the subtitle and an empty list without reading anything; the caller passes in the
 * rows, which are turned into text, put in the list and counted in a label underneath. The layout
 * is kept as a member so that this label can be added after the list.
 */
#include "ui/dashboard/report_defaulters_tab.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "common/text_forms.h"
#include "ui/dashboard/figure_forms.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/type_scale.h"

namespace {

// Carries no "Rs. " prefix, because the column headings already name the currency.
QString rupees(double amount) { return q(common::whole_number(amount)); }

}  // namespace

ReportDefaultersTab::ReportDefaultersTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("report_defaulters"));
  rows_ = new QVBoxLayout(this);
  rows_->setContentsMargins(20, 20, 20, 20);
  rows_->setSpacing(0);
  const QString background = QLatin1String(palette::screen_background);
  auto* title = make_label(QStringLiteral("⚠️ Fee Defaulters List"), font_of(TypeRole::band_title),
                           QLatin1String(palette::danger), background);
  rows_->addWidget(title, 0, Qt::AlignLeft);
  rows_->addSpacing(5);
  auto* subtitle = make_label(QStringLiteral("Students who have not fully paid their monthly fees."),
                              font_of(TypeRole::caption), QLatin1String(palette::caption_grey), background);
  rows_->addWidget(subtitle, 0, Qt::AlignLeft);
  rows_->addSpacing(15);

  // A card with a red border: dashboard_style_rules().
  QFrame* holder = make_card(QStringLiteral("defaulters_holder"));
  auto* holder_column = new QVBoxLayout(holder);
  holder_column->setContentsMargins(0, 0, 0, 0);  // the styled border already insets the contents
  const Qt::Alignment centred = Qt::AlignCenter;
  defaulters_tree =
      new ListView(nullptr, {{QStringLiteral("Reg No"), 120, centred, true},
                             {QStringLiteral("Student Name"), 200, Qt::AlignLeft | Qt::AlignVCenter, true},
                             {QStringLiteral("Course"), 120, centred, true},
                             {QStringLiteral("Paid (Rs)"), 120, centred, true},
                             {QStringLiteral("Fee Due (Rs)"), 120, centred, true},
                             {QStringLiteral("Balance (Rs)"), 120, centred, true}});
  defaulters_tree->setObjectName(QStringLiteral("defaulters_tree"));
  defaulters_tree->set_visible_rows(20);
  defaulters_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The default QColor is an invalid colour, so this tag names a background but no text colour of
  // its own.
  defaulters_tree->tag_configure(QStringLiteral("danger"), QColor(QLatin1String(palette::absent_row)),
                                 QColor());
  holder_column->addWidget(defaulters_tree);
  // The stretch gives the list the spare height, which keeps the total at the bottom edge.
  rows_->addWidget(holder, 1);
}

// Expects one call per tab, since the total label and its spacing are appended to the layout on
// each call.
void ReportDefaultersTab::show_defaulters(const std::vector<store::DefaulterRow>& rows) {
  std::vector<ListRow> listed;
  listed.reserve(rows.size());
  for (const store::DefaulterRow& row : rows) {
    // A cell that holds no number counts as 0: with a fee of 5000, a paid cell of 3000 leaves a
    // balance of 2000, and one without a number leaves the full 5000.
    const double paid = number_of(row.paid);
    const double fee = number_of(row.fee);
    listed.push_back(
        {{q(row.reg_no), q(row.student_name), q(row.course), rupees(paid), rupees(fee), rupees(fee - paid)},
         QStringLiteral("danger")});
  }
  defaulters_tree->set_rows(std::move(listed));

  // Has to come after the rows are set, because the total is the list's own row count.
  auto* total_label = make_label(QStringLiteral("Total Defaulters: %1").arg(defaulters_tree->row_count()),
                                 font_of(TypeRole::label), QLatin1String(palette::danger),
                                 QLatin1String(palette::screen_background));
  total_label->setObjectName(QStringLiteral("total_defaulters"));
  rows_->addSpacing(5);
  rows_->addWidget(total_label, 0, Qt::AlignRight);
  rows_->addSpacing(5);
}
