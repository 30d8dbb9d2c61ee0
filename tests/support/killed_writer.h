#pragma once
// A writer of the test's database killed halfway through a transaction, as by a power cut or kill -9.

#include <SQLiteCpp/Database.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "store/connection.h"
#include "tests/support/sql_helpers.h"

namespace testsupport {

// `count` marks spread over 2,000 students and a month, enough pages to outgrow a small cache.
inline void add_marks(int count) {
  run_sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
          std::to_string(count) +
          ") INSERT INTO student_attendance (reg_no, date, status) "
          "SELECT 'S' || (i % 2000), '2026-01-' || (i % 28 + 1), 'P' FROM n");
}

// The journal begins with its magic number once the engine has synced it: from then on it is "hot",
// and every later open must roll it back before reading.
inline bool hot_journal() {
  std::ifstream in(std::string(store::kDatabaseFile) + "-journal", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  return bytes.substr(0, 8) == std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

// A child process changes every mark in one transaction, with a cache so small that changed pages
// reach the file long before the commit, and is killed there. True when it left a hot journal.
inline bool kill_writer_midway() {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t writer = ::fork();
  if (writer < 0) return false;
  if (writer == 0) {
    ::close(ready[0]);
    try {
      SQLite::Database db = store::get_connection();
      db.exec("PRAGMA cache_size = 10");
      db.exec("BEGIN IMMEDIATE");
      db.exec("UPDATE student_attendance SET status = 'A'");
      if (::write(ready[1], "x", 1) == 1) ::pause();
    } catch (...) {
    }
    ::_exit(1);
  }
  ::close(ready[1]);
  char mid_write = 0;
  const bool reached = ::read(ready[0], &mid_write, 1) == 1;
  ::close(ready[0]);
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  return reached && WIFSIGNALED(status) && hot_journal();
}

}  // namespace testsupport
