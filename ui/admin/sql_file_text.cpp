/*
 * Turns a script file into a document ready for display. The bytes are read in chunks, checked,
 * decoded, brought to one kind of line break and counted, then laid into a document that is handed
 * to the target thread. Each failure returns early with the error set and no document.
 */
#include "ui/admin/sql_file_text.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QThread>
#include <cstdio>
#include <string_view>

#include "common/utf8.h"

namespace {

// 4 MiB per read, and one progress report for each: a 10 MiB file reports 4, 8 and 10 out of 20
// MiB.
constexpr qint64 kChunk = 4 << 20;

}  // namespace

qsizetype line_count_of(const QString& text) { return text.count(QLatin1Char('\n')) + 1; }

SqlFileText read_sql_file(const QString& path, QThread* target_thread,
                          const std::function<void(std::int64_t, std::int64_t)>& progress) {
  SqlFileText result;
  if (QFileInfo(path).isDir()) {
    result.error = QStringLiteral("%1 is a folder").arg(path);
    return result;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = file.errorString();
    return result;
  }
  // Twice the size: reading is the first half of the work, laying out the text the second.
  const qint64 size = file.size();
  // An empty file counts as 1, so that progress never gets a total of zero.
  const qint64 whole = size > 0 ? 2 * size : 1;
  if (progress) progress(0, whole);
  QByteArray bytes;
  bytes.reserve(size);
  while (true) {
    const QByteArray chunk = file.read(kChunk);
    if (chunk.isEmpty()) break;
    bytes += chunk;
    // Capped at the size measured before, as the file may grow while it is read.
    if (progress) progress(std::min<qint64>(bytes.size(), size), whole);
  }
  // An empty chunk ends the loop both at the end of the file and on a read error; error() tells
  // them apart.
  if (file.error() != QFileDevice::NoError) {
    result.error = file.errorString();
    return result;
  }
  // Checked before decoding, because fromUtf8() would put replacement characters in place of bad
  // bytes without reporting them.
  if (const std::size_t at = common::invalid_utf8_at(std::string_view(bytes.constData(), bytes.size()));
      at != std::string_view::npos) {
    char where[96];
    std::snprintf(where, sizeof where, "the file is not valid UTF-8 text (byte 0x%02X at offset %lld)",
                  static_cast<unsigned char>(bytes[static_cast<qsizetype>(at)]), static_cast<long long>(at));
    result.error = QString::fromLatin1(where);
    return result;
  }
  QString text = QString::fromUtf8(bytes);
  // Frees the raw bytes before the document takes its own memory.
  bytes = QByteArray();
  if (text.contains(QLatin1Char('\r'))) {
    // Pairs go first: replacing each CR alone would turn "a\r\nb" into "a\n\nb", three lines
    // instead of two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  }
  result.line_count = line_count_of(text);

  // Laid out lazily by the plain-text layout; built here, so the preview only has to take it.
  auto document = std::make_unique<QTextDocument>();
  document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  document->setUndoRedoEnabled(false);
  document->setPlainText(text);
  // Moved last, since from here on the document belongs to the other thread and must not be
  // changed in this one.
  if (target_thread) document->moveToThread(target_thread);
  result.document = std::move(document);
  if (progress) progress(whole, whole);
  return result;
}
