#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QComboBox;
class QLineEdit;

// One student the window offers: the text shown and the registration number it stands for.
struct ManualInvoiceChoice {
  QString reg_no;
  QString student_name;
};

// A non-modal window of the main window that records one fee by hand as a "Paid" entry. Its
// student choices are the ones it was given when it opened; it never reloads them.
class ManualInvoiceWindow : public QWidget {
  Q_OBJECT
 public:
  ManualInvoiceWindow(QWidget* owner, const std::vector<ManualInvoiceChoice>& choices);

  // Checks and stores the typed invoice; on success reports invoice_added() and closes.
  // Every refusal leaves the window open with what was typed.
  void save_manual();

 signals:
  // A manual invoice was stored and the window has closed.
  void invoice_added();

 private:
  QComboBox* student_combo = nullptr;
  QLineEdit* particulars_entry = nullptr;
  QLineEdit* amount_entry = nullptr;
  QLineEdit* date_entry = nullptr;
};
