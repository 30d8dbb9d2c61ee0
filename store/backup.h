#pragma once
// The SQL backup: a script of INSERT OR REPLACE statements, one per row, that merges back into a database.

#include <string>

#include "store/types.h"

namespace store {

// How import runs a script. Both leave the same rows behind and report the same outcome; `one_by_one`
// commits after every statement, as the engine does on its own, and exists to compare against.
enum class ScriptRun { batched, one_by_one };

// Writes the backup of every exported table to `filepath`, replacing the file only once the whole
// backup has been written next to it. (true, "Database exported to {filepath}") or
// (false, "Export failed: {description}").
Outcome export_sql_file(const std::string& filepath);

// Runs the script at `filepath` against the database, statement after statement, stopping at the first
// failure. (true, "SQL file imported successfully.") or (false, "Import failed: {description}").
Outcome import_sql_file(const std::string& filepath, ScriptRun run = ScriptRun::batched);

}  // namespace store
