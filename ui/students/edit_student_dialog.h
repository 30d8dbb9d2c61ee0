#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "store/types.h"

class QLineEdit;

// A non-modal window of the main window for correcting one student. It holds the
// registration number and photo path read when it opened and writes them back unchanged.
// Its entries are named after their StudentRecord fields ("reg_no", "admission_no", ...).
class EditStudentDialog : public QWidget {
  Q_OBJECT
 public:
  // A window of `owner` (the main window), not modal.
  EditStudentDialog(QWidget* owner, const store::StudentRecord& record);

  // Writes the entries' texts as typed; on success reports student_updated() and closes.
  void save_changes();

 signals:
  // The corrections were stored; whatever lists students is out of date.
  void student_updated();

 private:
  QLineEdit* entry(const std::string& field) const;

  store::StudentRecord original;
  std::vector<std::pair<std::string, QLineEdit*>> entries;
};
