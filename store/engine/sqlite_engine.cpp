// The file engine, on SQLiteCpp.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "store/connection.h"
#include "store/engine/engine.h"

namespace store::engine {
namespace {

Failure failure_of(const SQLite::Exception& e) {
  // SQLite's extended codes keep the primary code in their low byte, so the mask recognises every
  // kind of constraint failure: a unique violation, 2067, gives 2067 & 0xff = 19, which is
  // SQLITE_CONSTRAINT.
  return Failure(e.what(), (e.getErrorCode() & 0xff) == SQLITE_CONSTRAINT, false,
                 "SQLite::Exception, result code " + std::to_string(e.getExtendedErrorCode()) + " (" +
                     e.getErrorStr() + ")");
}

class SqliteStatement final : public StatementImpl {
 public:
  // Preparing happens in the member initializer, so only a try around the whole constructor can
  // turn a bad statement's SQLite exception into a Failure.
  SqliteStatement(SQLite::Database& db, const std::string& sql) try : statement_(db, sql) {
  } catch (const SQLite::Exception& e) {
    throw failure_of(e);
  }

  void bind(int index, Value value) override {
    try {
      std::visit(
          [&](auto&& v) {
            using V = std::decay_t<decltype(v)>;
            // An empty value takes the one-argument bind, which binds NULL.
            if constexpr (std::is_same_v<V, std::monostate>)
              statement_.bind(index);
            else if constexpr (std::is_same_v<V, std::int64_t>)
              statement_.bind(index, static_cast<int64_t>(v));
            else
              statement_.bind(index, v);
          },
          value);
    } catch (const SQLite::Exception& e) {
      throw failure_of(e);
    }
  }

  bool step() override {
    try {
      return statement_.executeStep();
    } catch (const SQLite::Exception& e) {
      throw failure_of(e);
    }
  }

  // Runs again from the start, as on the server, with the values bound last; afterwards ready to be
  // bound and run again.
  std::int64_t exec() override {
    // A statement that has been stepped must be reset before it runs again. Resetting keeps the
    // bound values, so an unchanged parameter need not be bound twice.
    statement_.tryReset();
    try {
      // SQLiteCpp's exec throws when the statement yields a row, so an INSERT with RETURNING has
      // to go through step instead.
      const int changed = statement_.exec();
      statement_.tryReset();
      return changed;
    } catch (const SQLite::Exception& e) {
      // Resetting after a failed run reports the same error again; tryReset returns it as a code,
      // so the exception in hand is the one passed on.
      statement_.tryReset();
      throw failure_of(e);
    }
  }

  bool exec_unless_refused() override {
    try {
      exec();
    } catch (const Failure& failure) {
      // exec has already reset the statement here, so after a refusal the caller can bind new
      // values and go on.
      if (failure.constraint_refusal()) return false;
      throw;
    }
    return true;
  }

  void reset() override { statement_.tryReset(); }
  int column_count() const override { return statement_.getColumnCount(); }
  std::string column_name(int index) const override { return statement_.getColumnName(index); }

  Value column(int index) const override {
    const SQLite::Column cell = statement_.getColumn(index);
    // The type is that of the stored cell, not of the column's declaration, so a whole 0 stays an
    // integer and 0.0 a real. Blobs fall to the default and come back as their bytes in a string.
    switch (cell.getType()) {
      case SQLITE_INTEGER:
        return std::int64_t{cell.getInt64()};
      case SQLITE_FLOAT:
        return cell.getDouble();
      case SQLITE_NULL:
        return std::monostate{};
      default:
        return cell.getString();
    }
  }

  bool is_null(int index) const override { return statement_.getColumn(index).isNull(); }
  std::string text(int index) const override { return statement_.getColumn(index).getString(); }

 private:
  mutable SQLite::Statement statement_;
};

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const std::string& path) try
      : path_(path), db_(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    configure_file_connection(db_);
  } catch (const SQLite::Exception& e) {
    throw failure_of(e);
  }

  Kind kind() const override { return Kind::file; }
  std::unique_ptr<StatementImpl> prepare(const std::string& sql) override {
    return std::make_unique<SqliteStatement>(db_, sql);
  }
  void exec(const std::string& sql) override {
    try {
      db_.exec(sql);
    } catch (const SQLite::Exception& e) {
      throw failure_of(e);
    }
  }
  // IMMEDIATE takes the write lock at once: a deferred transaction that read first could fail at its
  // first write with "database is locked" while another copy writes, instead of waiting its 5 s.
  void begin_write() override { exec("BEGIN IMMEDIATE"); }
  void commit() override { exec("COMMIT"); }
  void rollback() noexcept override {
    // Some errors make SQLite roll back by itself, and a second ROLLBACK would then fail. The C
    // call returns its error instead of throwing, as noexcept requires.
    if (!sqlite3_get_autocommit(db_.getHandle()))
      sqlite3_exec(db_.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  std::string where() const override { return path_; }
  sqlite3* handle() { return db_.getHandle(); }

 private:
  std::string path_;
  SQLite::Database db_;
};

}  // namespace

std::unique_ptr<Connection> open_file(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

// Gives null for a connection of another engine. The handle still belongs to the connection, so
// callers must neither close it nor keep it longer.
sqlite3* file_handle(Connection& db) {
  if (auto* file = dynamic_cast<SqliteConnection*>(&db)) return file->handle();
  return nullptr;
}

}  // namespace store::engine
