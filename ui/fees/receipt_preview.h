#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

// A window of the main window showing one receipt; never modal, several may be open, and its
// text never changes once shown. The file is named after the receipt number that
// `current_receipt_no` gives at the moment of saving; once it gives nothing (the Fee Billing
// screen is gone), after the number the preview was opened with. The caller shows it; it deletes
// itself when closed.
class ReceiptPreview : public QWidget {
  Q_OBJECT
 public:
  ReceiptPreview(QWidget* main_window, const QString& text, const QString& receipt_no,
                 std::function<std::optional<QString>()> current_receipt_no);

  QString text() const { return text_; }

 private:
  QLabel* document = nullptr;
  QPushButton* save_btn = nullptr;
  QPushButton* print_btn = nullptr;  // "🖨 PRINT…": the system print dialog
  QPushButton* pdf_btn = nullptr;    // "📄 PDF…"
  QPushButton* close_btn = nullptr;

  QString _file_name() const;
  void _save();

  QString text_;
  QString opened_receipt_no_;
  std::function<std::optional<QString>()> current_receipt_no_;
};
