#pragma once

#include <exception>
#include <functional>
#include <future>
#include <thread>
#include <utility>

// A store read run on a worker thread while the screen builds its widgets, taken once they are
// built: the first paint waits for the slower of the two instead of both one after the other. The
// read has a connection of its own; its failure is thrown again by take().
template <class T>
class EarlyRead {
 public:
  explicit EarlyRead(std::function<T()> read) : result_(std::async(std::launch::async, std::move(read))) {}
  EarlyRead(const EarlyRead&) = delete;
  EarlyRead& operator=(const EarlyRead&) = delete;
  // Waits for the read when it has not been taken (a failure before then is not lost: the
  // worker's end is awaited, and its result dropped).
  ~EarlyRead() {
    if (result_.valid()) result_.wait();
  }

  T take() { return result_.get(); }

 private:
  std::future<T> result_;
};

// Two store reads run one after the other on one worker while the screen is built: `first`, which
// the first paint shows, and `later`, which the turn after the paint shows. The later read overlaps
// the building and the paint instead of holding the window after it, and no more than one worker
// competes with the window's thread for the processor. When `first` fails, `later` is not run and
// fails the same way. Each result may be asked for any number of times; a failure is thrown again
// each time. Destroying the pair waits for the worker.
template <class First, class Later>
class EarlyReads {
 public:
  EarlyReads(std::function<First()> first, std::function<Later()> later) {
    std::promise<First> first_promise;
    std::promise<Later> later_promise;
    first_ = first_promise.get_future().share();
    later_ = later_promise.get_future().share();
    worker_ = std::thread([first = std::move(first), later = std::move(later),
                           first_promise = std::move(first_promise),
                           later_promise = std::move(later_promise)]() mutable {
      try {
        first_promise.set_value(first());
      } catch (...) {
        first_promise.set_exception(std::current_exception());
        later_promise.set_exception(std::current_exception());
        return;
      }
      try {
        later_promise.set_value(later());
      } catch (...) {
        later_promise.set_exception(std::current_exception());
      }
    });
  }
  EarlyReads(const EarlyReads&) = delete;
  EarlyReads& operator=(const EarlyReads&) = delete;
  ~EarlyReads() { worker_.join(); }

  // Wait for their read if it is still running.
  const First& first() const { return first_.get(); }
  const Later& later() const { return later_.get(); }

 private:
  std::shared_future<First> first_;
  std::shared_future<Later> later_;
  std::thread worker_;
};
