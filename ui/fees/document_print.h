#pragma once
// Receipts and invoices on paper and as PDF: the document's lines in the monospaced layout of the
// previews, as many to a page as fit, on the page the user chose.

#include <QString>

class QPagedPaintDevice;
class QWidget;

// Draws `text` onto `device`, starting new pages as the lines run out of room. The number of pages
// drawn, or 0 when the device could not be opened (an unwritable file).
int paint_document(QPagedPaintDevice& device, const QString& text, int points);

// The system print dialog, then the document on the chosen printer; `title` names the print job.
// A cancel does nothing; a printer that cannot be opened gets an "Error" box. True when printed.
bool print_document(QWidget* parent, const QString& text, const QString& title, int points);

// A save dialog suggesting "{name}.pdf", then the document as a PDF there, replacing an earlier
// file only once the new one is complete. `saved_word` opens the message ("Receipt saved to {path}").
// True when written.
bool save_document_pdf(QWidget* parent, const QString& text, const QString& name, const QString& saved_word,
                       int points);
