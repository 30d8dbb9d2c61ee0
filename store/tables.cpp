/*
 * Looks tables up in SQLite's own catalogue and builds the ORDER BY clause that reads one in
 * storage order. find_table settles the name's spelling and whether the table has a rowid, and
 * storage_order picks its clause from that StoredTable. Both step their statements through
 * next_row, so an engine failure surfaces as store::Error and not as a missing row.
 */
#include "store/tables.h"

#include "store/raw_statement.h"

namespace store {
namespace {

// An embedded double quote is doubled, as SQL requires inside a quoted identifier: a"b becomes
// "a""b".
std::string quoted(const std::string& identifier) {
  std::string out = "\"";
  for (const char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string text_of(sqlite3_stmt* row, int column) {
  // A NULL column gives a null pointer and reads as empty text. The explicit byte count keeps text
  // that contains a zero byte whole.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
              : std::string();
}

// Steps a look-up: true with a row, false when done; a failure is thrown.
bool next_row(sqlite3* db, sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) throw Error(engine_message(db));
  return false;
}

}  // namespace

std::optional<StoredTable> find_table(sqlite3* db, const std::string& name) {
  const StatementHandle lookup = prepare(db,
                                         "SELECT name, wr FROM pragma_table_list WHERE schema = 'main' AND "
                                         "type = 'table' AND name = ?1 COLLATE NOCASE");
  sqlite3_bind_text(lookup.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  if (!next_row(db, lookup.get())) return std::nullopt;
  return StoredTable{text_of(lookup.get(), 0), sqlite3_column_int(lookup.get(), 1) != 0};
}

std::string storage_order(sqlite3* db, const StoredTable& table) {
  if (!table.without_rowid) return "ORDER BY rowid";
  // The key's columns with the collation and direction it was declared with, as its index orders it.
  const StatementHandle key = prepare(db,
                                      "SELECT x.name, x.coll, x.desc FROM pragma_index_list(?1) AS l, "
                                      "pragma_index_xinfo(l.name) AS x WHERE l.origin = 'pk' AND x.key = 1 "
                                      "ORDER BY x.seqno");
  sqlite3_bind_text(key.get(), 1, table.name.data(), static_cast<int>(table.name.size()), SQLITE_TRANSIENT);
  std::string order;
  while (next_row(db, key.get())) {
    // Two key columns give, for example, ORDER BY "a" COLLATE "BINARY", "b" COLLATE "NOCASE" DESC.
    order += order.empty() ? "ORDER BY " : ", ";
    order += quoted(text_of(key.get(), 0)) + " COLLATE " + quoted(text_of(key.get(), 1));
    if (sqlite3_column_int(key.get(), 2) != 0) order += " DESC";
  }
  // A table without rowid must have a primary key, so finding no key column means the look-up
  // failed, not that any order will do.
  if (order.empty()) throw Error("the key of " + table.name + " could not be read");
  return order;
}

}  // namespace store
