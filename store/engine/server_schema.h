#pragma once
// The tables of the file, made on the server in the server's types. Internal to the store.

#include <optional>
#include <string>
#include <vector>

#include "store/engine/engine.h"

namespace store::engine {

// Creates what is missing (tables, their insertion-order columns, indexes, and the functions the
// dialect calls), upgrades `students` by the file's rules, and changes nothing that exists. Two desks
// starting at once take turns.
void create_server_schema(Connection& db);
// The same inside the caller's writer's transaction.
void make_server_schema(Connection& db);

struct ServerTable {
  std::string name;
  std::vector<std::string> key;  // primary key columns
  bool order_is_key = false;     // row_id is the key itself, so an overwrite keeps its place
};

// The server's table of that name (as SQL resolves it, A-Z without case), or nothing.
std::optional<ServerTable> server_table(const std::string& name);

}  // namespace store::engine
