#pragma once
// The SQL backup: a script of INSERT OR REPLACE statements, one per row, that merges back into a database.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/types.h"

namespace store {

// How import runs a script. Both leave the same rows behind and report the same outcome; `one_by_one`
// commits after every statement, as the engine does on its own, and exists to compare against.
enum class ScriptRun { batched, one_by_one };

// Work done out of the whole work, for a progress bar on long files. Called on the caller's thread,
// first with done == 0, then with `done` growing and never above `total`; the last call of an
// operation that succeeds has done == total. Reporting never changes what the operation does. The
// callback must not throw: the operation cannot be left halfway.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// Writes the backup of every exported table to `filepath`, replacing the file only once the whole
// backup has been written next to it. (true, "Database exported to {filepath}") or
// (false, "Export failed: {description}"). Progress counts the rows written, plus one for putting
// the file in place.
Outcome export_sql_file(const std::string& filepath, const Progress& progress = {});

// The page cache that an import gives its own connection, in KiB: large enough for the indexes of a
// big backup to stay mostly in memory, small enough to keep the import well within 64 MiB.
inline constexpr int kImportCacheKiB = 32768;

// The tables an import may change, in the order of the export; `receipts` only where it exists.
inline constexpr const char* kBackupTables[] = {"students",    "student_attendance", "fees",  "courses",
                                                "course_fees", "teachers",           "users", "receipts"};

// What one table gets from a script, as far as it can be told without running it.
struct TableChanges {
  std::string table;
  std::int64_t rows = 0;              // rows of inserts of plain values, new or replacing
  std::int64_t replaced = 0;          // of those, rows whose key the database holds now
  std::int64_t other_statements = 0;  // updates, deletes and inserts from a query
  friend bool operator==(const TableChanges&, const TableChanges&) = default;
};

// The checking pass's findings. An import may read and change rows of the backup tables, with
// transaction statements and comments, and nothing else; accounts only by inserts of plain values,
// so that each can be named before the import runs.
struct ScriptCheck {
  Outcome outcome;                            // ok with no message, or (false, "Import failed: ...")
  std::vector<TableChanges> tables;           // in backup order, the tables the script changes
  std::vector<std::string> accounts_added;    // names the database does not hold now
  std::vector<std::string> accounts_changed;  // held now and replaced
  std::int64_t accounts_not_listed = 0;       // beyond kAccountsListed names
  std::string digest;                         // SHA-256 of the file checked
};

inline constexpr std::size_t kAccountsListed = 50;

// Reads the script through and checks each statement against the database without running any
// (the engine prepares it with the import's authorizer). Refused: ATTACH, DETACH, VACUUM, PRAGMA,
// CREATE, DROP, ALTER, ANALYZE, REINDEX, EXPLAIN, any table but the backup tables, DELETE and UPDATE
// of `users`, inserts of accounts that are not plain values, functions outside a short pure list:
// the first such statement gives (false, "Import failed: not allowed in a backup: {its first 60
// characters}"). Progress counts the bytes checked.
ScriptCheck check_sql_file(const std::string& filepath, const Progress& progress = {});

// Checks the script at `filepath` as check_sql_file does and, when nothing is refused, runs it
// against the database, statement after statement, stopping at the first failure.
// (true, "SQL file imported successfully.") or (false, "Import failed: {description}").
// Progress counts the bytes of the script that have been run.
Outcome import_sql_file(const std::string& filepath, ScriptRun run = ScriptRun::batched,
                        const Progress& progress = {});

// Runs a script that check_sql_file found allowed, without checking it again; fails without running
// anything when the file is no longer the one checked. The engine still refuses what a check refuses.
Outcome import_checked_sql_file(const std::string& filepath, const ScriptCheck& check,
                                ScriptRun run = ScriptRun::batched, const Progress& progress = {});

}  // namespace store
