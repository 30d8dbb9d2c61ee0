#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace store {

// The database file, relative to the working directory.
inline constexpr const char* kDatabaseFile = "brellin.db";

// How hard a commit pushes to the disk. `extra` also makes the rollback journal's deletion durable,
// so a commit that returned survives a power cut; `full` is the engine's default, which does not.
// Every connection uses `extra`; `full` exists so that the benchmarks can measure what it costs.
enum class Durability { full, extra };
void set_durability(Durability level);

// A new connection to the database file (created when missing), waiting up to 5 s for locks.
// The file is opened for writing when it allows it, read-only otherwise, so that reads still work
// on a write-protected database and each write fails with the engine's text.
SQLite::Database get_connection();

// What every connection to the file sets up: the wait for locks (raising the flag a long import looks
// for) and the durability of its commits.
void configure_file_connection(SQLite::Database& db);

}  // namespace store
