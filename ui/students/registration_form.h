#pragma once

#include <QString>
#include <QWidget>
#include <map>
#include <string>

class QLabel;
class QLineEdit;

// The "Quick Registration" form: all fields of a new student and the admission fee paid at the desk.
// Its inputs are named after their students columns ("reg_no", "academic_year", ...), the fee
// entry "initial_fee_var".
class RegistrationForm : public QWidget {
  Q_OBJECT
 public:
  // Builds the form into `tab`.
  explicit RegistrationForm(QWidget* tab);

  // Asks for a photo file; a chosen path replaces the previous one.
  void browse_photo();
  // Registers the student, records an accepted admission fee, then clears the plain entries.
  void submit_student_registration();

 signals:
  // A student was stored; the list showing students is out of date.
  void student_registered();

 private:
  // Current text of a stu_vars input, entry or drop-down.
  QString input_text(const std::string& column) const;

  // students column -> input (QLineEdit, or a read-only QComboBox for the three drop-downs).
  std::map<std::string, QWidget*> stu_vars;
  QString stu_photo_path;
  QLineEdit* initial_fee_var = nullptr;
  QLabel* photo_box = nullptr;
};
