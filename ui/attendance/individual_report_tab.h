#pragma once

#include <QWidget>

class ListView;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// "📄 Individual Report": one student's marks of one month with the three counts.
class IndividualReportTab : public QWidget {
  Q_OBJECT
 public:
  explicit IndividualReportTab(QWidget* page);

  // Replaces the list and the count cards for the typed student and month; does nothing while
  // the registration number is empty.
  void load_individual_report();

 private:
  QLineEdit* report_reg_ent = nullptr;
  QLineEdit* report_month_ent = nullptr;
  QWidget* report_stats_frame = nullptr;
  ListView* report_tree = nullptr;
  QPushButton* view_btn = nullptr;
  QHBoxLayout* stats_row_ = nullptr;
};
