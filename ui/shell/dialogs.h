#pragma once
// Every modal box, file dialog and "open with the desktop" goes through this one service,
// so tests can replace it with a scripted double that records what the user would see.

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual void info(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
  // The same question with No as the default button, for answers that destroy or replace data: a
  // press of Return keeps them.
  virtual bool ask_yes_no_default_no(QWidget* parent, const QString& title, const QString& text) = 0;
  // Empty text when the user cancels. `filter` uses Qt's form: "Image Files (*.png *.jpg)".
  virtual QString open_file(QWidget* parent, const QString& title, const QString& filter) = 0;
  virtual QString save_file(QWidget* parent, const QString& title, const QString& filter,
                            const QString& default_suffix, const QString& suggested_name) = 0;
  // Hands the file to the desktop's default application; false when that could not be started.
  virtual bool open_with_default_app(const QString& path) = 0;
  // The system print dialog for `printer`: false when the user cancels. Services that print nothing
  // (benches) keep the default, a cancel.
  virtual bool choose_printer(QWidget* parent, QPrinter& printer);
};

// Shows a store outcome as every screen does: its message in an error box titled "Error" on
// failure, in an information box titled `success_title` on success. Returns outcome.ok.
namespace store {
struct Outcome;
}
bool show_outcome(QWidget* parent, const store::Outcome& outcome, const QString& success_title);

// The service in force: the real one unless a test installed another.
DialogService& dialogs();
// Installs a replacement (tests); nullptr restores the real service.
void set_dialogs(std::unique_ptr<DialogService> service);
