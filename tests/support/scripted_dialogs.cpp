/*
 * Stands in for the user: each dialog call is appended to one list in call order, then answered at
 * once from what the test prepared. Yes/no questions take from one queue and file dialogs from
 * another, front first, so a test fills them in the order the dialogs will come. The call is
 * recorded before the queue is looked at, so a cancelled or unanswered dialog still shows up in
 * the list.
 */
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <memory>
#include <stdexcept>

namespace testsupport {

void ScriptedDialogs::info(QWidget*, const QString& title, const QString& text) {
  shown.push_back({"info", title, text, {}});
}
void ScriptedDialogs::warning(QWidget*, const QString& title, const QString& text) {
  shown.push_back({"warning", title, text, {}});
}
void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
  shown.push_back({"error", title, text, {}});
}
bool ScriptedDialogs::ask_yes_no(QWidget*, const QString& title, const QString& text) {
  shown.push_back({"ask_yes_no", title, text, {}});
  if (answers.empty()) return false;
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}
bool ScriptedDialogs::ask_yes_no_default_no(QWidget*, const QString& title, const QString& text) {
  // Recorded under the same kind as the plain question and answered from the same queue; only the
  // final flag tells the two apart.
  shown.push_back({"ask_yes_no", title, text, {}, true});
  if (answers.empty()) return false;
  bool answer = answers.front();
  answers.pop_front();
  return answer;
}
QString ScriptedDialogs::open_file(QWidget*, const QString& title, const QString& filter) {
  shown.push_back({"open_file", title, filter, {}});
  if (file_names.empty()) return {};
  QString name = file_names.front();
  file_names.pop_front();
  return name;
}
QString ScriptedDialogs::save_file(QWidget*, const QString& title, const QString& filter,
                                   const QString& default_suffix, const QString& suggested_name) {
  // Suffix and suggested name share one field: ".sql" and "a.sql" are kept as ".sql|a.sql".
  shown.push_back({"save_file", title, filter, default_suffix + "|" + suggested_name});
  if (file_names.empty()) return {};
  QString name = file_names.front();
  file_names.pop_front();
  return name;
}
bool ScriptedDialogs::open_with_default_app(const QString& path) {
  shown.push_back({"open_with", {}, path, {}});
  return open_succeeds;
}

bool ScriptedDialogs::choose_printer(QWidget*, QPrinter& printer) {
  shown.push_back({"print", printer.docName(), {}, {}});
  if (print_to_pdf.isEmpty()) return false;
  // The caller's own printer is redirected, so whatever it prints next goes to the PDF file.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(print_to_pdf);
  return true;
}

ScriptedDialogs& ScriptedDialogs::install() {
  auto service = std::make_unique<ScriptedDialogs>();
  // Taken before the move, which leaves the pointer null; the object itself stays where it is.
  ScriptedDialogs& ref = *service;
  set_dialogs(std::move(service));
  return ref;
}

const ShownDialog& ScriptedDialogs::last() const {
  if (shown.empty()) {
    ADD_FAILURE() << "no dialog was shown";
    // ADD_FAILURE lets the test go on, so a reference must still be returned; being static, the
    // blank record outlives the call.
    static const ShownDialog none;
    return none;
  }
  return shown.back();
}

void PrintTo(const ShownDialog& shown, std::ostream* out) {
  *out << "{" << shown.kind.toStdString() << ", \"" << shown.title.toStdString() << "\", \""
       << shown.text.toStdString() << "\"";
  if (!shown.extra.isEmpty()) *out << ", \"" << shown.extra.toStdString() << "\"";
  if (shown.no_by_default) *out << ", No by default";
  *out << "}";
}

}  // namespace testsupport
