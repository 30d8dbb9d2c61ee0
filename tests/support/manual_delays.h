#pragma once
// Delayed work under the test's clock: nothing scheduled through delay() runs until the test
// lets time pass, so no check depends on how fast the machine is.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "ui/shell/delay.h"

namespace testsupport {

class ManualDelays : public DelayScheduler {
 public:
  static ManualDelays& install() {
    auto scheduler = std::make_unique<ManualDelays>();
    ManualDelays* installed = scheduler.get();
    current() = installed;
    set_delay_scheduler(std::move(scheduler));
    return *installed;
  }
  static void uninstall() {
    current() = nullptr;
    set_delay_scheduler(nullptr);
  }
  static ManualDelays& get() { return *current(); }

  void schedule(int ms, QObject* context, std::function<void()> work) override {
    pending_.push_back({now_ + ms, QPointer<QObject>(context), std::move(work)});
  }

  // Moves the clock on by `ms` and runs, in the order they come due, the work whose time has come
  // and whose context still exists (work may schedule more).
  void advance(int ms) {
    now_ += ms;
    for (;;) {
      auto next = pending_.end();
      for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if (it->due <= now_ && (next == pending_.end() || it->due < next->due)) next = it;
      if (next == pending_.end()) return;
      Pending due = std::move(*next);
      pending_.erase(next);
      if (due.context) due.work();
    }
  }

  // Work still waiting whose context exists.
  int waiting() const {
    int count = 0;
    for (const Pending& item : pending_)
      if (item.context) ++count;
    return count;
  }

 private:
  struct Pending {
    long long due;
    QPointer<QObject> context;
    std::function<void()> work;
  };
  static ManualDelays*& current() {
    static ManualDelays* installed = nullptr;
    return installed;
  }

  long long now_ = 0;
  std::vector<Pending> pending_;
};

}  // namespace testsupport
