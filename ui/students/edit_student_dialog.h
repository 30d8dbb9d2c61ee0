#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "store/types.h"

class AttendanceApp;
class QLineEdit;
class QPushButton;

// A non-modal window of the main window for correcting one student. It holds the
// registration number and photo path read when it opened and writes them back unchanged.
class EditStudentDialog : public QWidget {
  Q_OBJECT
 public:
  EditStudentDialog(AttendanceApp* app, const store::StudentRecord& record);

  // Writes the entries' texts as typed; on success closes and refreshes the shown Students screen.
  void save_changes();

  // The entry of a StudentRecord field by its column name ("reg_no", "admission_no", ...).
  QLineEdit* entry(const std::string& field) const;

  AttendanceApp* app;
  store::StudentRecord original;
  std::vector<std::pair<std::string, QLineEdit*>> entries;
  QPushButton* update_btn = nullptr;
};
