/*
 * Carries table rows between a PostgreSQL server and an SQLite file, in both directions.
 * copy_server_into_file fills a new file from the server, and replace_server_rows writes the
 * tables of a file back. Both take the column list from server_columns and use it for the select,
 * the insert and the cells, so position i means the same column throughout. Both also carry over
 * the highest key number given, so that numbering goes on above it. Neither begins a transaction
 * on the server: ServerSnapshot can give the reading side one consistent view, and the writing
 * side relies on its caller's transaction.
 */
#include "store/server_rows.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>

#include "store/engine/server_schema.h"
#include "store/raw_statement.h"
#include "store/safety_copy.h"
#include "store/schema.h"
#include "store/sha256.h"
#include "store/sql_literals.h"
#include "store/tables.h"

namespace store {
namespace {

namespace fs = std::filesystem;

// The process id must follow this directly in a file name: the ScratchFile constructor reads it
// from there to find the owner.
constexpr std::string_view kScratchPrefix = "brellin-scratch-";

// Doubles each double quote inside the name, so a"b becomes "a""b"; both engines read that form as
// one identifier.
std::string quoted(const std::string& identifier) {
  std::string out = "\"";
  for (const char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

void run(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw Error(engine_message(db));
}

// `index` counts from 1, as SQLite's parameters do. Text is bound as a copy (SQLITE_TRANSIENT), so
// `value` need not live until the statement is stepped. A Value holding none of the three types is
// bound as NULL.
void bind_value(sqlite3_stmt* statement, int index, const Value& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value))
    sqlite3_bind_int64(statement, index, *whole);
  else if (const auto* real = std::get_if<double>(&value))
    sqlite3_bind_double(statement, index, *real);
  else if (const auto* text = std::get_if<std::string>(&value))
    sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(statement, index);
}

// The tables of the file, in the order they were made.
std::vector<std::string> file_tables(sqlite3* db) {
  const StatementHandle names = prepare(
      db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid");
  // The names are gathered before any is used, because copy_server_into_file may drop a table
  // while it goes through them.
  std::vector<std::string> tables;
  int rc;
  while ((rc = sqlite3_step(names.get())) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0)));
  if (rc != SQLITE_DONE) throw Error(engine_message(db));
  return tables;
}

// The key column of a table whose key the server numbers from a sequence, or nothing.
std::optional<std::string> numbered_key(const std::string& table) {
  const std::optional<engine::ServerTable> known = engine::server_table(table);
  // Only the width of the key is tested. A single-column key without a sequence passes too, and
  // last_number then gives 0 for it.
  if (!known || known->key.size() != 1) return std::nullopt;
  return known->key.front();
}

// The last number the server's sequence for the key gave, 0 when none or when it has no sequence.
std::int64_t last_number(engine::Connection& server, const std::string& table, const std::string& key) {
  // pg_get_serial_sequence gives NULL for a column without a sequence, and the last value is NULL
  // for a sequence not used yet; both NULLs pass through to COALESCE and become 0.
  engine::Statement last(
      server, "SELECT COALESCE(pg_sequence_last_value(to_regclass(pg_get_serial_sequence(?1, ?2))), 0)");
  last.bind(1, table);
  last.bind(2, key);
  last.step();
  return engine::Cells(last).whole();
}

// Raises the file's AUTOINCREMENT counter of `table` to `number`.
void raise_counter(sqlite3* db, const std::string& table, std::int64_t number) {
  // The update only moves a lower counter up, and the insert adds a row when the table has none
  // yet. With number 12, a counter of 7 becomes 12, one of 20 stays, and a missing one starts at
  // 12. sqlite_sequence has no unique index on name, so an upsert could not do this in one
  // statement.
  for (const char* sql : {"UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2",
                          "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                          "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)"}) {
    const StatementHandle statement = prepare(db, sql);
    sqlite3_bind_text(statement.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement.get(), 2, number);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) throw Error(engine_message(db));
  }
}

