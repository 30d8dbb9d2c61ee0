#include "ui/fees/document_export.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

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

// Empty when written; otherwise the system's reason. QSaveFile writes beside the target and
// renames over it, so a failed save leaves the earlier file as it was.
QString write_file(const QString& path, const QString& text) {
  QSaveFile file(path);
  // Text mode writes each line feed as the platform's line end.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return file.errorString();
  const QByteArray bytes = text.toUtf8();
  if (file.write(bytes) != bytes.size()) {
    QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace

QString document_file_name(const QString& name) {
  QString safe = name;
  safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  return safe + QStringLiteral(".txt");
}

bool export_invoice_to_file(QWidget* parent, const QString& text, const QString& name) {
  const QString path = kFolder + QDir::separator() + document_file_name(name);
  QString reason = ensure_folder();
  if (reason.isEmpty()) reason = write_file(path, text);
  if (!reason.isEmpty()) {
    dialogs().error(parent, QStringLiteral("Error"),
                    QStringLiteral("Failed to save invoice: %1").arg(reason));
    return false;
  }
  dialogs().info(parent, QStringLiteral("Success"), QStringLiteral("Invoice saved to %1").arg(path));
  // The opener starts detached; whether it could be started is of no concern here.
  dialogs().open_with_default_app(path);
  return true;
}

QFrame* make_document_view(const QString& text, int points) {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("document_frame"));
  frame->setAttribute(Qt::WA_StyledBackground, true);
  frame->setStyleSheet(
      QStringLiteral("QFrame#document_frame { background: white; border: 1px solid black; }"));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(20, 20, 20, 20);
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("document_text"));
  label->setTextFormat(Qt::PlainText);
  label->setFont(courier(points));
  label->setStyleSheet(QStringLiteral("color: black; background: white;"));
  // The lines stay left-justified; the block sits in the middle, as on the printed page.
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setIndent(0);
  // The window never gets narrower than the lines: a cut-off amount would misread the document.
  layout->addWidget(label, 1);
  return frame;
}
