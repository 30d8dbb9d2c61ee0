#pragma once
// The one seam between the store's operations and a database engine: the SQLite file by default,
// PostgreSQL when orvinta.ini names a server. Internal to the store.
//
// SQL is written once, in SQLite's spelling, with `?` or `?N` parameters; on the server it is rewritten
// by server_dialect() (see dialect.h for what it understands). Cells come back as Values of the
// engine's own type, so a whole number stays whole and a real stays real on both.
//
// Porting an operation written on SQLiteCpp is mechanical (today, then on the seam):
//
//   SQLite::Database db = get_connection();
//   SQLite::Statement q(db, "SELECT reg_no FROM students WHERE course = ? ORDER BY rowid");
//   q.bind(1, course);
//   while (q.executeStep()) { ColumnsInOrder cells(q); rows.push_back(cells.text()); }
// becomes
//   engine::Lease db = engine::connect();
//   engine::Statement q(*db, "SELECT reg_no FROM students WHERE course = ? ORDER BY rowid");
//   q.bind(1, course);
//   while (q.step()) { engine::Cells cells(q); rows.push_back(cells.text()); }
//
// and a write: write_transaction([&](SQLite::Database& db) {...}) becomes
// engine::write_transaction([&](engine::Connection& db) {...}); catch (const SQLite::Exception&) with
// is_constraint_violation(e) becomes catch (const engine::Failure& e) with e.constraint_refusal();
// exec_unless_refused(statement) becomes engine::exec_unless_refused(statement).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/types.h"

struct sqlite3;

namespace store::engine {

enum class Kind { file, server };

// A failure carrying the engine's own text. A constraint refusal (a key that exists, a null where none
// may be) is told apart so that an operation can turn it into its fixed message.
class Failure : public Error {
 public:
  Failure(const std::string& message, bool constraint_refusal, bool connection_lost = false,
          std::string cause = {})
      : Error(message), constraint_(constraint_refusal), lost_(connection_lost), cause_(std::move(cause)) {}
  bool constraint_refusal() const { return constraint_; }
  // The server could not be reached or dropped the connection; the next operation tries again.
  bool connection_lost() const { return lost_; }
  // The engine's kind of failure with its code when known ("SQLite::Exception, result code 19 (...)",
  // "PostgreSQL, SQLSTATE 23505"), for reports.
  const std::string& cause() const { return cause_; }

 private:
  bool constraint_;
  bool lost_;
  std::string cause_;
};

// What an engine does with one prepared statement; parameters are numbered from 1, cells from 0.
class StatementImpl {
 public:
  virtual ~StatementImpl() = default;
  virtual void bind(int index, Value value) = 0;
  virtual bool step() = 0;
  virtual std::int64_t exec() = 0;
  // Runs it; false when the schema refused it, leaving the surrounding transaction usable.
  virtual bool exec_unless_refused() = 0;
  virtual void reset() = 0;
  virtual int column_count() const = 0;
  virtual std::string column_name(int index) const = 0;
  virtual Value column(int index) const = 0;
  virtual bool is_null(int index) const = 0;
  // The cell as text the way SQLite converts it (a real 1500 reads "1500.0").
  virtual std::string text(int index) const = 0;
};

// Rows handed to a table one after another, the cells in the order of the columns named.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void row(const std::vector<Value>& cells) = 0;
  // Ends the stream; a sink dropped unfinished stores nothing more.
  virtual void finish() = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Kind kind() const = 0;
  // SQL in SQLite's spelling; rewritten for the server there.
  virtual std::unique_ptr<StatementImpl> prepare(const std::string& sql) = 0;
  // The same for a read of many rows that must not be held in memory at once: the server reads it in
  // pieces through a cursor, so it needs an open transaction and takes no parameters. The file's
  // statements read row by row anyway.
  virtual std::unique_ptr<StatementImpl> prepare_streamed(const std::string& sql) { return prepare(sql); }
  // Appends rows to `table` (a name of the engine's own SQL) inside the caller's transaction: the
  // server streams them in one COPY; elsewhere each is an INSERT.
  virtual std::unique_ptr<RowSink> insert_rows(const std::string& table,
                                               const std::vector<std::string>& columns);
  // Statements without parameters in the engine's own SQL, run one after another (schema creation).
  virtual void exec(const std::string& sql) = 0;
  // Opens the writer's transaction: at most one on the whole database at a time, waiting its turn.
  virtual void begin_write() = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // Where the records live, for messages: the file name, or the server's host.
  virtual std::string where() const = 0;
};

// Asks for a statement read in pieces (Connection::prepare_streamed).
struct Streamed {};
inline constexpr Streamed streamed{};

// A statement with bound Values; valid while its connection is.
class Statement {
 public:
  Statement(Connection& db, const std::string& sql) : impl_(db.prepare(sql)) {}
  Statement(Connection& db, const std::string& sql, Streamed) : impl_(db.prepare_streamed(sql)) {}

