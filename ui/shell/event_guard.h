#pragma once
// No exception may reach Qt's event loop. Every slot bound to a user action or a timer runs
// through guarded(): a failure is written to standard error and, where the screen defines no
// message of its own, shown in an "Error" box with the failure's text.

#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

// Reports an escaped failure: standard error plus an "Error" box over `parent`.
void report_unhandled(QWidget* parent, const QString& what);

// Runs `action`; returns false when it failed (and the failure has been reported).
bool run_guarded(QWidget* parent, const std::function<void()>& action);

// Wraps a callable for connect()/QTimer so it runs through run_guarded.
template <typename F>
auto guarded(QWidget* parent, F&& action) {
  return [parent, action = std::forward<F>(action)](auto&&...) mutable {
    run_guarded(parent, [&] { action(); });
  };
}
