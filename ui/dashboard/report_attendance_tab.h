#pragma once

#include <QWidget>

class ListView;
class QLineEdit;

// The Reports screen's "Attendance Performance": students of a month ranked by their present
// marks, with medals for the first three and their rate.
class ReportAttendanceTab : public QWidget {
  Q_OBJECT
 public:
  explicit ReportAttendanceTab(QWidget* parent);

  // Refills the list for the month typed (trimmed, not checked). The list is emptied first, so a
  // failed read leaves it empty.
  void _load_rpt_attendance();

 private:
  QLineEdit* rpt_att_month = nullptr;
  ListView* rpt_att_tree = nullptr;
};
