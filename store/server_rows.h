#pragma once
// A server's rows held in a SQLite file, and put back from one: how backups, imports and safety
// copies work on the server with the file engine's own rules. Internal to the store.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/engine/engine.h"

namespace store {

// A column of a server table as the backup sees it (the insertion-order column left out).
struct ServerColumn {
  std::string name;
  enum Kind { whole, real, text } kind = text;
};

// The columns of the server's table, in their order; empty when the server has no such table.
std::vector<ServerColumn> server_columns(engine::Connection& server, const std::string& table);

// "ORDER BY ..." that reads a server table in its insertion order: by its key where the key is that
// order (the server then need not sort), by its insertion-order column elsewhere.
std::string server_order(const std::string& table);

// A read of the server on one snapshot: every statement sees the same moment, and nothing waits for
// writers or makes them wait.
class ServerSnapshot {
 public:
  explicit ServerSnapshot(engine::Connection& server);
  ~ServerSnapshot();
  ServerSnapshot(const ServerSnapshot&) = delete;
  ServerSnapshot& operator=(const ServerSnapshot&) = delete;

 private:
  engine::Connection& server_;
};

// Makes a new SQLite file at `path` with the file's tables and indexes and copies every table the
// server has into it, in insertion order, with the server's sequences as the file's AUTOINCREMENT
// counters. Reads in the caller's transaction (a snapshot, or the writer's). Throws store::Error.
void copy_server_into_file(engine::Connection& server, const std::string& path);

// Replaces the server's rows of each of `tables` that both hold by the file's, in the file's storage
// order, inside the caller's writer's transaction. The sequences move up to the file's counters and
// keys, never back, so that no number is given twice. A value the server's column cannot hold (a
// blob, a text in a number column, a fraction in a whole one) fails with its table and column.
void replace_server_rows(engine::Connection& server, sqlite3* file, const std::vector<std::string>& tables);

// A number that changes with every committed write to the server's tables.
std::int64_t server_change_mark(engine::Connection& server);

// Which store this is, as the list of safety copies records it: "file", or
// "server:{host}/{database}".
std::string store_identity();

// A SQLite file in the safety copies' folder for the length of one operation, removed afterwards with
// its journal, also after a failure. One that a killed process left goes with the next.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Creates the safety copies' folder when it is missing; throws store::Error when it cannot.
void prepare_copy_folder();

}  // namespace store
