#include "store/connection.h"

namespace store {

SQLite::Database get_connection() {
  SQLite::Database db(kDatabaseFile, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.setBusyTimeout(5000);
  return db;
}

}  // namespace store
