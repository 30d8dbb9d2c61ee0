/*
 * Puts a plain text on pages, line by line in Courier, for a printer or a PDF file. Both ways
 * share paint_document, whose result of 0 pages is the sign of failure that the callers turn into
 * an "Error" box. Printing lets the user choose the device first, while the PDF is painted into a
 * neighbouring file that takes the final name only after painting succeeded.
 */
#include "ui/fees/document_print.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ui/fees/document_export.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/type_scale.h"

namespace {

// "a\nb\n" splits into "a", "b" and "", and only that last empty piece goes, so blank lines inside
// the text keep their place.
QStringList document_lines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // the closing line feed
  return lines;
}

}  // namespace

int paint_document(QPagedPaintDevice& device, const QString& text, int points) {
  QPainter painter;
  if (!painter.begin(&device)) return 0;
  const QFont font = courier(points);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // Measured for the device, so line heights are in its own dots and not the screen's.
  const QFontMetrics metrics(font, &device);
  const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
  const int line_height = metrics.lineSpacing();
  // A page 1000 high with lines of 30 takes 33, and the 34th starts page 2. The floor of 1 matters
  // when a line is taller than the page: with 0, the count would match only before the first line
  // and no later break would come.
  const int per_page = std::max(1, page.height() / line_height);
  int pages = 1;
  int on_page = 0;
  for (const QString& line : document_lines(text)) {
    // Checked before drawing, so a text that exactly fills a page adds no blank one after it.
    if (on_page == per_page) {
      device.newPage();
      ++pages;
      on_page = 0;
    }
    // drawText takes the baseline, hence the ascent added to the top of the line.
    painter.drawText(0, on_page * line_height + metrics.ascent(), line);
    ++on_page;
  }
  painter.end();
  return pages;
}

bool print_document(QWidget* parent, const QString& text, const QString& title, int points) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  if (!dialogs().choose_printer(parent, printer)) return false;
  if (paint_document(printer, text, points) == 0) {
    dialogs().error(parent, QStringLiteral("Error"),
                    QStringLiteral("Failed to print %1: the printer could not be opened.").arg(title));
    return false;
  }
  return true;
}

bool save_document_pdf(QWidget* parent, const QString& text, const QString& name, const QString& saved_word,
                       int points) {
  const QString chosen =
      dialogs().save_file(parent, QStringLiteral("Save PDF"), QStringLiteral("PDF Files (*.pdf)"),
                          QStringLiteral("pdf"), document_file_name(name, QStringLiteral(".pdf")));
  if (chosen.isEmpty()) return false;
  const QString path = QFileInfo(chosen).absoluteFilePath();
  // Written beside the target and moved over it whole: a failed write leaves an earlier PDF as it was.
  const QString partial = path + QStringLiteral(".part");
  QString reason;
  {
    // The inner block destroys the writer, so the partial file is closed before it is renamed or
    // removed.
    QPdfWriter writer(partial);
    writer.setTitle(name);
    writer.setCreator(QStringLiteral("Orvinta"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Page size and margins must be set before painting, which derives the lines per page from
    // them; A4 less 20 mm on each side leaves 170 by 257 mm.
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    if (paint_document(writer, text, points) == 0) reason = QStringLiteral("the file could not be written");
  }
  if (reason.isEmpty()) {
    std::error_code error;
    std::filesystem::rename(partial.toStdString(), path.toStdString(), error);
    if (error) reason = QString::fromStdString(error.message());
  }
  if (!reason.isEmpty()) {
    // A failed removal goes unreported, so the message keeps the reason the save itself failed.
    std::error_code ignored;
    std::filesystem::remove(partial.toStdString(), ignored);
    dialogs().error(parent, QStringLiteral("Error"), QStringLiteral("Failed to save PDF: %1").arg(reason));
    return false;
  }
  dialogs().info(parent, QStringLiteral("Success"), QStringLiteral("%1 saved to %2").arg(saved_word, path));
  return true;
}
