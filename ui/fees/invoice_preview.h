#pragma once

#include <QWidget>

#include "store/fees.h"

class QLabel;
class QPushButton;

// A window of the main window showing one invoice document; never modal, several may be open,
// and its text never changes once shown. The caller shows it (show()); it deletes itself when closed.
class InvoicePreview : public QWidget {
  Q_OBJECT
 public:
  InvoicePreview(QWidget* main_window, const store::InvoiceDetail& detail);

  QString text() const { return text_; }

 private:
  QLabel* document = nullptr;
  QPushButton* save_btn = nullptr;
  QPushButton* print_btn = nullptr;  // "🖨 PRINT…": the system print dialog
  QPushButton* pdf_btn = nullptr;    // "📄 PDF…"
  QPushButton* close_btn = nullptr;

  QString text_;
  QString name_;
};
