/*
 * Lays out a row of three coloured amount boxes above a list of fee entries. The two totals arrive
 * through the constructor, which derives the net figure from them; no pointer to the boxes is
 * kept, so their amounts stay as first set. The list starts without rows and is filled by a
 * separate call, which turns each store row into text cells and a tag name. The column order and
 * the tag names are shared between the constructor and that call, so a change to one needs the
 * same change in the other.
 */
#include "ui/dashboard/report_financial_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/text_forms.h"
#include "ui/dashboard/figure_forms.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/fit_label.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/type_scale.h"

namespace {

// The box is returned without a parent and gets one when the constructor's row joins the tab's
// layout.
QFrame* summary_box(const QString& caption, const QString& amount, const QString& colour) {
  auto* box = new QFrame;
  paint_background(box, QStringLiteral("summary_box"), colour);
  box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // the row is shared equally
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(20, 15, 20, 15);
  inside->setSpacing(0);
  auto* caption_label =
      make_fit_label(caption, font_of(TypeRole::label), QLatin1String(palette::white), colour);
  caption_label->setObjectName(QStringLiteral("summary_caption"));
  auto* amount_label =
      make_fit_label(amount, font_of(TypeRole::title), QLatin1String(palette::white), colour);
  amount_label->setObjectName(QStringLiteral("summary_amount"));
  inside->addWidget(caption_label, 0, Qt::AlignLeft);
  inside->addWidget(amount_label, 0, Qt::AlignLeft);
  return box;
}

}  // namespace

ReportFinancialTab::ReportFinancialTab(QWidget* parent, double paid, double discount) : QWidget(parent) {
  setObjectName(QStringLiteral("report_financial"));
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(20, 20, 20, 20);
  rows->setSpacing(0);

  auto* summary = new QHBoxLayout;
  summary->setContentsMargins(5, 0, 5, 0);
  summary->setSpacing(10);
  // The net figure is worked out here: 50000 collected with 2000 in discounts gives 48000, and
  // discounts above the collected sum give a negative amount.
  const struct {
    const char* caption;
    double amount;
    const char* colour;
  } figures[] = {
      {"💵 Collected", paid, palette::success},
      {"🏷️ Discounts", discount, palette::orange},
      {"📈 Net Income", paid - discount, palette::primary_active},
  };
  for (const auto& figure : figures) {
    // The captions contain emoji, so they are decoded as UTF-8; read as Latin-1, each byte of an
    // emoji would become a character of its own.
    QFrame* box = summary_box(QString::fromUtf8(figure.caption), box_money(figure.amount),
                              QLatin1String(figure.colour));
    // The equal stretch works with the ignored width hint in summary_box(): a long amount cannot
    // make its box wider than the other two.
    summary->addWidget(box, 1);
  }
  rows->addLayout(summary);
  rows->addSpacing(15 + 10);

  auto* caption = make_label(QStringLiteral("📋 Recent Fee Transactions"), font_of(TypeRole::heading),
                             QLatin1String(palette::dark_text), QLatin1String(palette::screen_background));
  rows->addWidget(caption, 0, Qt::AlignLeft);
  rows->addSpacing(5);

  auto* holder = new QWidget;
  paint_background(holder, QStringLiteral("transactions_holder"), QLatin1String(palette::white));
  auto* holder_column = new QVBoxLayout(holder);
  holder_column->setContentsMargins(0, 0, 0, 0);
  const Qt::Alignment centred = Qt::AlignCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  // show_transactions() fills the cells by position, so its seven values must keep this column
  // order.
  transactions_tree = new ListView(nullptr, {{QStringLiteral("Invoice"), 100, centred, true},
                                             {QStringLiteral("Student"), 160, left, true},
                                             {QStringLiteral("Course"), 100, centred, true},
                                             {QStringLiteral("Amount"), 100, centred, true},
                                             {QStringLiteral("Description"), 200, left, true},
                                             {QStringLiteral("Date"), 100, centred, true},
                                             {QStringLiteral("Status"), 100, centred, true}});
  transactions_tree->setObjectName(QStringLiteral("transactions_tree"));
  transactions_tree->set_visible_rows(18);
  transactions_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The tag names must match, letter for letter, those that show_transactions() puts on its rows.
  // A default-constructed QColor is invalid and names no colour.
  transactions_tree->tag_configure(QStringLiteral("paid"), QColor(), QColor(QLatin1String(palette::success)));
  transactions_tree->tag_configure(QStringLiteral("disc"), QColor(), QColor(QLatin1String(palette::orange)));
  holder_column->addWidget(transactions_tree);
  rows->addWidget(holder, 1);
}

void ReportFinancialTab::show_transactions(const std::vector<store::TransactionRow>& rows) {
  std::vector<ListRow> listed;
  listed.reserve(rows.size());
  // An entry without a description gets an empty cell. The status test is exact and
  // case-sensitive: "Paid" takes the "paid" tag, while "paid", an empty status or other text takes
  // "disc".
  for (const store::TransactionRow& row : rows)
    listed.push_back({{q(common::plain_integer(row.invoice_no)), q(row.student_name), q(row.course),
                       q(common::plain_decimal(row.amount)), q(row.description.value_or(std::string())),
                       q(row.date), q(row.status)},
                      row.status == "Paid" ? QStringLiteral("paid") : QStringLiteral("disc")});
  transactions_tree->set_rows(std::move(listed));
}
