/*
 * Opens connections to the database file and gives each the lock wait, then the current
 * durability. A change of level reaches only connections configured after it.
 */
#include "store/connection.h"

#include <atomic>

#include "store/lock_waits.h"

namespace store {
namespace {

std::atomic<Durability> g_durability{Durability::extra};

}  // namespace

void set_durability(Durability level) { g_durability = level; }

void configure_file_connection(SQLite::Database& db) {
  wait_for_locks(db.getHandle());
  db.exec(g_durability == Durability::extra ? "PRAGMA synchronous = EXTRA" : "PRAGMA synchronous = FULL");
}

SQLite::Database get_connection() {
  SQLite::Database db(kDatabaseFile, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  configure_file_connection(db);
  return db;
}

}  // namespace store
