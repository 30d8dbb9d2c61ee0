#pragma once
// Finding a stored table the way SQL resolves its name. Internal to the store.

#include <sqlite3.h>

#include <optional>
#include <string>

namespace store {

struct StoredTable {
  std::string name;  // as created, which may differ in letter case from the name asked for
  bool without_rowid = false;
};

// The table of the main database that `name` refers to in SQL (A-Z without case), or nothing.
// Failures (a lock held past the wait, a damaged file) are thrown as store::Error.
std::optional<StoredTable> find_table(sqlite3* db, const std::string& name);

// "ORDER BY ..." that reads the table in its storage order: rowid, or the key of a table without one.
std::string storage_order(sqlite3* db, const StoredTable& table);

}  // namespace store
