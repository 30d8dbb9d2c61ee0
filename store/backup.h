#pragma once
// The SQL backup: a script of INSERT OR REPLACE statements, one per row, that merges back into a database.

#include <cstdint>
#include <functional>
#include <string>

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

// Runs the script at `filepath` against the database, statement after statement, stopping at the first
// failure. (true, "SQL file imported successfully.") or (false, "Import failed: {description}").
// Progress counts the bytes of the script that have been run.
Outcome import_sql_file(const std::string& filepath, ScriptRun run = ScriptRun::batched,
                        const Progress& progress = {});

}  // namespace store
