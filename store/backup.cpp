#include "store/backup.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/dates.h"
#include "store/connection.h"
#include "store/engine/engine.h"
#include "store/progress_report.h"
#include "store/raw_statement.h"
#include "store/script_check.h"
#include "store/script_reader.h"
#include "store/script_runner.h"
#include "store/server_rows.h"
#include "store/sql_literals.h"
#include "store/tables.h"

namespace store {
namespace {

#ifdef _WIN32
constexpr char kLineBreak[] = "\r\n";
#else
constexpr char kLineBreak[] = "\n";
#endif

constexpr const char* kExportedTables[] = {"students",    "student_attendance", "fees",  "courses",
                                           "course_fees", "teachers",           "users", "receipts"};

// The backup is written to the file as it is rendered, through a buffer of this size.
constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;

void flush(std::string& text, common::AtomicFile& file) {
  file.write(text);
  text.clear();
}

// What is known of an exported table before its rows are read.
struct TableHead {
  const char* name;                   // as the backup names it
  std::optional<StoredTable> stored;  // nothing when the table is missing
  std::int64_t rows = 0;
};

// Only a missing table is skipped. Any other failure to read (a lock held past the wait, a damaged
// file) fails the export: a backup silently missing a table must not be reported as written. The
// counts are taken in the export's read transaction, so they are the numbers of rows then read.
std::vector<TableHead> read_heads(SQLite::Database& db) {
  std::vector<TableHead> heads;
  for (const char* table : kExportedTables) {
    TableHead head{table, find_table(db.getHandle(), table)};
    if (head.stored) {
      const StatementHandle count =
          prepare(db.getHandle(), std::string("SELECT COUNT(*) FROM \"") + table + "\"");
      if (sqlite3_step(count.get()) != SQLITE_ROW) throw Error(engine_message(db.getHandle()));
      head.rows = sqlite3_column_int64(count.get(), 0);
    }
    heads.push_back(head);
  }
  return heads;
}

void write_table(sqlite3* db, const TableHead& table, std::string& text, common::AtomicFile& file,
                 std::int64_t& rows_done, ProgressReport& progress) {
  if (!table.stored) {
    text += std::string(kLineBreak) + "-- Skipped table: " + table.name + " (not found)";
    return;
  }
  const StatementHandle rows =
      prepare(db, std::string("SELECT * FROM \"") + table.name + "\" " + storage_order(db, *table.stored));
  text += std::string(kLineBreak) + kLineBreak + "-- Table: " + table.name + kLineBreak +
          "-- Rows: " + std::to_string(table.rows);
  const int columns = sqlite3_column_count(rows.get());
  std::string prefix = std::string(kLineBreak) + "INSERT OR REPLACE INTO " + table.name + " (";
  for (int i = 0; i < columns; ++i) {
    if (i > 0) prefix += ", ";
    prefix += sqlite3_column_name(rows.get(), i);
  }
  prefix += ") VALUES (";

  std::int64_t count = 0;
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    text += prefix;
    for (int i = 0; i < columns; ++i) {
      if (i > 0) text += ", ";
      append_sql_literal(text, rows.get(), i);
    }
    text += ");";
    if (text.size() >= kWriteBuffer) flush(text, file);
    ++count;
    progress.at(++rows_done);
  }
  if (rc != SQLITE_DONE) throw Error(engine_message(db));
  // Cannot differ inside one read transaction; a count that did would make the backup lie.
  if (count != table.rows)
    throw Error(std::string("the rows of ") + table.name + " changed while they were read");
}

std::string header(const std::string& moment) {
  return std::string("-- Orvinta Database Export") + kLineBreak + "-- Exported on: " + moment + kLineBreak +
         "-- " + std::string(45, '=') + kLineBreak;
}

// An exported table as the server holds it.
struct ServerHead {
  const char* name;
  std::vector<ServerColumn> columns;  // empty when the table is missing
  std::int64_t rows = 0;
};

std::string quoted_name(const std::string& name) { return "\"" + name + "\""; }

// The same text as write_table gives for the same rows: the columns but the insertion order, rows in
// that order, every value in the file engine's literal of its kind.
void write_server_table(engine::Connection& db, const ServerHead& table, std::string& text,
                        common::AtomicFile& file, std::int64_t& rows_done, ProgressReport& progress) {
  if (table.columns.empty()) {
    text += std::string(kLineBreak) + "-- Skipped table: " + table.name + " (not found)";
    return;
  }
  text += std::string(kLineBreak) + kLineBreak + "-- Table: " + table.name + kLineBreak +
          "-- Rows: " + std::to_string(table.rows);
  std::string prefix = std::string(kLineBreak) + "INSERT OR REPLACE INTO " + table.name + " (";
  std::string select = "SELECT ";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    prefix += (i ? ", " : "") + table.columns[i].name;
    select += (i ? ", " : "") + quoted_name(table.columns[i].name);
  }
  prefix += ") VALUES (";
  engine::Statement rows(db, select + " FROM " + quoted_name(table.name) + " " + server_order(table.name),
                         engine::streamed);
  const int columns = static_cast<int>(table.columns.size());
  std::int64_t count = 0;
  while (rows.step()) {
    text += prefix;
    for (int i = 0; i < columns; ++i) {
      if (i > 0) text += ", ";
      append_sql_literal(text, rows.column(i));
    }
    text += ");";
    if (text.size() >= kWriteBuffer) flush(text, file);
    ++count;
    progress.at(++rows_done);
  }
  if (count != table.rows)
    throw Error(std::string("the rows of ") + table.name + " changed while they were read");
}

