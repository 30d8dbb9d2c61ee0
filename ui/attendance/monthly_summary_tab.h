#pragma once

#include <QWidget>

class ListView;
class QLineEdit;
class QPushButton;

// "📑 Monthly Summary": every student's counts for one month with the share present.
class MonthlySummaryTab : public QWidget {
  Q_OBJECT
 public:
  explicit MonthlySummaryTab(QWidget* page);

  // Refills the list for the trimmed month text, passed on as typed.
  void load_monthly_summary();

 private:
  QLineEdit* summary_month_ent = nullptr;
  ListView* summary_tree = nullptr;
  QPushButton* load_btn = nullptr;
};
