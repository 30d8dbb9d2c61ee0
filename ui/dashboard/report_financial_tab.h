#pragma once

#include <QWidget>
#include <vector>

#include "store/fees.h"

class ListView;

// The Reports screen's "Financial": collected, discounts and net income, and the newest fee
// entries, payments in green and everything else in orange.
class ReportFinancialTab : public QWidget {
  Q_OBJECT
 public:
  ReportFinancialTab(QWidget* parent, double paid, double discount);

  // Adds the entries, in the order given, to the (empty) list.
  void show_transactions(const std::vector<store::TransactionRow>& rows);

 private:
  ListView* transactions_tree = nullptr;
};
