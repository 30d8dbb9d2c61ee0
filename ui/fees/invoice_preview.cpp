/*
 * Turns one invoice into text once, at construction, and shows that text in a window of its own
 * with buttons to save, print, make a PDF and close. The text and a file name built from the
 * invoice number are kept as members, and the three output buttons work from those two alone. What
 * is printed or saved is therefore the text on display, even if the stored invoice changes while
 * the window is open.
 */
#include "ui/fees/invoice_preview.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/fees/document_export.h"
#include "ui/fees/document_print.h"
#include "ui/fees/documents.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

// Passing the main window as parent ties the lifetime to it, while Qt::Window keeps this a
// separate window instead of a child drawn inside it. Invoice number 42 gives the file name
// "invoice_42".
InvoicePreview::InvoicePreview(QWidget* main_window, const store::InvoiceDetail& detail)
    : QWidget(main_window, Qt::Window),
      text_(QString::fromStdString(invoice_text(detail))),
      name_(QStringLiteral("invoice_%1").arg(detail.invoice_no)) {
  setObjectName(QStringLiteral("invoice_preview"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Invoice View - %1").arg(detail.invoice_no));
  resize(400, 550);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The view, the printout and the PDF are all given the same 11; change the three together.
  QFrame* view = make_document_view(text_, 11);
  // The label is looked up by object name inside the view, so the pointer is null if no label
  // there is called document_text.
  document = view->findChild<QLabel*>(QStringLiteral("document_text"));
  column->addWidget(view, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(10 + 5, 10, 10, 10);
  save_btn = make_button(QStringLiteral("💾 SAVE / PRINT"), font_of(TypeRole::label),
                         QLatin1String(palette::white), QLatin1String(palette::success));
  save_btn->setObjectName(QStringLiteral("preview_save_btn"));
  // The larger width wins: with a text_width of 120 the first candidate is 144, and a size hint of
  // 160 would still be used.
  save_btn->setFixedWidth(std::max(text_width(save_btn, 15) + 24, save_btn->sizeHint().width()));
  close_btn = new QPushButton(QStringLiteral("CLOSE"));
  close_btn->setObjectName(QStringLiteral("preview_close_btn"));
  close_btn->setFixedWidth(std::max(text_width(close_btn, 15) + 24, close_btn->sizeHint().width()));
  print_btn = make_button(QStringLiteral("🖨 PRINT…"), font_of(TypeRole::label),
                          QLatin1String(palette::white), QLatin1String(palette::caption_grey));
  print_btn->setObjectName(QStringLiteral("preview_print_btn"));
  pdf_btn = make_button(QStringLiteral("📄 PDF…"), font_of(TypeRole::label), QLatin1String(palette::white),
                        QLatin1String(palette::primary));
  pdf_btn->setObjectName(QStringLiteral("preview_pdf_btn"));
  buttons->setSpacing(5);
  buttons->addWidget(save_btn);
  buttons->addWidget(print_btn);
  buttons->addWidget(pdf_btn);
  buttons->addStretch(1);
  buttons->addWidget(close_btn);
  column->addLayout(buttons);

  connect(save_btn, &QPushButton::clicked, this,
          guarded(this, [this] { export_invoice_to_file(this, text_, name_); }));
  connect(print_btn, &QPushButton::clicked, this,
          guarded(this, [this] { print_document(this, text_, name_, 11); }));
  connect(pdf_btn, &QPushButton::clicked, this,
          guarded(this, [this] { save_document_pdf(this, text_, name_, QStringLiteral("Invoice"), 11); }));
  connect(close_btn, &QPushButton::clicked, this, guarded(this, [this] { close(); }));
}
