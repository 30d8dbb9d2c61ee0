// Backups while other processes hold or wait for the database, and when the exporting process dies.

#include <SQLiteCpp/Database.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/institute.h"
#include "store/attendance.h"
#include "store/backup.h"
#include "store/connection.h"
#include "store/lock_waits.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/records.h"
#include "tests/support/sql_helpers.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> folder_entries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The monotonic clock, which every process reads alike.
std::int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// What a write of the other copy gave.
struct Write {
  bool ok = false;
  std::int64_t ended_ns = 0;
  double waited_s = 0;
};

// Writes "long.sql": statements that each take a while and add three marks of the student "L", as
// many as run for about `seconds`, so that the import holds the lock in many batches. Gives their
// number.
int write_long_script(int seconds) {
  const std::string slow =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000) "
      "INSERT INTO student_attendance (reg_no, date, status) SELECT 'L', '2026-01-01', 'P' FROM c "
      "WHERE x % 100000 = 7;\n";
  const auto one_began = steady_clock::now();
  testsupport::run_sql(slow);
  const auto one = steady_clock::now() - one_began;
  testsupport::run_sql("DELETE FROM student_attendance");
  const int statements = static_cast<int>(std::chrono::seconds(seconds) / one) + 1;
  std::string script;
  for (int i = 0; i < statements; ++i) script += slow;
  write_file("long.sql", script);
  return statements;
}

// With nobody waiting for the lock, a long import never lets go of it (each pause would cost it time).
TEST(ImportSqlFile, ALongImportPausesOnlyForAWaitingWriter) {
  testsupport::init_test_db();
  const int statements = write_long_script(3);
  const std::int64_t turns = store::turns_given();
  EXPECT_TRUE(store::import_sql_file("long.sql", store::ScriptRun::batched).ok);
  EXPECT_EQ(store::turns_given(), turns);
  EXPECT_EQ(testsupport::count_rows("student_attendance", "L"), 3 * statements);
  EXPECT_EQ(folder_entries(), (std::vector<std::string>{"brellin.db", "long.sql"}));
}

// While a long import runs, another copy of the program gets its writes in (a registration, a mark)
// within its 5 s wait for the lock, and the import ends with the rows it would have had alone.
TEST(ImportSqlFile, AnotherCopyCanWriteDuringALongImport) {
  testsupport::init_test_db();
  // Long past the 5 s that a writer waits, and long enough that a loaded machine still finishes the
  // three writes well before the import ends.
  const int statements = write_long_script(15);
  const std::int64_t turns = store::turns_given();

  int started[2], results[2];
  ASSERT_EQ(::pipe(started), 0);
  ASSERT_EQ(::pipe(results), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // The other copy: three writes, spread over the import's first seconds.
    ::close(started[1]);
    ::close(results[0]);
    char go = 0;
    Write done[3];
    if (::read(started[0], &go, 1) == 1) {
      for (int k = 0; k < 3; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(k == 0 ? 300 : 500));
        const auto began = steady_clock::now();
        try {
          done[k].ok =
              k == 1 ? store::register_student(testsupport::sample_student("W1", "Writer")).ok
                     : store::mark_student_attendance("W1", "2026-01-0" + std::to_string(k + 1), "P").ok;
        } catch (const std::exception&) {
          done[k].ok = false;
        }
        done[k].ended_ns = monotonic_ns();
        done[k].waited_s = std::chrono::duration<double>(steady_clock::now() - began).count();
      }
    }
    (void)!::write(results[1], done, sizeof done);
    ::_exit(0);
  }
  ::close(started[0]);
  ::close(results[1]);

  bool signalled = false;
  const store::Outcome outcome =
      store::import_sql_file("long.sql", store::ScriptRun::batched, [&](std::int64_t done, std::int64_t) {
        if (done > 0 && !signalled) signalled = ::write(started[1], "x", 1) == 1;
      });
  const std::int64_t import_ended_ns = monotonic_ns();
  ::close(started[1]);
  Write done[3];
  const bool reported = ::read(results[0], done, sizeof done) == static_cast<ssize_t>(sizeof done);
  ::close(results[0]);
  ::waitpid(writer, nullptr, 0);

  EXPECT_EQ(outcome, (store::Outcome{true, "SQL file imported successfully."}));
  // The writes got in through the turns the import gave them, not by chance between two batches.
  EXPECT_GE(store::turns_given() - turns, 1);
  ASSERT_TRUE(reported);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(done[k].ok) << "write " << k << " after " << done[k].waited_s << " s";
    EXPECT_LT(done[k].ended_ns, import_ended_ns) << "write " << k << " did not happen during the import";
  }
  EXPECT_EQ(testsupport::count_rows("student_attendance", "L"), 3 * statements);
  EXPECT_TRUE(store::get_student("W1"));
  EXPECT_EQ(testsupport::count_rows("student_attendance", "W1"), 2);
}

