/*
 * Shows a progress bar that blocks the application's other windows and cannot be dismissed while
 * work runs. The cancel and close buttons are taken away, and Escape, reject() and close events
 * are held off until release() has been called.
 */
#include "ui/admin/work_progress_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

WorkProgressDialog::WorkProgressDialog(const QString& label, QWidget* parent) : QProgressDialog(parent) {
  setObjectName(QStringLiteral("progress_dialog"));
  setWindowTitle(QStringLiteral("Please wait"));
  setLabelText(label);
  setCancelButton(nullptr);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowModality(Qt::ApplicationModal);
  // Stays up at its maximum until the work is over, and shows at once.
  setAutoReset(false);
  setAutoClose(false);
  setMinimumDuration(0);
  setRange(0, kSteps);
  setValue(0);
  setMinimumWidth(420);
}

void WorkProgressDialog::show_progress(qint64 done, qint64 total) {
  // Clamping keeps done within 0 and total, so 50 of 100 gives half of kSteps and 120 of 100 gives
  // kSteps. A total of zero shows a full bar instead of dividing by zero.
  const qint64 steps = total > 0 ? std::clamp<qint64>(done, 0, total) * kSteps / total : kSteps;
  setValue(static_cast<int>(steps));
}

// Lifts the block but does not close the dialog; that is left to the caller.
void WorkProgressDialog::release() { released_ = true; }

void WorkProgressDialog::reject() {
  if (released_) QProgressDialog::reject();
}

void WorkProgressDialog::closeEvent(QCloseEvent* event) {
  // Still needed without a close button, as close() or the window system can send this event too.
  if (released_)
    QProgressDialog::closeEvent(event);
  else
    event->ignore();
}

void WorkProgressDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !released_) {
    event->accept();
    return;
  }
  QProgressDialog::keyPressEvent(event);
}
