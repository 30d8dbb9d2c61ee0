#pragma once
// Statements on the engine's own handle, for the backup's tight loops. Internal to the store.

#include <sqlite3.h>

#include <memory>
#include <string>

#include "store/types.h"

namespace store {

using StatementHandle = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// The engine's text for the last failure on `db`.
inline std::string engine_message(sqlite3* db) { return sqlite3_errmsg(db); }

// The statement prepared; a failure is thrown as store::Error with the engine's text.
inline StatementHandle prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &raw, nullptr) != SQLITE_OK)
    throw Error(engine_message(db));
  return StatementHandle(raw, &sqlite3_finalize);
}

}  // namespace store