// Under another process's exclusive lock the import fails after the one 5 s wait of its connection,
// with nothing run.
TEST(ImportSqlFile, UnderAnExclusiveLockFailsAfterOneWait) {
  testsupport::init_test_db();
  write_file("script.sql", "INSERT INTO courses VALUES ('C1');");
  SQLite::Database other(store::kDatabaseFile, SQLite::OPEN_READWRITE);
  other.exec("BEGIN EXCLUSIVE");
  const auto began = steady_clock::now();
  EXPECT_EQ(store::import_sql_file("script.sql"),
            (store::Outcome{false, "Import failed: database is locked"}));
  const std::chrono::duration<double> waited = steady_clock::now() - began;
  other.exec("ROLLBACK");
  EXPECT_LT(waited.count(), 8.0) << "two waits of 5 s take 10 s";
  EXPECT_EQ(testsupport::count_rows("courses"), 4);
}

// An export killed halfway leaves the previous backup as it was and nothing beside it.
TEST(ExportSqlFile, AKilledExportLeavesNothingBehind) {
  testsupport::init_test_db();
  bench::generate_institute(store::kDatabaseFile,
                            {.students = 200, .courses = 6, .years_of_marks = 1, .fee_entries = 2000});
  write_file("backup.sql", "-- the previous backup");
  const pid_t exporter = ::fork();
  ASSERT_GE(exporter, 0);
  if (exporter == 0) {
    store::export_sql_file("backup.sql", [](std::int64_t done, std::int64_t total) {
      if (done >= total / 2) ::kill(::getpid(), SIGKILL);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(exporter, &status, 0), exporter);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the export was not killed halfway";
  EXPECT_EQ(read_file("backup.sql"), "-- the previous backup");
  EXPECT_EQ(folder_entries(), (std::vector<std::string>{"backup.sql", "brellin.db"}));
}

// Temporaries that killed exports left (where the system cannot write unnamed files, or from older
// versions) go at the next export into the same folder; those of a running writer stay.
TEST(ExportSqlFile, RemovesWhatKilledExportsLeft) {
  testsupport::init_test_db();
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
  const std::string left = "old.sql.part-" + dead + "-0";         // a killed writer's, long unchanged
  const std::string writing = "new.sql.part-" + dead + "-1";      // changed just now
  const std::string running = "old.sql.part-" + alive + "-0";     // a running writer's
  const std::string foreign = "notes.part-" + dead + "-0-final";  // not a temporary's name
  for (const std::string& name : {left, writing, running, foreign}) write_file(name, "half a backup");
  const timespec an_hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const std::string& name : {left, running, foreign})
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), an_hour_ago, 0), 0);

  ASSERT_TRUE(store::export_sql_file("backup.sql").ok);
  std::vector<std::string> expected = {"backup.sql", "brellin.db", writing, running, foreign};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_entries(), expected);
}

// The server's transaction dies with the process that holds it.
class ServerImport : public testsupport::EngineTest {};
INSTANTIATE_TEST_SUITE_P(Engines, ServerImport, testing::Values(store::engine::Kind::server),
                         testsupport::engine_name);

std::vector<std::string> scratch_files() {
  std::vector<std::string> names;
  if (!fs::exists("backups")) return names;
  for (const auto& entry : fs::directory_iterator("backups"))
    if (entry.path().filename().string().rfind("brellin-scratch-", 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

// An import killed halfway through its script leaves the server as it was; the scratch file it left
// goes with the next import, which leaves none.
TEST_P(ServerImport, AKilledImportLeavesTheServerAsItWas) {
  make_schema();
  std::string script;
  for (int i = 0; i < 20000; ++i) script += "INSERT INTO courses VALUES ('C" + std::to_string(i) + "');\n";
  write_file("many.sql", script);
  const auto before = testsupport::snapshot();
  const pid_t importer = ::fork();
  ASSERT_GE(importer, 0);
  if (importer == 0) {
    store::import_sql_file("many.sql", store::ScriptRun::batched, [](std::int64_t done, std::int64_t total) {
      if (done >= total / 2) ::kill(::getpid(), SIGKILL);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(importer, &status, 0), importer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the import was not killed halfway";
  EXPECT_EQ(testsupport::snapshot(), before);
  EXPECT_FALSE(scratch_files().empty());  // the file and its journal

  write_file("one.sql", "INSERT INTO courses VALUES ('Pottery');");
  EXPECT_EQ(store::import_sql_file("one.sql"), (store::Outcome{true, "SQL file imported successfully."}));
  EXPECT_EQ(testsupport::count_rows("courses"), 5);
  EXPECT_TRUE(scratch_files().empty());
}

}  // namespace