  void bind(int index, Value value) { impl_->bind(index, std::move(value)); }
  void bind(int index, const std::string& text) { impl_->bind(index, Value(text)); }
  void bind(int index, const char* text) { impl_->bind(index, Value(std::string(text))); }
  void bind(int index, std::int64_t whole) { impl_->bind(index, Value(whole)); }
  void bind(int index, int whole) { impl_->bind(index, Value(std::int64_t{whole})); }
  void bind(int index, double real) { impl_->bind(index, Value(real)); }
  void bind(int index, const std::optional<std::string>& text) {
    impl_->bind(index, text ? Value(*text) : Value());
  }
  void bind(int index) { impl_->bind(index, Value()); }

  // The next row; false after the last. The first call runs the statement.
  bool step() { return impl_->step(); }
  // Runs the statement to its end; the number of rows it changed.
  std::int64_t exec() { return impl_->exec(); }
  bool exec_unless_refused() { return impl_->exec_unless_refused(); }
  // Ready to run again; bindings stay until bound anew.
  void reset() { impl_->reset(); }

  int column_count() const { return impl_->column_count(); }
  std::string column_name(int index) const { return impl_->column_name(index); }
  Value column(int index) const { return impl_->column(index); }
  const StatementImpl& impl() const { return *impl_; }

 private:
  std::unique_ptr<StatementImpl> impl_;
};

// Each call reads the next cell of the current row, left to right, as the store's shapes.
class Cells {
 public:
  explicit Cells(const Statement& row) : row_(row.impl()) {}
  // Text of any cell; null reads as empty text.
  std::string text() { return row_.text(index_++); }
  // Null stays nothing; anything else reads as text.
  std::optional<std::string> optional_text() {
    const int i = index_++;
    if (row_.is_null(i)) return std::nullopt;
    return row_.text(i);
  }
  std::int64_t whole();
  double real();
  Value value() { return row_.column(index_++); }

 private:
  const StatementImpl& row_;
  int index_ = 0;
};

// A connection for one store operation. On the file a new one, closed at the end; on the server the
// thread's open connection, reused by the next operation on that thread.
class Lease {
 public:
  Lease(std::unique_ptr<Connection> owned, Connection* shared) : owned_(std::move(owned)), db_(shared) {
    if (owned_) db_ = owned_.get();
  }
  Connection& operator*() const { return *db_; }
  Connection* operator->() const { return db_; }

 private:
  std::unique_ptr<Connection> owned_;
  Connection* db_;
};

// The store chosen by orvinta.ini in the working directory (read at the first connection).
Lease connect();
Kind chosen_kind();
// Forgets the choice and this thread's server connection, so the next connection reads orvinta.ini
// again. For tests, which change the working directory between cases.
void forget_choice();

// Opens a connection to the given engine directly (tests, and tools that compare the two).
std::unique_ptr<Connection> open_file(const std::string& path);
std::unique_ptr<Connection> open_server(const std::string& uri);
// A server connection found broken by an earlier statement is opened again; the file's never breaks.
void revive_if_broken(Connection& db);
// The file engine's own handle, for what only SQLite has (functions of the connection, its catalogue);
// nothing on the server.
sqlite3* file_handle(Connection& db);

// The settings file in the working directory, and what it names.
inline constexpr const char* kSettingsFile = "orvinta.ini";
// The libpq connection URI of [database] server, or nothing for the file. A file that cannot be read
// as INI is a failure naming its line, never a silent fall-back to another store.
std::optional<std::string> configured_server(const std::string& settings_file = kSettingsFile);
// The same for the text of such a file; a line that cannot be read is a failure naming it.
std::optional<std::string> server_in_settings(const std::string& settings_text);
// The server URI this process uses (the choice read at its first connection), or nothing for the file.
std::optional<std::string> chosen_server_uri();

// The writer's transaction; rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& db) : db_(db) { db_.begin_write(); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (!done_) db_.rollback();
  }
  void commit() {
    db_.commit();
    done_ = true;
  }

 private:
  Connection& db_;
  bool done_ = false;
};

// Runs fn(db) inside one writer's transaction and commits once when it returns; a throw rolls
// everything back and reaches the caller.
template <class Fn>
std::invoke_result_t<Fn&, Connection&> write_transaction(Fn&& fn) {
  Lease db = connect();
  Transaction transaction(*db);
  if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Connection&>>) {
    fn(*db);
    transaction.commit();
  } else {
    auto result = fn(*db);
    transaction.commit();
    return result;
  }
}

// Runs the statement; false when the schema refused it, which leaves nothing of it stored and the
// transaction usable. Every other failure is thrown.
inline bool exec_unless_refused(Statement& statement) { return statement.exec_unless_refused(); }

}  // namespace store::engine
