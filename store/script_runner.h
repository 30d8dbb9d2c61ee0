#pragma once
// Running an SQL script against the database, statement after statement. Internal to the store.

#include <sqlite3.h>

#include <optional>
#include <string>

#include "store/progress_report.h"

namespace store {

// Runs the statements of [begin, end) in order and stops at the first that fails; gives its text.
// `end` is the end of the NUL-terminated script or the start of one of its statements. Batched, runs
// of row changes are grouped into transactions of our own, with the same outcome and rows as
// committing after every statement (see the source for why that holds).
std::optional<std::string> run_script(sqlite3* db, const char* begin, const char* end, bool batched,
                                      ProgressReport* progress);

}  // namespace store
