#include "ui/fees/billing_history_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "common/text_forms.h"
#include "store/fees.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"

namespace {}  // namespace

BillingHistoryTab::BillingHistoryTab(QWidget* parent) : QWidget(parent) {
  paint_background(this, QStringLiteral("billing_history"), QLatin1String(palette::white));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 10, 0, 10);
  row->addWidget(make_label(QStringLiteral("Recent Transactions History"), helvetica(14, true),
                            QStringLiteral("black"), QLatin1String(palette::white)));
  row->addStretch(1);
  refresh_btn = make_button(QStringLiteral("🔄 REFRESH"), helvetica(9, true), QLatin1String(palette::white),
                            QLatin1String(palette::primary));
  refresh_btn->setObjectName(QStringLiteral("refresh_btn"));
  row->addWidget(refresh_btn);
  column->addLayout(row);

  const Qt::Alignment centred = Qt::AlignCenter;
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  history_tree = new ListView(nullptr, {{QStringLiteral("Invoice"), 100, centred},
                                        {QStringLiteral("Reg No"), 100, centred},
                                        {QStringLiteral("Student Name"), 150, left},
                                        {QStringLiteral("Amount"), 100, centred},
                                        {QStringLiteral("Particulars"), 180, left},
                                        {QStringLiteral("Date"), 100, centred},
                                        {QStringLiteral("Status"), 100, centred}});
  history_tree->setObjectName(QStringLiteral("history_tree"));
  column->addSpacing(10);
  column->addWidget(history_tree, 1);
  column->addSpacing(10);

  connect(refresh_btn, &QPushButton::clicked, this, guarded(this, [this] { load_billing_history(); }));
  load_billing_history();
}

void BillingHistoryTab::load_billing_history() {
  history_tree->clear_rows();
  const std::vector<store::FeeListingRow> fees = store::get_all_fees();
  std::vector<ListRow> rows;
  rows.reserve(fees.size());
  for (const store::FeeListingRow& f : fees)
    rows.push_back({{q(common::plain_integer(f.invoice_no)), q(f.reg_no), q(f.student_name),
                     q(common::plain_decimal(f.amount)), q(f.description.value_or(std::string())), q(f.date),
                     q(f.status)},
                    {}});
  history_tree->set_rows(std::move(rows));
}