Outcome export_from_server(const std::string& filepath, const Progress& progress) {
  std::optional<ProgressReport> report;
  {
    const std::string moment = common::date_time_24h(common::now_local());
    engine::Lease db = engine::connect();
    // One snapshot, so that every table is read as of the same moment while other desks write.
    ServerSnapshot snapshot(*db);
    std::vector<ServerHead> heads;
    std::int64_t total = 1;  // putting the file in place
    for (const char* table : kExportedTables) {
      ServerHead head{table, server_columns(*db, table)};
      if (!head.columns.empty()) {
        engine::Statement count(*db, "SELECT COUNT(*) FROM " + quoted_name(table));
        count.step();
        head.rows = engine::Cells(count).whole();
      }
      total += head.rows;
      heads.push_back(std::move(head));
    }
    report.emplace(progress, total);

    common::AtomicFile file(filepath, common::AtomicFile::Links::follow);
    std::string text;
    text.reserve(kWriteBuffer + 4096);
    text += header(moment);
    std::int64_t rows_done = 0;
    for (const ServerHead& head : heads) write_server_table(*db, head, text, file, rows_done, *report);
    flush(text, file);
    file.commit();
  }
  report->finish();
  return {true, "Database exported to " + filepath};
}

}  // namespace

Outcome export_sql_file(const std::string& filepath, const Progress& progress) {
  try {
    if (engine::chosen_kind() == engine::Kind::server) return export_from_server(filepath, progress);
    std::optional<ProgressReport> report;
    {
      const std::string moment = common::date_time_24h(common::now_local());
      SQLite::Database db = get_connection();
      // One read transaction, so that every table is read as of the same moment while another copy
      // writes.
      SQLite::Transaction snapshot(db, SQLite::TransactionBehavior::DEFERRED);
      const std::vector<TableHead> heads = read_heads(db);
      std::int64_t total = 1;  // putting the file in place
      for (const TableHead& head : heads) total += head.rows;
      report.emplace(progress, total);

      // The user chose this path: a link there names the file they mean to replace.
      common::AtomicFile file(filepath, common::AtomicFile::Links::follow);
      std::string text;
      text.reserve(kWriteBuffer + 4096);
      text += header(moment);
      std::int64_t rows_done = 0;
      for (const TableHead& head : heads) write_table(db.getHandle(), head, text, file, rows_done, *report);
      flush(text, file);
      snapshot.commit();
      file.commit();
    }
    report->finish();
    return {true, "Database exported to " + filepath};
  } catch (const std::exception& failure) {
    return {false, std::string("Export failed: ") + failure.what()};
  }
}

