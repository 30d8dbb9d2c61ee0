#pragma once

#include <QWidget>

class ColumnFit;
class ListView;
class QComboBox;
class QLineEdit;
class QListWidget;

// The "Course & Fee Setup" tab: the course names students are registered to, and the
// monthly fee of each course.
class CourseFeeSetupTab : public QWidget {
  Q_OBJECT
 public:
  explicit CourseFeeSetupTab(QWidget* parent);

  // Reloads the list box, the drop-down's choices (its text stays) and the fee list.
  void refresh_course_data();
  void load_course_fees();
  void add_new_course();
  void delete_selected_course();
  void save_course_fee();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* new_course_ent = nullptr;
  QListWidget* course_listbox = nullptr;
  QComboBox* setup_course_cb = nullptr;
  QLineEdit* setup_fee_ent = nullptr;
  ListView* setup_tree = nullptr;
  ColumnFit* setup_columns = nullptr;
};
