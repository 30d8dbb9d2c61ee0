#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>

#include "ui/admin/work_progress_dialog.h"

class QThread;
class QWidget;

// Runs one piece of long work at a time on a worker thread, behind a modal progress dialog, so the
// window keeps repainting, and with the busy pointer. The window cannot be closed while the work
// runs: a close asked for meanwhile happens once the work is done. Destroying this object waits
// for the work.
class BackgroundWork : public QObject {
  Q_OBJECT
 public:
  // Called on the worker thread; safe to call as often as the work likes.
  using Report = std::function<void(std::int64_t done, std::int64_t total)>;
  // The work itself, run on the worker thread. It must not touch widgets.
  using Job = std::function<void(const Report& report)>;

  // The dialog is modal over `owner`'s window.
  explicit BackgroundWork(QWidget* owner);
  ~BackgroundWork() override;

  bool busy() const { return thread_ != nullptr; }
  // Starts `job` unless other work runs (then returns false and does nothing). `done` runs on the
  // user-interface thread once the job has returned, after the dialog has gone.
  bool start(const QString& label, Job job, std::function<void()> done);
  // The dialog of the last work (hidden once it is over), or null before any.
  WorkProgressDialog* progress_dialog() const { return dialog_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void report(std::int64_t done, std::int64_t total);
  void deliver_progress();
  void finish();
  void show_busy_pointer(bool busy);

  QWidget* owner_;
  QPointer<QWidget> window_;
  QThread* thread_ = nullptr;
  QPointer<WorkProgressDialog> dialog_;
  std::function<void()> done_;
  QString failure_;
  bool close_pending_ = false;
  bool updating_ = false;
  bool pointer_shown_ = false;

  std::mutex progress_mutex_;
  std::int64_t progress_done_ = 0;
  std::int64_t progress_total_ = 0;
  bool progress_posted_ = false;
};
