#include "ui/admin/sql_file_text.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QThread>
#include <cstdio>
#include <string_view>

namespace {

constexpr qint64 kChunk = 4 << 20;

// Offset of the first byte that is not part of well-formed UTF-8, or -1.
qsizetype invalid_utf8_at(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte: no overlong forms, no surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return static_cast<qsizetype>(i);
    }
    if (text.size() - i < length) return static_cast<qsizetype>(i);
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return static_cast<qsizetype>(i);
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return static_cast<qsizetype>(i);
    }
    i += length;
  }
  return -1;
}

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
  const qint64 whole = size > 0 ? 2 * size : 1;
  if (progress) progress(0, whole);
  QByteArray bytes;
  bytes.reserve(size);
  while (true) {
    const QByteArray chunk = file.read(kChunk);
    if (chunk.isEmpty()) break;
    bytes += chunk;
    if (progress) progress(std::min<qint64>(bytes.size(), size), whole);
  }
  if (file.error() != QFileDevice::NoError) {
    result.error = file.errorString();
    return result;
  }
  if (const qsizetype at = invalid_utf8_at(std::string_view(bytes.constData(), bytes.size())); at >= 0) {
    char where[96];
    std::snprintf(where, sizeof where, "the file is not valid UTF-8 text (byte 0x%02X at offset %lld)",
                  static_cast<unsigned char>(bytes[at]), static_cast<long long>(at));
    result.error = QString::fromLatin1(where);
    return result;
  }
  QString text = QString::fromUtf8(bytes);
  bytes = QByteArray();
  if (text.contains(QLatin1Char('\r'))) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  }
  result.line_count = line_count_of(text);

  // Laid out lazily by the plain-text layout; built here, so the preview only has to take it.
  auto document = std::make_unique<QTextDocument>();
  document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  document->setUndoRedoEnabled(false);
  document->setPlainText(text);
  if (target_thread) document->moveToThread(target_thread);
  result.document = std::move(document);
  if (progress) progress(whole, whole);
  return result;
}