// The highest number the file has given or holds for the key: its counter or its largest key.
std::int64_t file_number(sqlite3* db, const std::string& table, const std::string& key) {
  std::int64_t number = 0;
  // Runs a query for one number and keeps it if it is larger than what was found so far. MAX over
  // an empty table gives a row holding NULL, and a text key gives text; the type test passes over
  // both, leaving the number as it was.
  const auto take = [&](const std::string& sql) {
    const StatementHandle query = prepare(db, sql);
    // The counter query takes the table's name as a parameter, while the MAX query has it written
    // in and takes none.
    if (sqlite3_bind_parameter_count(query.get()) > 0)
      sqlite3_bind_text(query.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(query.get());
    if (rc == SQLITE_ROW && sqlite3_column_type(query.get(), 0) == SQLITE_INTEGER)
      number = std::max<std::int64_t>(number, sqlite3_column_int64(query.get(), 0));
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      throw Error(engine_message(db));
  };
  // SQLite creates sqlite_sequence only with the first AUTOINCREMENT table, so a file may lack it.
  // The counter can exceed the largest key after deletions: counter 12 with largest key 9 gives
  // 12.
  if (find_table(db, "sqlite_sequence")) take("SELECT seq FROM sqlite_sequence WHERE name = ?1");
  take("SELECT MAX(" + quoted(key) + ") FROM " + quoted(table));
  return number;
}

// The file's cell as the server's column can hold it.
Value server_cell(sqlite3_stmt* row, int index, const ServerColumn& column, const std::string& table) {
  // Nothing is converted to fit: 2.5 for a whole-number column or a number for a text column is
  // refused, not rounded or rewritten. The one widening is an integer for a real column, which is
  // passed on as an integer. A blob fits no column and reaches the error below.
  switch (sqlite3_column_type(row, index)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER:
      if (column.kind != ServerColumn::text) return std::int64_t{sqlite3_column_int64(row, index)};
      break;
    case SQLITE_FLOAT:
      if (column.kind == ServerColumn::real) return sqlite3_column_double(row, index);
      break;
    case SQLITE_TEXT:
      if (column.kind == ServerColumn::text)
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, index)),
                           static_cast<std::size_t>(sqlite3_column_bytes(row, index)));
      break;
    default:
      break;
  }
  std::string shown;
  append_sql_literal(shown, row, index);
  // Keeps the message short when the cell is a long text or blob.
  if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
  throw Error("the server cannot store " + shown + " in " + table + "." + column.name);
}

// Two cells alike to the last bit.
bool same_cell(const Value& a, const Value& b) {
  // Different types count as different even when the numbers are equal, so integer 2 and real 2.0
  // are unlike. For put_back_by_key that costs at most the rewriting of one row.
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<double>(&a)) {
    // Comparing bits tells 0.0 from -0.0, which == calls equal, and finds a NaN equal to the same
    // NaN, which == does not.
    return std::bit_cast<std::uint64_t>(*x) == std::bit_cast<std::uint64_t>(std::get<double>(b));
  }
  return a == b;
}

// Deleted and added rows of a table ordered by its key are sent in groups of this many.
constexpr std::size_t kChangesSent = 10000;

