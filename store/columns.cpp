/*
 * Turns single result cells into optional text or a Value, with the engine's own cell type picking
 * the alternative.
 */
#include "store/columns.h"

#include <sqlite3.h>

namespace store {

std::optional<std::string> optional_text(const SQLite::Column& column) {
  if (column.isNull()) return std::nullopt;
  return column.getString();
}

Value value_of(const SQLite::Column& column) {
  switch (column.getType()) {
    case SQLITE_INTEGER:
      return column.getInt64();
    case SQLITE_FLOAT:
      return column.getDouble();
    case SQLITE_NULL:
      return std::monostate{};
    // Text and blobs both come out as a string.
    default:
      return column.getString();
  }
}

}  // namespace store
