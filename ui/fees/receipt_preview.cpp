/*
 * Shows a finished receipt text in a window of its own and offers it for saving, printing and PDF.
 * The text is fixed at opening but the file name is not: each output button works it out at the
 * click by asking a callback for the current receipt number, with the number known at opening as
 * the fallback.
 */
#include "ui/fees/receipt_preview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/fees/document_export.h"
#include "ui/fees/document_print.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

// The callback is kept for the life of the window and may run long after the constructor, so
// whatever it captures must still be valid then or be checked inside it.
ReceiptPreview::ReceiptPreview(QWidget* main_window, const QString& text, const QString& receipt_no,
                               std::function<std::optional<QString>()> current_receipt_no)
    : QWidget(main_window, Qt::Window),
      text_(text),
      opened_receipt_no_(receipt_no),
      current_receipt_no_(std::move(current_receipt_no)) {
  setObjectName(QStringLiteral("receipt_preview"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Print Preview"));
  resize(400, 550);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The same 12 goes to the print and PDF calls below; keep the three equal.
  QFrame* view = make_document_view(text_, 12);
  // Found by object name, so it is null if the view holds no label called document_text.
  document = view->findChild<QLabel*>(QStringLiteral("document_text"));
  column->addWidget(view, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 10, 0, 10);
  buttons->setSpacing(5);
  save_btn = make_button(QStringLiteral("💾 SAVE / PRINT"), font_of(TypeRole::label),
                         QLatin1String(palette::white), QLatin1String(palette::success));
  save_btn->setObjectName(QStringLiteral("preview_save_btn"));
  print_btn = make_button(QStringLiteral("🖨 PRINT…"), font_of(TypeRole::label),
                          QLatin1String(palette::white), QLatin1String(palette::caption_grey));
  print_btn->setObjectName(QStringLiteral("preview_print_btn"));
  pdf_btn = make_button(QStringLiteral("📄 PDF…"), font_of(TypeRole::label), QLatin1String(palette::white),
                        QLatin1String(palette::primary));
  pdf_btn->setObjectName(QStringLiteral("preview_pdf_btn"));
  close_btn = new QPushButton(QStringLiteral("CLOSE"));
  close_btn->setObjectName(QStringLiteral("preview_close_btn"));
  close_btn->setFont(font_of(TypeRole::label));
  buttons->addStretch(1);
  // The order in this list is the order on screen; the equal stretches on both sides keep the
  // group centred.
  for (QPushButton* button : {save_btn, print_btn, pdf_btn, close_btn}) buttons->addWidget(button);
  buttons->addStretch(1);
  column->addLayout(buttons);

  connect(save_btn, &QPushButton::clicked, this, guarded(this, [this] { _save(); }));
  connect(print_btn, &QPushButton::clicked, this,
          guarded(this, [this] { print_document(this, text_, _file_name(), 12); }));
  connect(pdf_btn, &QPushButton::clicked, this, guarded(this, [this] {
            save_document_pdf(this, text_, _file_name(), QStringLiteral("Receipt"), 12);
          }));
  connect(close_btn, &QPushButton::clicked, this, guarded(this, [this] { close(); }));
}

// The opening number is used when no callback was given or when it returns nothing. Opened with 17
// while the callback now gives 18, the name is "receipt_18"; without an answer it is "receipt_17".
// An empty string counts as an answer and leaves just "receipt_".
QString ReceiptPreview::_file_name() const {
  std::optional<QString> number = current_receipt_no_ ? current_receipt_no_() : std::nullopt;
  return QStringLiteral("receipt_") + number.value_or(opened_receipt_no_);
}

// Shares the exporter with the invoice window; the extra argument marks the document as a receipt.
void ReceiptPreview::_save() { export_invoice_to_file(this, text_, _file_name(), DocumentKind::receipt); }
