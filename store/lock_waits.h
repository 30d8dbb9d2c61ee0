#pragma once
// Waiting for the write lock, and telling a long writer that someone waits. Internal to the store.
//
// A connection that has waited 20 ms for a lock raises a flag file beside the database (its name with
// "-wait") at every retry while it waits, up to 5 s in all, and takes it down when its transaction
// ends or it gives up; a long import looks for the flag between statements and lets go of the lock for
// a moment only when it is there.

#include <sqlite3.h>

#include <cstdint>

namespace store {

// Makes `db` wait up to 5 s for a lock, raising the flag while it waits.
void wait_for_locks(sqlite3* db);

// Whether a connection to the same file is waiting (has raised the flag since it was last cleared).
bool someone_waits(sqlite3* db);

// Takes the flag down; a connection that still waits raises it again at its next retry.
void clear_wait_flag(sqlite3* db);

// How many times the imports of this process have let go of the lock for a waiting connection.
std::int64_t turns_given();
void count_turn_given();

}  // namespace store
