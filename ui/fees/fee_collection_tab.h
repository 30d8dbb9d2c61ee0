#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>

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
// discount, print the receipt. Every amount on it is text; computations read the texts.
class FeeCollectionTab : public QWidget {
  Q_OBJECT
 public:
  // `owner` is the window the receipt previews belong to (the main window).
  FeeCollectionTab(QWidget* owner, QWidget* parent);

  // Looks the trimmed search text up and fills profile, dues and summary.
  void load_fee_student_profile();
  // Net Payable, Balance and the dues row's Disc and Bal from the three typed amounts.
  void update_fee_summary();
  // Stores the received amount and the discount as fee entries of the loaded student.
  void save_receipt();
  // Back to no student; Receipt #, Date, Month, Pay Method and Particulars stay.
  void clear_fee_form();
  // Opens the receipt preview of what the tab shows now.
  void print_receipt();

  // The profile value labels in grid order, "Reg No:" to "Grade:".
  static const std::array<const char*, 14>& profile_keys();
  QString profile_value(const char* key) const;

  QComboBox* fee_search_var = nullptr;
  QPushButton* search_btn = nullptr;
  QLineEdit* receipt_entry = nullptr;
  QLineEdit* fee_date_entry = nullptr;
  QHash<QString, QLabel*> profile_labels;
  ListView* dues_tree = nullptr;
  PayVars pay_vars;
  QComboBox* month_cb = nullptr;
  QComboBox* pay_method_cb = nullptr;
  QLineEdit* particulars_ent = nullptr;
  QPushButton* save_btn = nullptr;
  QPushButton* print_btn = nullptr;
  QPushButton* clear_btn = nullptr;

 signals:
  // Entries may have been stored: the billing history is out of date.
  void receipt_saved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a stored receipt was made of; the same again means pressing SAVE twice.
  struct SavedReceipt {
    QString receipt_no;
    QString reg_no;
    QString total_dues;
    QString discount;
    QString received;
    bool operator==(const SavedReceipt&) const = default;
  };

  QWidget* _build_search_strip();
  QWidget* _build_profile_box();
  QWidget* _build_dues_box();
  QWidget* _build_summary_box();
  SavedReceipt _current_receipt() const;

  QWidget* owner_;
  std::optional<SavedReceipt> last_saved_;
};