// Puts back a table whose key is its storage order on both engines by its differences alone: the two
// are read side by side in key order, and only the rows that the file lacks, holds otherwise or holds
// in addition are deleted and added, so an import that changes a few marks writes a few.
void put_back_by_key(engine::Connection& server, sqlite3* file, sqlite3_stmt* rows, const std::string& table,
                     const std::vector<ServerColumn>& columns, const std::vector<std::string>& names,
                     const std::string& select, int key) {
  // The merge below needs ascending keys from both sides. This query sorts by the key, and `rows`
  // must already come in the file's key order.
  engine::Statement now(server, select + " FROM " + quoted(table) + " ORDER BY " + names[key],
                        engine::streamed);
  std::string gone;  // keys, comma-separated
  std::size_t changes = 0;
  std::vector<std::vector<Value>> added;
  const auto send = [&] {
    // Deletions go first: a changed row is in both lists under the same key, and adding its new
    // form before the old one is gone would collide with it.
    if (!gone.empty()) {
      // All keys travel as one text parameter, such as "3,7,9", which the server splits and casts,
      // so the statement has the same shape for any number of keys.
      engine::Statement remove(server, "DELETE FROM " + quoted(table) + " WHERE " + names[key] +
                                           " IN (SELECT unnest(string_to_array(?1, ','))::bigint)");
      remove.bind(1, gone);
      remove.exec();
      gone.clear();
    }
    if (!added.empty()) {
      const std::unique_ptr<engine::RowSink> sink = server.insert_rows(quoted(table), names);
      for (const std::vector<Value>& row : added) sink->row(row);
      sink->finish();
      added.clear();
    }
    changes = 0;
  };
  // Reads the row that `rows` stands on, so it must be called before the next step of `rows`. It
  // throws when a cell does not fit its column.
  const auto file_row = [&] {
    std::vector<Value> cells(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
      cells[i] = server_cell(rows, static_cast<int>(i), columns[i], table);
    return cells;
  };
  const auto drop = [&](std::int64_t number) {
    if (!gone.empty()) gone += ',';
    gone += std::to_string(number);
    ++changes;
  };
  bool in_server = now.step();
  int rc = sqlite3_step(rows);
  // Each round handles the smaller of the two current keys. With keys 1, 2, 4 on the server and 1,
  // 3, 4 in the file, 1 is compared, 2 is deleted, 3 is added and 4 is compared. When one side
  // runs out, the rest of the other is added or deleted.
  while (in_server || rc == SQLITE_ROW) {
    const bool in_file = rc == SQLITE_ROW;
    const Value server_cell_key = in_server ? now.column(key) : Value();
    const auto* held = std::get_if<std::int64_t>(&server_cell_key);
    if (in_server && !held) throw Error("a row of " + table + " on the server has no number");
    // A side that has run out gets key 0, which is never compared: the branches below test in_file
    // and in_server before they look at the keys.
    const std::int64_t server_key = held ? *held : 0;
    const std::int64_t file_key = in_file ? sqlite3_column_int64(rows, key) : 0;
    if (in_file && (!in_server || file_key < server_key)) {
      added.push_back(file_row());
      ++changes;
      rc = sqlite3_step(rows);
    } else if (!in_file || server_key < file_key) {
      drop(server_key);
      in_server = now.step();
    } else {
      std::vector<Value> cells = file_row();
      bool alike = true;
      for (std::size_t i = 0; alike && i < cells.size(); ++i)
        alike = same_cell(cells[i], now.column(static_cast<int>(i)));
      if (!alike) {
        // A changed row is replaced whole, by a deletion and an addition, and so counts as two
        // changes.
        drop(server_key);
        added.push_back(std::move(cells));
        ++changes;
      }
      rc = sqlite3_step(rows);
      in_server = now.step();
    }
    // Tested with >= because a changed row adds two: 9,999 can go straight to 10,001.
    if (changes >= kChangesSent) send();
  }
  // The loop takes any result other than a row as the end of the file's rows, so a read error
  // shows only here. Deletions may have been sent by then, and the exception must lead the caller
  // to roll its transaction back.
  if (rc != SQLITE_DONE) throw Error(engine_message(file));
  send();
}

}  // namespace

std::vector<ServerColumn> server_columns(engine::Connection& server, const std::string& table) {
  // to_regclass gives NULL for a table that does not exist, so the result is empty, which both
  // callers take to mean that the server lacks the table. The name is passed quoted because
  // to_regclass would otherwise fold it to lower case. Dropped columns keep their entry in
  // pg_attribute and have to be filtered out; row_id is left out, so neither direction copies it.
  engine::Statement query(server,
                          "SELECT a.attname::text, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                          "WHERE a.attrelid = to_regclass(?1) AND a.attnum > 0 AND NOT a.attisdropped "
                          "AND a.attname <> 'row_id' ORDER BY a.attnum");
  query.bind(1, quoted(table));
  std::vector<ServerColumn> columns;
  while (query.step()) {
    engine::Cells cells(query);
    ServerColumn column{cells.text()};
    const std::string type = cells.text();
    // These are the spellings format_type gives. It includes the modifier, as in numeric(10,2),
    // hence the prefix test for numeric. Any other type keeps the kind a ServerColumn starts with.
    if (type == "bigint" || type == "integer" || type == "smallint")
      column.kind = ServerColumn::whole;
    else if (type == "double precision" || type == "real" || type.rfind("numeric", 0) == 0)
      column.kind = ServerColumn::real;
    columns.push_back(std::move(column));
  }
  return columns;
}

std::string server_order(const std::string& table) {
  const std::optional<engine::ServerTable> known = engine::server_table(table);
  if (known && known->order_is_key && known->key.size() == 1) return "ORDER BY " + quoted(known->key.front());
  return "ORDER BY rowid";
}

