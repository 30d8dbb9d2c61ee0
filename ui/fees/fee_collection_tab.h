#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "store/students.h"

class ElidingLabel;
class ListView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The five amounts of the payment summary, in their order on the tab.
struct PayVars {
  QLineEdit* total_dues = nullptr;
  QLineEdit* discount = nullptr;
  QLineEdit* net_payable = nullptr;
  QLineEdit* received = nullptr;
  QLineEdit* balance = nullptr;
  std::array<QLineEdit*, 5> all() const { return {total_dues, discount, net_payable, received, balance}; }
};

// The "Fee Collection" tab: look a student up, see the month's dues, record a payment and a
// discount as a numbered receipt, print it. The loaded student is held as its record; the widgets
// only show it.
class FeeCollectionTab : public QWidget {
  Q_OBJECT
 public:
  // `owner` is the window the receipt previews belong to (the main window); `user` signs the
  // receipts saved here.
  FeeCollectionTab(QWidget* owner, const QString& user, QWidget* parent);

  // Looks the trimmed search text up and fills profile, dues and summary.
  void load_fee_student_profile();
  // Loads the student with exactly this registration number (the Students screen's fee button),
  // with the number in the search field, as after a search for it.
  void load_student(const QString& reg_no);
  // The student loaded, if any.
  const std::optional<store::StudentRecord>& student() const { return student_; }
  // Net Payable, Balance and the dues row's Disc and Bal from the three typed amounts.
  void update_fee_summary();
  // Stores the receipt in the register with its fee entries, or refuses it and says why.
  void save_receipt();
  // Back to no student; Receipt #, Date, Month, Pay Method and Particulars stay.
  void clear_fee_form();
  // Opens the receipt preview: of the receipt just saved (until the payment is typed into or
  // another student loaded), otherwise of what the tab shows now.
  void print_receipt();

  // The profile value labels in grid order, "Reg No:" to "Grade:".
  static const std::array<const char*, 14>& profile_keys();
  QString profile_value(const char* key) const;

 signals:
  // Entries may have been stored: the billing history is out of date.
  void receipt_saved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* _build_search_strip();
  QWidget* _build_profile_box();
  QWidget* _build_dues_box();
  QWidget* _build_summary_box();
  void _show_student(const store::StudentRecord& record);
  // Reads the student again by the exact number: after a save, or when the dues moved meanwhile.
  void _reload_student(const std::string& reg_no);
  void _forget_saved_receipt();
  // The dues columns: amounts never cut; when the list is too narrow for the usual widths, Sn and
  // Particulars give up room first so that Bal stays in sight.
  void _fit_dues_columns();

  QComboBox* fee_search_var = nullptr;
  QPushButton* search_btn = nullptr;
  QLineEdit* receipt_entry = nullptr;
  QLineEdit* fee_date_entry = nullptr;
  QHash<QString, ElidingLabel*> profile_labels;
  ListView* dues_tree = nullptr;
  QObject* dues_port_ = nullptr;  // dues_tree's viewport, compared only (never followed)
  PayVars pay_vars;
  QComboBox* month_cb = nullptr;
  QComboBox* pay_method_cb = nullptr;
  QLineEdit* particulars_ent = nullptr;
  QPushButton* save_btn = nullptr;
  QPushButton* print_btn = nullptr;
  QPushButton* clear_btn = nullptr;
  QLabel* save_status = nullptr;  // "✅ Receipt {n} saved."

  QWidget* owner_;
  QString user_;
  std::optional<store::StudentRecord> student_;
  double loaded_dues_ = 0.0;  // the dues shown when the student was loaded
  // The receipt PRINT prints from the register: the one just saved, until the payment is typed into.
  std::optional<std::string> saved_receipt_no_;
};
