/*
 * Turns an exception from an action into a line on standard error, an error box and a false
 * result.
 */
#include "ui/shell/event_guard.h"

#include <cstdio>

#include "ui/shell/dialogs.h"

void report_unhandled(QWidget* parent, const QString& what) {
  std::fprintf(stderr, "Orvinta: %s\n", what.toLocal8Bit().constData());
  std::fflush(stderr);
  try {
    dialogs().error(parent, QStringLiteral("Error"), what);
  } catch (...) {
    // The box itself failed; standard error already has the text.
  }
}

bool run_guarded(QWidget* parent, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    report_unhandled(parent, QString::fromUtf8(e.what()));
  } catch (...) {
    // An exception not derived from std::exception carries no text to show, so a fixed one is
    // used.
    report_unhandled(parent, QStringLiteral("Unknown failure"));
  }
  return false;
}