ServerSnapshot::ServerSnapshot(engine::Connection& server) : server_(server) {
  // Under REPEATABLE READ every query of the transaction sees the state as of its first one, so
  // tables read one after another agree with each other.
  server_.exec("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
}

// Nothing was written, so a rollback is enough to end the transaction, also when an exception
// unwinds past the snapshot.
ServerSnapshot::~ServerSnapshot() { server_.rollback(); }

void copy_server_into_file(engine::Connection& server, const std::string& path) {
  const std::unique_ptr<engine::Connection> file = engine::open_file(path);
  // The handle belongs to `file` and is used only while that connection lives.
  sqlite3* db = engine::file_handle(*file);
  // A new file, thrown away whole when anything fails: no journal, no waiting for the disk.
  run(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF");
  make_file_tables(*file);
  run(db, "BEGIN");
  for (const std::string& table : file_tables(db)) {
    const std::vector<ServerColumn> columns = server_columns(server, table);
    if (columns.empty()) {
      // Missing here too, so that a script fails on it as it would on a file without it.
      run(db, ("DROP TABLE " + quoted(table)).c_str());
      continue;
    }
    // Builds both statements in step. For columns id and name they read SELECT "id", "name" and
    // VALUES (?, ?), so result column i goes to parameter i + 1.
    std::string select = "SELECT ", insert = "INSERT INTO " + quoted(table) + " (", values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      select += (i ? ", " : "") + quoted(columns[i].name);
      insert += (i ? ", " : "") + quoted(columns[i].name);
      values += i ? ", ?" : "?";
    }
    select += " FROM " + quoted(table) + " " + server_order(table);
    insert.append(") VALUES (").append(values).append(")");
    const StatementHandle put = prepare(db, insert);
    engine::Statement rows(server, select, engine::streamed);
    const int width = static_cast<int>(columns.size());
    while (rows.step()) {
      for (int i = 0; i < width; ++i) bind_value(put.get(), i + 1, rows.column(i));
      if (sqlite3_step(put.get()) != SQLITE_DONE) throw Error(engine_message(db));
      // A stepped statement must be reset before it can be bound again. The old bindings need no
      // clearing, since every parameter is bound anew for each row.
      sqlite3_reset(put.get());
    }
    // The sequence may be ahead of the largest key still present: with keys up to 40 and a last
    // number of 45, the file's next key is to be 46, not 41.
    if (const std::optional<std::string> key = numbered_key(table))
      if (const std::int64_t last = last_number(server, table, *key); last > 0)
        raise_counter(db, table, last);
  }
  run(db, "COMMIT");
  make_file_indexes(*file);
}

// Handles the tables in the order given and neither begins nor commits a transaction. An exception
// partway leaves the earlier tables changed until the caller rolls back.
void replace_server_rows(engine::Connection& server, sqlite3* file, const std::vector<std::string>& tables) {
  for (const std::string& table : tables) {
    const std::vector<ServerColumn> columns = server_columns(server, table);
    const std::optional<StoredTable> stored = find_table(file, table);
    // A table missing on either side is passed over, so one that is gone from the file keeps its
    // rows on the server.
    if (columns.empty() || !stored) continue;
    std::string select = "SELECT ";
    std::vector<std::string> names;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      select += (i ? ", " : "") + quoted(columns[i].name);
      names.push_back(quoted(columns[i].name));
    }
    // The main. prefix matters because SQLite looks for an unqualified name among the temporary
    // tables first.
    const StatementHandle rows =
        prepare(file, select + " FROM main." + quoted(stored->name) + " " + storage_order(file, *stored));
    // Where the key is the storage order on both (a numbered key, the file's rowid), only the
    // differences are written; elsewhere the order of the rows is the file's, so all are put back.
    const std::optional<engine::ServerTable> known = engine::server_table(table);
    // The key must be of a whole-number kind because put_back_by_key reads it as a 64-bit integer
    // and sends it to be cast to bigint. A table with a text or multi-column key is rewritten in
    // full.
    const auto key_column = std::find_if(columns.begin(), columns.end(), [&](const ServerColumn& column) {
      return known && known->order_is_key && known->key.size() == 1 && column.name == known->key.front() &&
             column.kind == ServerColumn::whole;
    });
    if (key_column != columns.end() && !stored->without_rowid) {
      put_back_by_key(server, file, rows.get(), table, columns, names, select,
                      static_cast<int>(key_column - columns.begin()));
    } else {
      engine::Statement(server, "DELETE FROM " + quoted(table)).exec();
      const std::unique_ptr<engine::RowSink> sink = server.insert_rows(quoted(table), names);
      std::vector<Value> cells(columns.size());
      int rc;
      while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        for (std::size_t i = 0; i < columns.size(); ++i)
          cells[i] = server_cell(rows.get(), static_cast<int>(i), columns[i], table);
        sink->row(cells);
      }
      // Checked before finish(), so that a failed read is not taken for the end of the table.
      if (rc != SQLITE_DONE) throw Error(engine_message(file));
      sink->finish();
    }

    // Keys the rows brought are never given again (setval stays even if the transaction fails: it only
    // ever moves the sequence up).
    if (const std::optional<std::string> key = numbered_key(table)) {
      const std::int64_t number = file_number(file, stored->name, *key);
      // The sequence only moves up. If the file reached 20 and the server 15, it is set to 20 and
      // the next key is 21; if the file reached 12, it stays at 15.
      if (number > last_number(server, table, *key)) {
        engine::Statement set(server, "SELECT setval(pg_get_serial_sequence(?1, ?2), ?3)");
        set.bind(1, table);
        set.bind(2, *key);
        set.bind(3, number);
        set.step();
      }
    }
  }
}

