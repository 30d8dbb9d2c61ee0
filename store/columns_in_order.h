#pragma once
// Reading the cells of a result row left to right as the store's shapes. Internal to the store.

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/types.h"

namespace store {

// Each call reads the next cell of the statement's current row, starting with the first, so a shape
// is filled in the order of its SELECT without column numbers that could drift apart from it.
class ColumnsInOrder {
 public:
  explicit ColumnsInOrder(const SQLite::Statement& row) : row_(row) {}

  // Text of any cell; null reads as empty text.
  std::string text();
  // Null stays nothing; anything else reads as text.
  std::optional<std::string> optional_text();
  // A text cell without copying it; valid until the statement steps again.
  std::string_view text_view();
  std::int64_t whole();
  double real();
  // The cell as the engine's own type, so a whole 0 stays distinct from a real 0.0.
  Value value();

 private:
  SQLite::Column next() { return row_.getColumn(index_++); }

  const SQLite::Statement& row_;
  int index_ = 0;
};

}  // namespace store
