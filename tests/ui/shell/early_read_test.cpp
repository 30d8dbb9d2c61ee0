/*
 * Checks a pair of reads in which the later one runs only after the first has succeeded. The
 * lambdas record when and whether they ran, so the tests see the real order of work and not just
 * the results. They also show that a result or failure can be asked for repeatedly, and that
 * destroying the pair waits for work still running.
 */
#include "ui/shell/early_read.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Only std::exception types are caught, so anything else escapes and fails the test. The fallback
// text makes a missing throw show up as a plain mismatch.
std::string failure_of(const std::function<void()>& ask) {
  try {
    ask();
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(EarlyReads, TheLaterReadFollowsTheFirstAndEachResultCanBeAskedForAgain) {
  std::atomic<int> order{0};
  int first_at = -1;
  int later_at = -1;
  EarlyReads<int, std::string> reads(
      [&] {
        first_at = order++;
        return 7;
      },
      [&] {
        later_at = order++;
        return std::string("later");
      });
  // Asking for the later result first shows that the order does not depend on the asking. Running
  // the first read again would also move first_at from 0 to 2 or more.
  EXPECT_EQ(reads.later(), "later");
  EXPECT_EQ(reads.first(), 7);
  EXPECT_EQ(reads.first(), 7);
  EXPECT_EQ(reads.later(), "later");
  EXPECT_EQ(first_at, 0);
  EXPECT_EQ(later_at, 1);
}

TEST(EarlyReads, AFailedFirstReadFailsBothWithoutRunningTheLaterOne) {
  bool later_ran = false;
  EarlyReads<int, int> reads([]() -> int { throw std::runtime_error("no such table: fees"); },
                             [&] {
                               later_ran = true;
                               return 1;
                             });
  // The second round shows that a failure is kept and thrown again, not handed over once.
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_EQ(failure_of([&] { reads.first(); }), "no such table: fees");
    EXPECT_EQ(failure_of([&] { reads.later(); }), "no such table: fees");
  }
  EXPECT_FALSE(later_ran);
}

TEST(EarlyReads, AFailedLaterReadLeavesTheFirstResult) {
  EarlyReads<int, int> reads([] { return 3; }, []() -> int { throw std::runtime_error("disk I/O error"); });
  EXPECT_EQ(reads.first(), 3);
  EXPECT_EQ(failure_of([&] { reads.later(); }), "disk I/O error");
  EXPECT_EQ(failure_of([&] { reads.later(); }), "disk I/O error");
}

TEST(EarlyReads, DestroyingThePairUntakenWaitsForItsWorker) {
  std::atomic<bool> finished{false};
  {
    EarlyReads<int, int> reads([] { return 1; },
                               [&] {
                                 // The pause keeps the later read running when the scope ends, so
                                 // a destructor that did not wait would leave finished false.
                                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                 finished = true;
                                 return 2;
                               });
  }
  EXPECT_TRUE(finished);
}

}  // namespace
