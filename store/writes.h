#pragma once
// How every store operation changes data. Internal to the store.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <type_traits>

#include "store/connection.h"

namespace store {

// Runs fn(db) on a new connection inside one transaction and commits once when it returns.
// BEGIN IMMEDIATE takes the write lock at once: a deferred transaction that read first could fail
// at its first write with "database is locked" while another copy writes, instead of waiting its 5 s.
// A throw rolls everything back and reaches the caller.
template <class Fn>
std::invoke_result_t<Fn&, SQLite::Database&> write_transaction(Fn&& fn) {
  SQLite::Database db = get_connection();
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  if constexpr (std::is_void_v<std::invoke_result_t<Fn&, SQLite::Database&>>) {
    fn(db);
    transaction.commit();
  } else {
    auto result = fn(db);
    transaction.commit();
    return result;
  }
}

// A write the schema refused (a key that exists, a null where none may be, ...), whichever extended
// code the engine gives it.
inline bool is_constraint_violation(const SQLite::Exception& failure) {
  return (failure.getErrorCode() & 0xff) == SQLITE_CONSTRAINT;
}

// Runs the statement; false when the schema refused it, which leaves nothing of it stored (the
// transaction stays usable). Every other failure is thrown.
inline bool exec_unless_refused(SQLite::Statement& statement) {
  try {
    statement.exec();
  } catch (const SQLite::Exception& failure) {
    if (is_constraint_violation(failure)) return false;
    throw;
  }
  return true;
}

}  // namespace store
