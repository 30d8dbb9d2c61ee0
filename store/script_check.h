#pragma once
// What an import may do, enforced by the engine itself, and the pass that checks a script before
// anything of it runs. Internal to the store.

#include <sqlite3.h>

#include "store/backup.h"

namespace store {

class ProgressReport;
class ScriptReader;

// Sets `db` up so that the engine refuses, when a statement is prepared, everything an import may
// not do, and turns off what a crafted script could otherwise reach (the FTS3 tokenizer function,
// functions of an untrusted schema, attached files, triggers). Throws store::Error when it cannot.
void guard_import_connection(sqlite3* db);

// Checks every statement of `script` against `db`, which guard_import_connection has set up, without
// running any. The reader is spent afterwards.
ScriptCheck check_script(sqlite3* db, ScriptReader& script, ProgressReport& progress);

}  // namespace store
