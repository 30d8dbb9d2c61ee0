#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class MatrixView;
class QLineEdit;
class QPushButton;

// The "📊 Matrix" tab: today's four counts, the status buttons and every student against the days
// of one month. Marking is the screen's work: a status button only reports which status was
// chosen.
class MatrixTab : public QWidget {
  Q_OBJECT
 public:
  explicit MatrixTab(QWidget* page);

  // Refills the matrix for the month typed in month_entry.
  void load_matrix_data();
  // Registration numbers of the selected rows, top to bottom.
  QStringList selected_reg_nos() const;

  // Days shown with a mark or "-" for the trimmed month text: the Gregorian length of a
  // "year-month" text whose month is 1 to 12, else 31.
  static int day_count(const QString& month_text);

 signals:
  void status_chosen(const QString& status);

 private:
  QLineEdit* month_entry = nullptr;
  MatrixView* matrix_tree = nullptr;
  QPushButton* present_btn = nullptr;
  QPushButton* absent_btn = nullptr;
  QPushButton* late_btn = nullptr;
  QPushButton* load_btn = nullptr;
};
