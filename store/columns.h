#pragma once
// Reading result cells as the store's shapes. Internal to the store.

#include <SQLiteCpp/Column.h>

#include <optional>
#include <string>

#include "store/types.h"

namespace store {

// Null stays nothing; anything else reads as text.
std::optional<std::string> optional_text(const SQLite::Column& column);

// A cell kept as the engine's own type, so a whole 0 stays distinct from a real 0.0.
Value value_of(const SQLite::Column& column);

}  // namespace store
