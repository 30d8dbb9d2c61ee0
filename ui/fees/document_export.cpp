#include "ui/fees/document_export.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <system_error>

#include "common/atomic_file.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"

namespace {

const QString kFolder = QStringLiteral("prints");

// Empty when the folder exists or was made; otherwise the system's reason.
QString ensure_folder() {
  if (QFileInfo::exists(kFolder)) return {};
  std::error_code error;
  std::filesystem::create_directory(kFolder.toStdString(), error);
  return error ? QString::fromStdString(error.message()) : QString();
}

// Empty when written; otherwise what failed and the system's reason. The earlier file is replaced
// only by a complete one, and a link in its place is refused rather than written through.
QString write_file(const QString& path, const QString& text) {
  try {
    common::replace_file(path.toStdString(), text.toStdString());
  } catch (const std::exception& failure) {
    return QString::fromStdString(failure.what());
  }
  return {};
}

}  // namespace

QString document_file_name(const QString& name, const QString& suffix) {
  QString safe = name;
  // Control characters too: a line break would split the name, a NUL would cut it short.
  for (QChar& c : safe) {
    const QChar::Category kind = c.category();
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || kind == QChar::Other_Control ||
        kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph)
      c = QLatin1Char('_');
  }
  return safe + suffix;
}

bool export_invoice_to_file(QWidget* parent, const QString& text, const QString& name, DocumentKind kind) {
  const QString path = kFolder + QDir::separator() + document_file_name(name);
  QString reason = ensure_folder();
  if (reason.isEmpty()) reason = write_file(path, text);
  if (!reason.isEmpty()) {
    dialogs().error(parent, QStringLiteral("Error"),
                    QStringLiteral("Failed to save invoice: %1").arg(reason));
    return false;
  }
  const QString shown_path = kind == DocumentKind::receipt ? QFileInfo(path).absoluteFilePath() : path;
  const QString word = kind == DocumentKind::receipt ? QStringLiteral("Receipt") : QStringLiteral("Invoice");
  dialogs().info(parent, QStringLiteral("Success"), QStringLiteral("%1 saved to %2").arg(word, shown_path));
  // The opener starts detached; when it cannot even be started the user must open the file alone.
  if (!dialogs().open_with_default_app(path))
    dialogs().warning(parent, QStringLiteral("Open File"),
                      QStringLiteral("No program to open the file could be started. It is saved at %1")
                          .arg(QFileInfo(path).absoluteFilePath()));
  return true;
}

QFrame* make_document_view(const QString& text, int points) {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("document_frame"));
  frame->setAttribute(Qt::WA_StyledBackground, true);  // painted by the Fee Billing rules
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(20, 20, 20, 20);
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("document_text"));
  label->setTextFormat(Qt::PlainText);
  label->setFont(courier(points));
  // The lines stay left-justified; the block sits in the middle, as on the printed page.
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setIndent(0);
  // The window never gets narrower than the lines: a cut-off amount would misread the document.
  layout->addWidget(label, 1);
  return frame;
}