std::int64_t server_change_mark(engine::Connection& server) {
  std::vector<std::string> tables;
  {
    // The inner block ends this statement before the counting queries use the same connection.
    engine::Statement names(
        server,
        "SELECT tablename::text FROM pg_tables WHERE schemaname = current_schema() ORDER BY tablename");
    while (names.step()) tables.push_back(engine::Cells(names).text());
  }
  // Every insert and update gives its row the writing transaction's number (xmin); a delete lowers the
  // count.
  Sha256 digest;
  for (const std::string& table : tables) {
    // Three rows written by transactions 100, 100 and 105 give "3:305", and an empty table gives
    // "0:0". Each table is counted by a query of its own, so the counts belong to one moment only
    // if the caller holds a snapshot.
    engine::Statement mark(
        server,
        "SELECT COUNT(*)::text || ':' || COALESCE(SUM(xmin::text::bigint), 0)::text FROM " + quoted(table));
    mark.step();
    digest.add(table + "=" + engine::Cells(mark).text() + ";");
  }
  // Fifteen hex digits are 60 bits, so the number fits a signed 64-bit integer and is never
  // negative; sixteen could overflow it.
  const std::string hex = digest.hex().substr(0, 15);
  std::int64_t mark = 0;
  std::from_chars(hex.data(), hex.data() + hex.size(), mark, 16);
  return mark;
}

std::string store_identity() {
  if (engine::chosen_kind() == engine::Kind::file) return "file";
  engine::Lease db = engine::connect();
  engine::Statement name(*db, "SELECT current_database()::text");
  name.step();
  std::string identity = "server:" + db->where() + "/" + engine::Cells(name).text();
  // Blanks become underscores, so the identity is a single word: a database named "my db" ends it
  // with "my_db".
  for (char& c : identity)
    if (c == ' ' || c == '\t' || c == '\n') c = '_';
  return identity;
}

// Picks a path without creating the file. Before that it sweeps the folder; an error there only
// ends the sweep and is not reported.
ScratchFile::ScratchFile() {
  prepare_copy_folder();
  std::error_code ec;
  // What killed processes left.
  for (fs::directory_iterator it(kSafetyCopyFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    pid_t owner = 0;
    const char* digits = name.data() + kScratchPrefix.size();
    // Parsing stops at the dash after the process id, so "4321-2.db" gives 4321. Without digits
    // the owner stays 0 and the file is left alone.
    std::from_chars(digits, name.data() + name.size(), owner);
    // Signal 0 delivers nothing and only tests whether the process exists. ESRCH means it does
    // not; any other error, such as EPERM for another user's process, leaves the file in place.
    // The owner must be positive because kill takes 0 and negative numbers as process groups.
    if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
  // Shared by all objects of the process and atomic, so scratch files made at once on several
  // threads get different names.
  static std::atomic<unsigned> made{0};
  path_ = (fs::path(kSafetyCopyFolder) /
           (std::string(kScratchPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++made) + ".db"))
              .string();
  // An earlier process with the same id may have left these names behind, and the sweep skips our
  // own id. A stale journal would be taken by SQLite as belonging to the new database.
  for (const char* suffix : {"", "-journal", "-wait"}) fs::remove(path_ + suffix, ec);
}

ScratchFile::~ScratchFile() {
  // The overload with an error code is used because a destructor must not throw; a file that was
  // never made is not an error.
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wait"}) fs::remove(path_ + suffix, ignored);
}

}  // namespace store
