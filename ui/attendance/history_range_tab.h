#pragma once

#include <QWidget>

class ListView;
class QLineEdit;
class QPushButton;

// "📁 Date Range": every mark between two typed dates, both included, newest first.
class HistoryRangeTab : public QWidget {
  Q_OBJECT
 public:
  explicit HistoryRangeTab(QWidget* page);

  // Refills the list for the two trimmed dates; does nothing while either is empty.
  void load_range_history();

 private:
  QLineEdit* start_date_ent = nullptr;
  QLineEdit* end_date_ent = nullptr;
  ListView* range_tree = nullptr;
  QPushButton* filter_btn = nullptr;
};
