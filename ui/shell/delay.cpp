/*
 * Passes delayed work to one program-wide scheduler, which is created on first use and runs on
 * QTimer until another is installed.
 */
#include "ui/shell/delay.h"

#include <QTimer>

namespace {

class TimerScheduler : public DelayScheduler {
 public:
  void schedule(int ms, QObject* context, std::function<void()> work) override {
    QTimer::singleShot(ms, context, std::move(work));
  }
};

std::unique_ptr<DelayScheduler>& installed() {
  static std::unique_ptr<DelayScheduler> scheduler = std::make_unique<TimerScheduler>();
  return scheduler;
}

}  // namespace

void delay(int ms, QObject* context, std::function<void()> work) {
  installed()->schedule(ms, context, std::move(work));
}

void set_delay_scheduler(std::unique_ptr<DelayScheduler> scheduler) {
  // Null is turned into a new TimerScheduler, so installed() is never empty and delay() can use it
  // unchecked.
  installed() = scheduler ? std::move(scheduler) : std::make_unique<TimerScheduler>();
}
