#pragma once
// LIKE tests on text the user typed. Internal to the store.
//
// The engine refuses a LIKE pattern longer than its limit with "LIKE or GLOB pattern too complex".
// Such a pattern is matched instead by a function of the connection that reads it as LIKE does, so
// that any search text finds the same rows whatever its length.

#include <string>
#include <string_view>

#include "store/engine/engine.h"

namespace store {

// LIKE as the engine reads it by default: "%" any run of characters, "_" any one character, A-Z
// and a-z alike, every other character (UTF-8) only itself; no escape character.
bool like_matches(std::string_view pattern, std::string_view text);

// The SQL condition "`column` LIKE `parameter`" for this pattern: the engine's own LIKE when it takes
// the pattern, otherwise the same test through like_matches (registered on `db` for this). The server
// has no such limit: its own LIKE there.
std::string like_condition(engine::Connection& db, const std::string& column, const std::string& parameter,
                           const std::string& pattern);

}  // namespace store
