#pragma once
// Running an SQL script against the database, statement after statement. Internal to the store.

#include <sqlite3.h>

#include <optional>
#include <string>

#include "store/progress_report.h"

namespace store {

class ScriptReader;

// Runs the script's statements in order and stops at the first that fails; gives its text. Batched,
// runs of row changes are grouped into transactions of our own, with the same outcome and rows as
// committing after every statement (the source says why that holds). Progress counts the text run.
std::optional<std::string> run_script(sqlite3* db, ScriptReader& script, bool batched,
                                      ProgressReport& progress);

}  // namespace store
