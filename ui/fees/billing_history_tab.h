#pragma once

#include <QWidget>

class ListView;
class QPushButton;

// The "Billing History" tab: every fee entry of a registered student, newest first.
class BillingHistoryTab : public QWidget {
  Q_OBJECT
 public:
  explicit BillingHistoryTab(QWidget* parent);

  // Empties the list and refills it from the store.
  void load_billing_history();

  ListView* history_tree = nullptr;
  QPushButton* refresh_btn = nullptr;
};
