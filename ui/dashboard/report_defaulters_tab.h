#pragma once

#include <QWidget>
#include <vector>

#include "store/fees.h"

class ListView;
class QVBoxLayout;

// The Reports screen's "Defaulters": the students who have paid less than one month's fee, with
// their balance, and how many are listed.
class ReportDefaultersTab : public QWidget {
  Q_OBJECT
 public:
  explicit ReportDefaultersTab(QWidget* parent);

  // Adds the rows in the order given, then the total line under the list.
  void show_defaulters(const std::vector<store::DefaulterRow>& rows);

 private:
  ListView* defaulters_tree = nullptr;
  QVBoxLayout* rows_ = nullptr;
};
