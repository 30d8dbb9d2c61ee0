#include "store/lock_waits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace store {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kLongestWait{5000};
// Short retries: a long writer lets go of the lock for a few tens of milliseconds only.
constexpr std::chrono::milliseconds kLongestRetry{10};

// A short wait (a reader during another's commit) raises no flag.
constexpr std::chrono::milliseconds kRaiseAfter{20};

// When the wait of this thread's connection began, and whether it raised the flag; a thread waits on
// one connection at a time.
thread_local Clock::time_point t_wait_began;
thread_local bool t_raised = false;

std::atomic<std::int64_t> g_turns_given{0};

std::string flag_path(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  return std::string(file ? file : "") + "-wait";
}

// The wait is over: a flag this thread raised goes, unless someone else raises it again.
void take_down_own_flag(sqlite3* db) {
  if (!t_raised) return;
  t_raised = false;
  ::unlink(flag_path(db).c_str());
}

// After a wait the write ends in a commit or a rollback.
int after_commit(void* handle) {
  take_down_own_flag(static_cast<sqlite3*>(handle));
  return 0;
}
void after_rollback(void* handle) { take_down_own_flag(static_cast<sqlite3*>(handle)); }

int wait_a_little(void* handle, int retries) {
  const Clock::time_point now = Clock::now();
  if (retries == 0) t_wait_began = now;
  auto* db = static_cast<sqlite3*>(handle);
  const auto left = kLongestWait - (now - t_wait_began);
  if (left <= Clock::duration::zero()) {
    take_down_own_flag(db);
    return 0;
  }
  if (now - t_wait_began >= kRaiseAfter) {
    // Creating a file that exists already changes nothing; a flag that cannot be raised (a read-only
    // folder) only means the wait is not shortened.
    const int flag = ::open(flag_path(db).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (flag >= 0) ::close(flag);
    t_raised = true;
  }
  const std::chrono::milliseconds step = std::min(std::chrono::milliseconds(retries + 1), kLongestRetry);
  std::this_thread::sleep_for(std::min<Clock::duration>(step, left));
  return 1;
}

}  // namespace

void wait_for_locks(sqlite3* db) {
  sqlite3_busy_handler(db, &wait_a_little, db);
  sqlite3_commit_hook(db, &after_commit, db);
  sqlite3_rollback_hook(db, &after_rollback, db);
}

bool someone_waits(sqlite3* db) {
  struct stat info {};
  return ::stat(flag_path(db).c_str(), &info) == 0;
}

void clear_wait_flag(sqlite3* db) { ::unlink(flag_path(db).c_str()); }

std::int64_t turns_given() { return g_turns_given.load(); }
void count_turn_given() { ++g_turns_given; }

}  // namespace store
