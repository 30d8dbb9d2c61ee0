/*
 * Puts message boxes, file pickers and the printer choice behind one replaceable service. Callers
 * go through dialogs(), which gives the service set by set_dialogs or, while there is none, the
 * real Qt dialogs. The real message boxes are made by make_message_box, which shows a text
 * shortened by box_text and keeps the full one under the box's details.
 */
#include "ui/shell/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QUrl>

#include "store/types.h"
#include "ui/shell/message_box.h"
#include "ui/shell/window_cap.h"

namespace {

// Moves a cut at `at` off the second half of a surrogate pair (by `step`), so no character is split.
qsizetype whole_char(const QString& text, qsizetype at, qsizetype step) {
  return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at + step : at;
}

// Keeps about two thirds of the limit from the start and the rest from the end, with one character
// for the ellipsis. If the limit were 300, that would be 200 + 1 + 99. Moving a cut off a
// surrogate pair only drops a character, so the result never exceeds the limit.
QString shortened_line(const QString& line) {
  if (line.size() <= kBoxLineChars) return line;
  const qsizetype head = whole_char(line, kBoxLineChars * 2 / 3, -1);
  const qsizetype tail_from = whole_char(line, line.size() - (kBoxLineChars - kBoxLineChars * 2 / 3 - 1), +1);
  return line.left(head) + QStringLiteral("…") + line.mid(tail_from);
}

int show_box(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton default_button = QMessageBox::NoButton) {
  const std::unique_ptr<QMessageBox> box = make_message_box(icon, parent, title, text, buttons);
  if (default_button != QMessageBox::NoButton) box->setDefaultButton(default_button);
  // Blocks in a nested event loop until the box is closed, then returns the code of the button
  // that closed it.
  return box->exec();
}

class RealDialogs final : public DialogService {
 public:
  void info(QWidget* parent, const QString& title, const QString& text) override {
    show_box(QMessageBox::Information, parent, title, text, QMessageBox::Ok);
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    show_box(QMessageBox::Warning, parent, title, text, QMessageBox::Ok);
  }
  void error(QWidget* parent, const QString& title, const QString& text) override {
    show_box(QMessageBox::Critical, parent, title, text, QMessageBox::Ok);
  }
  bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
    // Only a pressed Yes counts; closing the box gives false.
    return show_box(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  }
  bool ask_yes_no_default_no(QWidget* parent, const QString& title, const QString& text) override {
    // With No as the default button, pressing Enter straight away declines.
    return show_box(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) == QMessageBox::Yes;
  }
  QString open_file(QWidget* parent, const QString& title, const QString& filter) override {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
  }
  QString save_file(QWidget* parent, const QString& title, const QString& filter,
                    const QString& default_suffix, const QString& suggested_name) override {
    // A dialog object is needed here because the static getSaveFileName has no way to set a
    // default suffix.
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(default_suffix);
    dialog.selectFile(suggested_name);
    // Cancelling gives an empty string, which callers must take as "no file chosen".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
  }
  // True means that opening was started, not that the other program could show the file.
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

// Limits the number of lines first, then the length of each. With a limit of 20, a text of 30
// lines would become 20 lines and a closing ellipsis line. A text within both limits is returned
// unchanged, which make_message_box relies on to tell whether anything was cut.
QString box_text(const QString& text) {
  QStringList lines = text.split(u'\n');
  bool cut = lines.size() > kBoxLines;
  if (cut) {
    lines.resize(kBoxLines);
    lines << QStringLiteral("…");
  }
  for (QString& line : lines) {
    QString shorter = shortened_line(line);
    // A shortened line is always smaller than the original, so comparing sizes is enough to detect
    // a cut.
    if (shorter.size() != line.size()) {
      line = std::move(shorter);
      cut = true;
    }
  }
  return cut ? lines.join(u'\n') : text;
}

std::unique_ptr<QMessageBox> make_message_box(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons) {
  install_window_cap();
  auto box = std::make_unique<QMessageBox>(icon, title, QString(), buttons, parent);
  // Markup characters in names or messages are shown as typed instead of being read as rich text.
  box->setTextFormat(Qt::PlainText);
  const QString shown = box_text(text);
  box->setText(shown);
  // Setting a detailed text adds a details button to the box, so it is set only when something was
  // cut.
  if (shown != text) box->setDetailedText(text);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return box;
}

// A service that does not override this behaves as if the user had cancelled, and leaves the
// printer untouched.
bool DialogService::choose_printer(QWidget*, QPrinter&) { return false; }

// A reference to an installed service ends with the next set_dialogs call, so fetch it for each
// use instead of keeping it.
DialogService& dialogs() {
  static RealDialogs real;
  auto& service = installed();
  return service ? *service : real;
}

// Passing null brings the real dialogs back.
void set_dialogs(std::unique_ptr<DialogService> service) { installed() = std::move(service); }

// Returns the outcome's own ok flag, so a caller can report and branch in one step;
// `success_title` is not used on failure.
bool show_outcome(QWidget* parent, const store::Outcome& outcome, const QString& success_title) {
  const QString message = QString::fromStdString(outcome.message);
  if (outcome.ok)
    dialogs().info(parent, success_title, message);
  else
    dialogs().error(parent, QStringLiteral("Error"), message);
  return outcome.ok;
}
