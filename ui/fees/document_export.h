#pragma once
// Saving a receipt or invoice for the user, and the look both previews give their text.

#include <QString>

class QFrame;
class QWidget;

// Saves `text` as prints/{name}.txt (every "/", "\" and control character of the name turned into
// "_", so the file lands directly inside prints under one line of name), replacing an earlier file
// only once the new one is complete on the disk, and never through a link in its place.
// Then the "Success" box and the file handed to the desktop's default application (a warning with
// the path when no opener could be started); or the "Error" box with what failed and the system's
// reason. True when the file was saved.
enum class DocumentKind { invoice, receipt };
// An invoice says "Invoice saved to prints/…"; a receipt "Receipt saved to {absolute path}", since a
// clerk must find the file again.
bool export_invoice_to_file(QWidget* parent, const QString& text, const QString& name,
                            DocumentKind kind = DocumentKind::invoice);

// The file name a document of that name is saved under, inside prints.
QString document_file_name(const QString& name, const QString& suffix = QStringLiteral(".txt"));

// A document shown as one multi-line text (a label named document_text) in Courier `points`,
// lines left-justified, on white inside a solid border with 20 px of margin, growing with the window.
QFrame* make_document_view(const QString& text, int points);
