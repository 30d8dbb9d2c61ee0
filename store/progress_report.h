#pragma once
// Progress of a long backup operation, handed to the caller's callback. Internal to the store.

#include <cstdint>

#include "store/backup.h"

namespace store {

// Hands the work done to the caller's callback every `step` units at most, so that a long file costs
// a few hundred calls, not one per row or statement.
class ProgressReport {
 public:
  ProgressReport(const Progress& progress, std::int64_t total);
  void at(std::int64_t done) {
    if (progress_ && done - reported_ >= step_) call(done < total_ ? done : total_);
  }
  void finish() {
    if (progress_) call(total_);
  }

 private:
  // A throwing callback ends the program rather than leave a script half run and unreported.
  void call(std::int64_t done) noexcept;

  const Progress& progress_;
  std::int64_t total_;
  std::int64_t step_;
  std::int64_t reported_ = 0;
};

}  // namespace store
