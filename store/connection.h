#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace store {

// The database file, relative to the working directory.
inline constexpr const char* kDatabaseFile = "brellin.db";

// A new connection to the database file (created when missing), waiting up to 5 s for locks.
SQLite::Database get_connection();

}  // namespace store
