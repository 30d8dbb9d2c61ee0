#include "ui/admin/background_work.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <exception>

#include "ui/admin/work_progress_dialog.h"
#include "ui/shell/event_guard.h"

BackgroundWork::BackgroundWork(QWidget* owner) : QObject(owner), owner_(owner) {}

BackgroundWork::~BackgroundWork() {
  // Never leave an import half run: the work ends before its results are dropped.
  if (thread_) {
    thread_->wait();
    delete thread_;
  }
  if (window_) window_->removeEventFilter(this);
  delete dialog_;
  show_busy_pointer(false);
}

void BackgroundWork::show_busy_pointer(bool busy) {
  if (busy == pointer_shown_) return;
  pointer_shown_ = busy;
  if (busy)
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

bool BackgroundWork::start(const QString& label, Job job, std::function<void()> done) {
  if (thread_) return false;
  if (!window_) {
    window_ = owner_->window();
    window_->installEventFilter(this);
  }
  delete dialog_;
  dialog_ = new WorkProgressDialog(label, owner_);
  dialog_->show();
  // The work may wait seconds for another copy's lock: the pointer says so while the dialog is up.
  show_busy_pointer(true);
  done_ = std::move(done);
  failure_.clear();
  {
    const std::lock_guard lock(progress_mutex_);
    progress_done_ = progress_total_ = 0;
    progress_posted_ = false;
  }
  thread_ = QThread::create([this, job = std::move(job)] {
    try {
      job([this](std::int64_t count, std::int64_t total) { report(count, total); });
    } catch (const std::exception& e) {
      failure_ = QString::fromUtf8(e.what());
    } catch (...) {
      failure_ = QStringLiteral("Unknown failure");
    }
  });
  connect(thread_, &QThread::finished, this, &BackgroundWork::finish, Qt::QueuedConnection);
  thread_->start();
  return true;
}

void BackgroundWork::report(std::int64_t done, std::int64_t total) {
  // Only the newest figure matters: at most one delivery waits in the event queue.
  const std::lock_guard lock(progress_mutex_);
  progress_done_ = done;
  progress_total_ = total;
  if (progress_posted_) return;
  progress_posted_ = true;
  QMetaObject::invokeMethod(this, &BackgroundWork::deliver_progress, Qt::QueuedConnection);
}

void BackgroundWork::deliver_progress() {
  std::int64_t done = 0, total = 0;
  {
    const std::lock_guard lock(progress_mutex_);
    if (!progress_posted_) return;  // nothing new since the last delivery
    done = progress_done_;
    total = progress_total_;
    progress_posted_ = false;
  }
  if (!dialog_) return;
  // A modal progress dialog processes events inside setValue; the end of the work waits for it.
  updating_ = true;
  dialog_->show_progress(done, total);
  updating_ = false;
}

void BackgroundWork::finish() {
  if (updating_) {
    // Once the dialog's own event processing has returned: a posted call, not a timer.
    QMetaObject::invokeMethod(this, &BackgroundWork::finish, Qt::QueuedConnection);
    return;
  }
  if (!thread_) return;
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  // The last figures may still wait in the queue: show them before the dialog goes. Work that
  // reported nothing leaves the bar where it was.
  deliver_progress();
  if (dialog_) {
    dialog_->release();
    dialog_->hide();
  }
  show_busy_pointer(false);
  const auto done = std::exchange(done_, {});
  const QString failure = std::exchange(failure_, {});
  if (failure.isEmpty()) {
    if (done) run_guarded(owner_, done);
  } else {
    report_unhandled(owner_, failure);
  }
  if (std::exchange(close_pending_, false) && window_) window_->close();
}

bool BackgroundWork::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && thread_) {
    // Closing waits for the work; the window closes as soon as it is done.
    close_pending_ = true;
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}
