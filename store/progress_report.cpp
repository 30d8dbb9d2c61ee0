/*
 * Reports zero on construction when a callback is set, and takes a five-hundredth of the total, at
 * least 1, as step.
 */
#include "store/progress_report.h"

#include <algorithm>

namespace store {

ProgressReport::ProgressReport(const Progress& progress, std::int64_t total)
    : progress_(progress), total_(total), step_(std::max<std::int64_t>(1, total / 500)) {
  if (progress_) call(0);
}

void ProgressReport::call(std::int64_t done) noexcept {
  reported_ = done;
  progress_(done, total_);
}

}  // namespace store
