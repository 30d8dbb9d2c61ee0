/*
 * Reads a row's cells through next(), which advances on every call, so a method that looks at a
 * cell more than once keeps it in a local first.
 */
#include "store/columns_in_order.h"

#include <sqlite3.h>

namespace store {

std::string ColumnsInOrder::text() { return next().getString(); }

std::optional<std::string> ColumnsInOrder::optional_text() {
  const SQLite::Column cell = next();
  if (cell.isNull()) return std::nullopt;
  return cell.getString();
}

std::string_view ColumnsInOrder::text_view() {
  const SQLite::Column cell = next();
  const char* text = cell.getText();
  // The text is fetched before its length, so a number is measured in its converted form.
  return {text, static_cast<std::size_t>(cell.getBytes())};
}

std::int64_t ColumnsInOrder::whole() { return next().getInt64(); }

double ColumnsInOrder::real() { return next().getDouble(); }

Value ColumnsInOrder::value() {
  const SQLite::Column cell = next();
  switch (cell.getType()) {
    case SQLITE_INTEGER:
      return cell.getInt64();
    case SQLITE_FLOAT:
      return cell.getDouble();
    case SQLITE_NULL:
      return std::monostate{};
    default:
      return cell.getString();
  }
}

}  // namespace store
