#pragma once

#include <QProgressDialog>

// The modal progress dialog shown while long work runs: it has no cancel button, and neither
// Escape nor its close button can take it away before the work is done.
class WorkProgressDialog : public QProgressDialog {
  Q_OBJECT
 public:
  static constexpr int kSteps = 1000;

  WorkProgressDialog(const QString& label, QWidget* parent);

  // Shows `done` out of `total` (an empty whole counts as done).
  void show_progress(qint64 done, qint64 total);
  // Lets the dialog close; called once the work is over.
  void release();

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool released_ = false;
};
