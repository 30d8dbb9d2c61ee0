#include "store/script_runner.h"

#include <strings.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "store/lock_waits.h"
#include "store/raw_statement.h"
#include "store/script_reader.h"

namespace store {
namespace {

// A batch of a batched import ends after this many statements, this much text or this long,
// whichever comes first. Every commit writes again, and journals first, each index page that its
// batch changed, so fewer, larger batches cost much less: on the backup of 20,000 students, batches
// of 24 MiB instead of one second nearly halved the import. Nobody waits meanwhile:
// a waiting connection ends the batch (below). The duration only bounds a batch on a slow machine.
constexpr int kBatchStatements = 500000;
constexpr std::chrono::milliseconds kBatchDuration{15000};
// Another copy of the program waiting for the lock raises a flag beside the database, which the
// import looks for this often (a stat), ends its batch and lets go of the lock for kTurnPause: the
// waiting side retries every 10 ms at most, so it finds the lock free. Nobody waiting, nobody pauses.
constexpr std::chrono::milliseconds kWaitCheck{20};
constexpr std::chrono::milliseconds kTurnPause{40};
// A batch's text stays in memory until it is committed, in case it must be run again: this bounds it
// (with the import's 32 MiB page cache, within 64 MiB in all).
constexpr std::int64_t kBatchBytes = std::int64_t{24} << 20;

// How a statement of the script may share a transaction of ours with its neighbours.
enum class Joins {
  never,         // transaction control, PRAGMA, VACUUM, ATTACH, DDL, ...: runs on its own
  open_batch,    // a read: joins a batch already open, but never takes the write lock by itself
  starts_batch,  // a change of rows: joins a batch or begins one
};

// The first keyword of the statement, after blanks and comments.
std::string_view first_keyword(const char* pos, const char* end) {
  while (pos < end) {
    if (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\f' || *pos == '\r') {
      ++pos;
    } else if (end - pos >= 2 && pos[0] == '-' && pos[1] == '-') {
      while (pos < end && *pos != '\n') ++pos;
    } else if (end - pos >= 2 && pos[0] == '/' && pos[1] == '*') {
      const std::size_t close = std::string_view(pos + 2, static_cast<std::size_t>(end - pos - 2)).find("*/");
      pos = close == std::string_view::npos ? end : pos + 2 + close + 2;
    } else {
      break;
    }
  }
  const char* word = pos;
  while (pos < end && (std::isalpha(static_cast<unsigned char>(*pos)) != 0)) ++pos;
  // A keyword is followed by neither a letter nor a digit nor an identifier character.
  if (pos < end) {
    const auto after = static_cast<unsigned char>(*pos);
    if (std::isalnum(after) || after == '_' || after == '$' || after >= 0x80) return {};
  }
  return {word, static_cast<std::size_t>(pos - word)};
}

Joins joins_of(sqlite3_stmt* statement, const char* pos, const char* end) {
  const std::string_view word = first_keyword(pos, end);
  const auto is = [&](const char* keyword) {
    return word.size() == std::strlen(keyword) && ::strncasecmp(word.data(), keyword, word.size()) == 0;
  };
  if (is("INSERT") || is("REPLACE") || is("UPDATE") || is("DELETE")) return Joins::starts_batch;
  if (is("SELECT") || is("VALUES") || is("WITH"))
    return sqlite3_stmt_readonly(statement) ? Joins::open_batch : Joins::starts_batch;
  return Joins::never;
}

// Runs the statements of [begin, end) in order and stops at the first that fails; gives its text.
// `begin` and `end` are statement boundaries.
//
// Batched, runs of statements that change rows (INSERT, REPLACE, UPDATE, DELETE, and reads among
// them) that the script itself has not put inside a transaction are grouped into transactions of our
// own. This is equivalent to committing after every statement:
// - a failing statement leaves the batch open and does to it what it does alone (its changes undone,
//   or kept up to the failing row under OR FAIL), so committing the batch keeps exactly what
//   one-by-one commits would have kept;
// - a failure that takes the whole batch with it (a ROLLBACK conflict clause, a trigger's
//   RAISE(ROLLBACK), a full disk) is noticed because no transaction is open any more; the batch's
//   earlier statements, which all succeeded on the same rows, are then run again the same way (a
//   failure among them shortens the range, so this ends);
// - a deferred foreign key that a statement leaves unresolved would fail that statement's own
//   commit; it is noticed right after the statement, which is then undone the same way, with the
//   earlier statements of the batch run again;
// - every other statement (BEGIN, COMMIT, END, SAVEPOINT, RELEASE, ROLLBACK, VACUUM, ATTACH, DETACH,
//   PRAGMA, DDL) runs after the batch has been committed, outside any transaction of ours, and
//   statements inside the script's own transaction are not batched;
// - a batch of ours begins only with a statement that takes the write lock anyway.
// Only a commit of ours that fails (storage trouble) differs: the batch is lost instead of part of it,
// and the import reports the failure either way.
std::optional<std::string> run_range(sqlite3* db, ScriptReader& script, std::int64_t begin, std::int64_t end,
                                     bool batched, ProgressReport* progress) {
  std::optional<std::int64_t> batch_start;  // the first statement of the open batch, if one is open
  int batch_size = 0;
  std::chrono::steady_clock::time_point batch_began;
  auto last_check = std::chrono::steady_clock::now();  // when the import last looked for a waiting writer
  bool waiting = false;  // a writer waits: the open batch ends and the lock is let go of
  const auto commit_batch = [&]() -> std::optional<std::string> {
    if (!batch_start) return std::nullopt;
    batch_start.reset();
    batch_size = 0;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return engine_message(db);
    return std::nullopt;
  };
  // Undoes what is left of the open batch and runs its statements again, up to `stop`. Their text is
  // still in memory: nothing of an open batch is forgotten.
  const auto redo_batch = [&](std::int64_t stop) -> std::optional<std::string> {
    const std::int64_t replay = *batch_start;
    batch_start.reset();
    batch_size = 0;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return run_range(db, script, replay, stop, true, nullptr);
  };

  for (std::int64_t pos = begin; pos < end;) {
    // A run again of a batch (without progress) must not let go of the text it runs.
    if (progress) {
      script.forget_before(batch_start.value_or(pos));
      progress->at(pos);
    }
    const std::int64_t stop = script.statement_end(pos);
    const char* text = script.terminated(pos, stop);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The statement's text ends in a NUL: a length would make the engine copy it first.
    if (sqlite3_prepare_v2(db, text, -1, &raw, &tail) != SQLITE_OK) {
      const std::string failure = engine_message(db);
      if (auto failed = commit_batch()) return failed;
      return failure;
    }
    StatementHandle statement(raw, &sqlite3_finalize);
    const std::int64_t next = pos + (tail - text);
    if (!statement) {  // only blanks and comments were left
      pos = next;
      continue;
    }

    const Joins joins = batched ? joins_of(raw, text, tail) : Joins::never;
    const auto now = std::chrono::steady_clock::now();
    if (batched && now - last_check >= kWaitCheck) {
      last_check = now;
      waiting = waiting || someone_waits(db);
    }
    if (joins == Joins::never || batch_size == kBatchStatements || waiting ||
        (batch_start && (pos - *batch_start >= kBatchBytes || now - batch_began >= kBatchDuration))) {
      if (auto failed = commit_batch()) return failed;
    }
    // Nothing of ours or of the script holds the lock here.
    if (waiting && !batch_start && sqlite3_get_autocommit(db)) {
      clear_wait_flag(db);
      std::this_thread::sleep_for(kTurnPause);
      count_turn_given();
      waiting = false;
    }
    if (joins == Joins::starts_batch && !batch_start && sqlite3_get_autocommit(db)) {
      if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return engine_message(db);
      // Our own wait for the writer that had its turn raised the flag too; a writer still waiting
      // raises it again within its next retry.
      clear_wait_flag(db);
      batch_start = pos;
      batch_began = std::chrono::steady_clock::now();
    }

    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(raw);  // returned rows are discarded
    if (rc != SQLITE_DONE) {
      const std::string failure = engine_message(db);
      statement.reset();
      if (batch_start && sqlite3_get_autocommit(db)) {
        if (auto failed = redo_batch(pos)) return failed;
      } else if (auto failed = commit_batch()) {
        return failed;
      }
      return failure;
    }
    if (batch_start) {
      int unresolved = 0, highest = 0;
      sqlite3_db_status(db, SQLITE_DBSTATUS_DEFERRED_FKS, &unresolved, &highest, 0);
      if (unresolved > 0) {
        statement.reset();
        if (auto failed = redo_batch(pos)) return failed;
        return "FOREIGN KEY constraint failed";
      }
      ++batch_size;
    }
    pos = next;
  }
  return commit_batch();
}

}  // namespace

std::optional<std::string> run_script(sqlite3* db, ScriptReader& script, bool batched,
                                      ProgressReport& progress) {
  return run_range(db, script, 0, script.size(), batched, &progress);
}

}  // namespace store
