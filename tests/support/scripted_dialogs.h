#pragma once
// The test double of the dialog service: records every call as the user would see it and
// answers questions and file dialogs from queues the test fills beforehand.

#include <QString>
#include <QStringList>
#include <deque>
#include <ostream>
#include <vector>

#include "ui/shell/dialogs.h"

namespace testsupport {

struct ShownDialog {
  // "info", "warning", "error", "ask_yes_no", "open_file", "save_file", "open_with", "print"
  QString kind;
  QString title;
  QString text;                // the message; for file dialogs the filter; for open_with the path
  QString extra = {};          // save_file: "suffix|suggested name"
  bool no_by_default = false;  // ask_yes_no with No as the default button

  bool operator==(const ShownDialog&) const = default;
};

// Read in a failing check as {kind, "title", "text"}.
void PrintTo(const ShownDialog& shown, std::ostream* out);

class ScriptedDialogs final : public DialogService {
 public:
  std::vector<ShownDialog> shown;
  std::deque<bool> answers;        // ask_yes_no; an empty queue answers "No"
  std::deque<QString> file_names;  // open_file and save_file; an empty queue cancels
  bool open_succeeds = true;
  // choose_printer: empty cancels; otherwise the printer is set to write a PDF to this path, so a
  // test reads what would have gone to paper.
  QString print_to_pdf;

  void info(QWidget*, const QString& title, const QString& text) override;
  void warning(QWidget*, const QString& title, const QString& text) override;
  void error(QWidget*, const QString& title, const QString& text) override;
  bool ask_yes_no(QWidget*, const QString& title, const QString& text) override;
  bool ask_yes_no_default_no(QWidget*, const QString& title, const QString& text) override;
  QString open_file(QWidget*, const QString& title, const QString& filter) override;
  QString save_file(QWidget*, const QString& title, const QString& filter, const QString& default_suffix,
                    const QString& suggested_name) override;
  bool open_with_default_app(const QString& path) override;
  bool choose_printer(QWidget*, QPrinter& printer) override;

  // Installs a fresh double as the dialog service and returns it (owned by the service).
  static ScriptedDialogs& install();
  // The last dialog shown; fails the test when none was.
  const ShownDialog& last() const;
};

}  // namespace testsupport