namespace {

// A file holding a server's rows for one import: nobody else opens it, and it is thrown away after.
SQLite::Database scratch_connection(const std::string& path) {
  SQLite::Database db(path, SQLite::OPEN_READWRITE);
  db.exec("PRAGMA synchronous = OFF");
  return db;
}

// A connection for an import: a page cache of its own, so that the statements rarely wait on the
// file (nothing stored depends on it), and the engine set to refuse whatever an import may not do.
// A failure of the cache (a lock held past the wait) ends the import there.
SQLite::Database import_connection(const std::string& path = kDatabaseFile) {
  SQLite::Database db = path == kDatabaseFile ? get_connection() : scratch_connection(path);
  sqlite3* handle = db.getHandle();
  const std::string cache = "PRAGMA cache_size = -" + std::to_string(kImportCacheKiB);
  if (sqlite3_exec(handle, cache.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    throw Error(engine_message(handle));
  guard_import_connection(handle);
  return db;
}

ScriptCheck check_on(sqlite3* db, const std::string& filepath, const Progress& progress) {
  ScriptReader script(filepath);
  ProgressReport report(progress, script.size());
  ScriptCheck check = check_script(db, script, report);
  if (check.outcome.ok) report.finish();
  return check;
}

ScriptCheck failed_check(const std::exception& failure) {
  ScriptCheck check;
  check.outcome = {false, std::string("Import failed: ") + failure.what()};
  return check;
}

// Runs the checked script on `db`. `then`, when given, follows once the script has run (whether or
// not a statement of it failed); what it throws ends the import with nothing of it reported done.
Outcome run_checked(SQLite::Database& db, const std::string& filepath, const ScriptCheck& check,
                    ScriptRun run, const Progress& progress, const std::function<void()>& then = {}) {
  sqlite3* handle = db.getHandle();
  std::optional<std::string> failure;
  std::optional<ProgressReport> report;
  bool ran = false;
  try {
    ScriptReader script(filepath);
    if (script.digest() != check.digest) throw Error("the file changed after it was checked");
    report.emplace(progress, script.size());
    ran = true;
    failure = run_script(handle, script, run == ScriptRun::batched, *report);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // A transaction the script began and left open is committed on success and rolled back on failure.
  if (!failure && !sqlite3_get_autocommit(handle) &&
      sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    failure = engine_message(handle);
  if (failure && !sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  if (ran && then) then();
  if (failure) return {false, "Import failed: " + *failure};
  report->finish();
  return {true, "SQL file imported successfully."};
}

// The backup tables that a checked script writes, the only ones it can change.
std::vector<std::string> written_tables(const ScriptCheck& check) {
  std::vector<std::string> tables;
  for (const TableChanges& table : check.tables) tables.push_back(table.table);
  return tables;
}

// The server's rows in a scratch file, checked as the file engine checks them.
ScriptCheck check_on_server(const std::string& filepath, const Progress& progress) {
  ScratchFile scratch;
  {
    engine::Lease db = engine::connect();
    ServerSnapshot snapshot(*db);
    copy_server_into_file(*db, scratch.path());
  }
  SQLite::Database db = import_connection(scratch.path());
  return check_on(db.getHandle(), filepath, progress);
}

// On the server, under the writer's lock from first to last: its rows into a scratch file, the script
// checked (unless `given`) and run there by the file engine's rules, then the tables the script writes
// put back in the same transaction. A statement of the script that fails keeps what came before it, as
// on the file; a failure of anything else leaves the server as it was.
Outcome import_on_server(const std::string& filepath, const ScriptCheck* given, ScriptRun run,
                         const Progress& progress) {
  ScratchFile scratch;
  return engine::write_transaction([&](engine::Connection& server) -> Outcome {
    copy_server_into_file(server, scratch.path());
    SQLite::Database db = import_connection(scratch.path());
    ScriptCheck fresh;
    if (!given) {
      fresh = check_on(db.getHandle(), filepath, {});
      if (!fresh.outcome.ok) return fresh.outcome;
    }
    const ScriptCheck& check = given ? *given : fresh;
    return run_checked(db, filepath, check, run, progress, [&] {
      // What the script committed, read on a connection of its own (the import's refuses such reads).
      SQLite::Database rows(scratch.path(), SQLite::OPEN_READONLY);
      replace_server_rows(server, rows.getHandle(), written_tables(check));
    });
  });
}

bool on_server() { return engine::chosen_kind() == engine::Kind::server; }

}  // namespace

ScriptCheck check_sql_file(const std::string& filepath, const Progress& progress) {
  try {
    if (on_server()) return check_on_server(filepath, progress);
    SQLite::Database db = import_connection();
    return check_on(db.getHandle(), filepath, progress);
  } catch (const std::exception& failure) {
    return failed_check(failure);
  }
}

Outcome import_sql_file(const std::string& filepath, ScriptRun run, const Progress& progress) {
  try {
    if (on_server()) return import_on_server(filepath, nullptr, run, progress);
    SQLite::Database db = import_connection();
    const ScriptCheck check = check_on(db.getHandle(), filepath, {});
    if (!check.outcome.ok) return check.outcome;
    return run_checked(db, filepath, check, run, progress);
  } catch (const std::exception& failure) {
    return {false, std::string("Import failed: ") + failure.what()};
  }
}

Outcome import_checked_sql_file(const std::string& filepath, const ScriptCheck& check, ScriptRun run,
                                const Progress& progress) {
  if (!check.outcome.ok) return check.outcome;
  try {
    if (on_server()) return import_on_server(filepath, &check, run, progress);
    SQLite::Database db = import_connection();
    return run_checked(db, filepath, check, run, progress);
  } catch (const std::exception& failure) {
    return {false, std::string("Import failed: ") + failure.what()};
  }
}

}  // namespace store
