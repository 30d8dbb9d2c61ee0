#pragma once
// Work that runs a little later on the event loop (charts drawn at their laid-out size, a screen
// rebuilt after the action that replaces it). `context` bounds it: once the context is gone, the
// work is dropped. Tests install a scheduler of their own and decide when the time has passed,
// so no check depends on the machine's speed.

#include <functional>
#include <memory>

class QObject;

class DelayScheduler {
 public:
  virtual ~DelayScheduler() = default;
  virtual void schedule(int ms, QObject* context, std::function<void()> work) = 0;
};

// Runs `work` after `ms` milliseconds, unless `context` is destroyed first. Failures in `work`
// are the caller's to guard (wrap it in guarded()).
void delay(int ms, QObject* context, std::function<void()> work);

// Delay of the work a screen leaves until after its first paint. A real timer, not a zero one: Qt
// runs a zero-time call as a posted event, which would come before the screen's own paint request
// (and a zero-time call made by one runs in the same pass); a timer comes after it.
inline constexpr int kAfterFirstPaintMs = 1;

// Installs a replacement (tests); nullptr restores QTimer.
void set_delay_scheduler(std::unique_ptr<DelayScheduler> scheduler);
