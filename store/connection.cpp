#include "store/connection.h"

#include "store/lock_waits.h"

namespace store {

SQLite::Database get_connection() {
  SQLite::Database db(kDatabaseFile, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  wait_for_locks(db.getHandle());
  return db;
}

}  // namespace store
