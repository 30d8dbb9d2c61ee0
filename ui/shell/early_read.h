#pragma once

#include <functional>
#include <future>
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
