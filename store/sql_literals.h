#pragma once
// Values of the backup as SQL literals that load back as the same values. Internal to the store.

#include <sqlite3.h>

#include <string>

#include "store/types.h"

namespace store {

// Appends the cell `column` of the current row of `row`: NULL, whole numbers in digits, reals in the
// plain decimal form (infinities as 9e999 and -9e999), texts quoted, blobs as X'..'.
void append_sql_literal(std::string& out, sqlite3_stmt* row, int column);

// The same for a cell read through the engine seam (which has no blobs).
void append_sql_literal(std::string& out, const Value& cell);

}  // namespace store
