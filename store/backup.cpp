#include "store/backup.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/dates.h"
#include "store/connection.h"
#include "store/progress_report.h"
#include "store/raw_statement.h"
#include "store/script_reader.h"
#include "store/script_runner.h"
#include "store/sql_literals.h"

namespace store {
namespace {

#ifdef _WIN32
constexpr char kLineBreak[] = "\r\n";
#else
constexpr char kLineBreak[] = "\n";
#endif

constexpr const char* kExportedTables[] = {"students",    "student_attendance", "fees", "courses",
                                           "course_fees", "teachers",           "users"};

// The backup as consecutive pieces of text, written one after another: the inserts of a table are
// rendered before its row count is known, and need not be copied behind it.
using BackupText = std::vector<std::string>;

// The row counts that progress is measured against; nothing for a table that could not be counted,
// whose rows then do not move the progress on. Counting never fails the export.
std::vector<std::optional<std::int64_t>> count_rows(sqlite3* db) {
  std::vector<std::optional<std::int64_t>> counts;
  for (const char* table : kExportedTables) {
    sqlite3_stmt* raw = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM \"") + table + "\"";
    std::optional<std::int64_t> count;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) == SQLITE_OK && raw) {
      StatementHandle statement(raw, &sqlite3_finalize);
      if (sqlite3_step(raw) == SQLITE_ROW) count = sqlite3_column_int64(raw, 0);
    }
    counts.push_back(count);
  }
  return counts;
}

void add_table(SQLite::Database& db, const char* table, bool counted, BackupText& backup,
               std::int64_t& rows_done, ProgressReport& progress) {
  // Only a missing table is skipped. Any other failure to read (a lock held past the wait, a damaged
  // file) fails the export: a backup silently missing a table must not be reported as written.
  if (!db.tableExists(table)) {
    backup.push_back(std::string(kLineBreak) + "-- Skipped table: " + table + " (not found)");
    return;
  }
  sqlite3* handle = db.getHandle();
  const StatementHandle rows = prepare(handle, std::string("SELECT * FROM \"") + table + "\" ORDER BY rowid");
  const int columns = sqlite3_column_count(rows.get());
  std::string prefix = std::string(kLineBreak) + "INSERT OR REPLACE INTO " + table + " (";
  for (int i = 0; i < columns; ++i) {
    if (i > 0) prefix += ", ";
    prefix += sqlite3_column_name(rows.get(), i);
  }
  prefix += ") VALUES (";

  const std::size_t head = backup.size();
  backup.emplace_back();
  std::string& inserts = backup.emplace_back();
  std::int64_t count = 0;
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    inserts += prefix;
    for (int i = 0; i < columns; ++i) {
      if (i > 0) inserts += ", ";
      append_sql_literal(inserts, rows.get(), i);
    }
    inserts += ");";
    ++count;
    if (counted) progress.at(++rows_done);
  }
  if (rc != SQLITE_DONE) throw Error(engine_message(handle));
  backup[head] = std::string(kLineBreak) + kLineBreak + "-- Table: " + table + kLineBreak +
                 "-- Rows: " + std::to_string(count);
}

BackupText build_backup(SQLite::Database& db, const Progress& callback,
                        std::optional<ProgressReport>& progress) {
  BackupText backup;
  backup.push_back(std::string("-- Orvinta Database Export") + kLineBreak +
                   "-- Exported on: " + common::date_time_24h(common::now_local()) + kLineBreak + "-- " +
                   std::string(45, '=') + kLineBreak);
  // One read transaction, so that every table is read as of the same moment while another copy writes.
  SQLite::Transaction snapshot(db, SQLite::TransactionBehavior::DEFERRED);
  std::vector<std::optional<std::int64_t>> counts(std::size(kExportedTables));
  if (callback) counts = count_rows(db.getHandle());
  std::int64_t total = 1;  // putting the file in place
  for (const auto& count : counts) total += count.value_or(0);
  progress.emplace(callback, total);
  std::int64_t rows_done = 0;
  for (std::size_t i = 0; i < std::size(kExportedTables); ++i)
    add_table(db, kExportedTables[i], counts[i].has_value(), backup, rows_done, *progress);
  snapshot.commit();
  return backup;
}

}  // namespace

Outcome export_sql_file(const std::string& filepath, const Progress& progress) {
  try {
    std::optional<ProgressReport> report;
    BackupText backup;
    {
      SQLite::Database db = get_connection();
      backup = build_backup(db, progress, report);
    }
    common::AtomicFile file(filepath);
    for (const std::string& piece : backup) file.write(piece);
    file.commit();
    report->finish();
    return {true, "Database exported to " + filepath};
  } catch (const std::exception& failure) {
    return {false, std::string("Export failed: ") + failure.what()};
  }
}

Outcome import_sql_file(const std::string& filepath, ScriptRun run, const Progress& progress) {
  try {
    SQLite::Database db = get_connection();
    sqlite3* handle = db.getHandle();
    // A page cache of this connection only, large enough for the indexes of a big backup: the
    // statements then rarely wait on the file. Nothing stored depends on it.
    sqlite3_exec(handle, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    std::optional<std::string> failure;
    std::optional<ProgressReport> report;
    try {
      const std::string script = read_script(filepath);
      report.emplace(progress, static_cast<std::int64_t>(script.size()));
      failure = run_script(handle, script.data(), script.data() + script.size(), run == ScriptRun::batched,
                           &*report);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    // A transaction the script began and left open is committed on success and rolled back on failure.
    if (!failure && !sqlite3_get_autocommit(handle) &&
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      failure = engine_message(handle);
    if (failure) {
      if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
      return {false, "Import failed: " + *failure};
    }
    report->finish();
    return {true, "SQL file imported successfully."};
  } catch (const std::exception& failure) {
    return {false, std::string("Import failed: ") + failure.what()};
  }
}

}  // namespace store
