#include "ui/shell/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

#include "store/types.h"

namespace {

class RealDialogs final : public DialogService {
 public:
  void info(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::information(parent, title, text);
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::warning(parent, title, text);
  }
  void error(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::critical(parent, title, text);
  }
  bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  bool ask_yes_no_default_no(QWidget* parent, const QString& title, const QString& text) override {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  }
  QString open_file(QWidget* parent, const QString& title, const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
  }
  QString save_file(QWidget* parent, const QString& title, const QString& filter,
                    const QString& default_suffix, const QString& suggested_name) override {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(default_suffix);
    dialog.selectFile(suggested_name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
  }
  bool open_with_default_app(const QString& path) override {
#ifdef Q_OS_WIN
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#else
    // The path is one argument of xdg-open, never parsed by a shell.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
#endif
  }
  bool choose_printer(QWidget* parent, QPrinter& printer) override {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
};

std::unique_ptr<DialogService>& installed() {
  static std::unique_ptr<DialogService> service;
  return service;
}

}  // namespace

bool DialogService::choose_printer(QWidget*, QPrinter&) { return false; }

DialogService& dialogs() {
  static RealDialogs real;
  auto& service = installed();
  return service ? *service : real;
}

void set_dialogs(std::unique_ptr<DialogService> service) { installed() = std::move(service); }

bool show_outcome(QWidget* parent, const store::Outcome& outcome, const QString& success_title) {
  const QString message = QString::fromStdString(outcome.message);
  if (outcome.ok)
    dialogs().info(parent, success_title, message);
  else
    dialogs().error(parent, QStringLiteral("Error"), message);
  return outcome.ok;
}
