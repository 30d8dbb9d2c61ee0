// The server engine, on libpq.

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "store/engine/dialect.h"
#include "store/engine/engine.h"

namespace store::engine {
namespace {

// Type numbers of the server's catalogue that the seam reads as numbers.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

// One lock shared by every desk's writer: the server's counterpart of the file's write lock, held to
// the end of the transaction.
constexpr const char* kBeginWrite = "BEGIN; SELECT pg_advisory_xact_lock(1330796110)";

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Only trailing newlines and spaces go. libpq ends its error messages with a newline, which would
// otherwise break the sentences they are put into.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// SQLite's own text for a real: 15 significant digits, and always a point (1500 reads "1500.0").
std::string real_text(double v) {
  // Infinities are settled before printing, because printf would spell them in lower case.
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  std::string text = buffer;
  // A point means the text is already in the wanted form; the `n` catches "nan", which must not
  // get a ".0" after it.
  if (text.find_first_of(".n") != std::string::npos) return text;
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text + ".0";
  // The point belongs before the exponent: 1e20 prints as "1e+20" and becomes "1.0e+20".
  return text.insert(e, ".0");
}

// Reads the number without regard to the process's locale. Text that is not a number leaves 0.
double parse_real(const char* text) {
  if (std::strcmp(text, "Infinity") == 0) return HUGE_VAL;
  if (std::strcmp(text, "-Infinity") == 0) return -HUGE_VAL;
  if (std::strcmp(text, "NaN") == 0) return std::nan("");
  double v = 0;
  std::from_chars(text, text + std::strlen(text), v);
  return v;
}

// An empty text gives 0. exec() relies on this, since the server reports no row count for a
// statement such as CREATE TABLE.
std::int64_t parse_whole(const char* text) {
  std::int64_t v = 0;
  std::from_chars(text, text + std::strlen(text), v);
  return v;
}

class PgConnection;

// Rows a streamed read fetches from its cursor at a time.
constexpr int kFetchRows = 10000;

// Where a statement's server-side prepared copy was found last: valid while the connection's session
// and the kinds of the bound values stay the same, so that a run neither builds nor looks up its key.
struct PreparedSlot {
  // 0 matches no live connection, since open() counts up before the first connect; the first run
  // therefore takes the full lookup.
  unsigned session = 0;
  std::string kinds;
  std::string name;
};

// One statement and its current result. A null `result_` means it has not run yet, and step() runs
// it then. The object keeps references to the connection and to the connection's translation of
// its SQL, so it must be destroyed before the connection.
class PgStatement final : public StatementImpl {
 public:
  PgStatement(PgConnection& db, const std::string& sql, bool streamed = false);
  ~PgStatement() override { close_cursor(); }
  void bind(int index, Value value) override;
  bool step() override;
  std::int64_t exec() override;
  bool exec_unless_refused() override;
  // The bound values and the prepared slot stay, so the next run reuses both. Dropping `result_`
  // is what makes the next step() run the statement again instead of reading on.
  void reset() override {
    close_cursor();
    result_.reset();
    row_ = -1;
  }
  int column_count() const override;
  std::string column_name(int index) const override;
  Value column(int index) const override;
  bool is_null(int index) const override;
  std::string text(int index) const override;

 private:
  void run();
  void fetch();
  void close_cursor() noexcept;
  void check_cell(int index) const;

  PgConnection& db_;
  const ServerSql& server_;
  // Parameter N sits at N - 1. One never bound stays null and is sent as null.
  std::vector<Value> values_;
  PreparedSlot slot_;
  Result result_{nullptr, &PQclear};
  // -1 before the first row, the row count after the last; check_cell() refuses both positions.
  int row_ = -1;
  bool streamed_;
  std::string cursor_;  // the open cursor of a streamed read
  // Set by each fetch(): the cursor has no rows beyond those in `result_`.
  bool fetched_all_ = false;
};

// Rows sent to the server as one COPY, in its text form.
class PgCopySink final : public RowSink {
 public:
  PgCopySink(PgConnection& db, const std::string& table, const std::vector<std::string>& columns);
  ~PgCopySink() override;
  void row(const std::vector<Value>& cells) override;
  void finish() override;

 private:
  PgConnection& db_;
  // The number of columns named at the start; row() holds each row to it.
  std::size_t width_;
  std::string buffer_;
  // The COPY still has to be ended. While it is true, the destructor abandons the COPY.
  bool open_ = true;
};

// One libpq session with what belongs to it: the translations, the names of prepared statements
// and the state of the writer's transaction. Ordinary statements go through with_one_reconnect(),
// which decides whether a broken connection may be replaced; the COPY calls and rollback() talk to
// libpq directly and never reconnect.
class PgConnection final : public Connection {
 public:
  explicit PgConnection(std::string uri) : uri_(std::move(uri)) {
    // The host is taken first because lost(), which open() uses to report a failed connection,
    // names it.
    host_ = host_of(uri_);
    open();
  }
  ~PgConnection() override {
    if (conn_) PQfinish(conn_);
  }

  Kind kind() const override { return Kind::server; }
  std::unique_ptr<StatementImpl> prepare(const std::string& sql) override {
    return std::make_unique<PgStatement>(*this, sql);
  }
  std::unique_ptr<StatementImpl> prepare_streamed(const std::string& sql) override {
    return std::make_unique<PgStatement>(*this, sql, true);
  }
  std::unique_ptr<RowSink> insert_rows(const std::string& table,
                                       const std::vector<std::string>& columns) override {
    return std::make_unique<PgCopySink>(*this, table, columns);
  }
  // Several statements in one text run as a unit outside a transaction: unless the text itself
  // commits in between, a failing one undoes those before it.
  void exec(const std::string& sql) override { simple(sql); }
  // The thread's one connection is shared by every operation on it: a transaction opened inside
  // another would end the outer one at its commit.
  void begin_write() override {
    // `writing_` also covers a writer's transaction whose connection has broken, where libpq can
    // no longer tell. The second test finds a transaction begun by other means, such as exec().
    if (writing_ || (conn_ && PQstatus(conn_) == CONNECTION_OK && in_transaction()))
      throw Failure("A store transaction was opened inside another on the same connection.", false);
    simple(kBeginWrite);
    // Set only once the lock is held. Until then nothing can be lost, so a broken connection may
    // still be replaced and the BEGIN repeated.
    writing_ = true;
  }
  void commit() override {
    // `writing_` is still true here, so a COMMIT is never repeated on a new connection. If it
    // throws, the flag stays set until rollback(), which Transaction calls from its destructor.
    Result done = simple("COMMIT");
    writing_ = false;
    // A transaction the server had already given up ends with ROLLBACK instead of an error.
    if (std::strcmp(PQcmdStatus(done.get()), "ROLLBACK") == 0)
      throw Failure("The server rolled the transaction back.", false);
  }
  void rollback() noexcept override {
    writing_ = false;
    // Sent directly, not through simple(), which could throw or reconnect. On a broken connection
    // nothing is sent: the server ends the transaction with its session. When idle there is
    // nothing to roll back.
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
      PQclear(PQexec(conn_, "ROLLBACK"));
  }
  std::string where() const override { return host_; }

  // The server's SQL for a statement and the numbers of its parameters, translated once per connection.
  const ServerSql& translated(const std::string& sql) {
    auto found = translations_.find(sql);
    if (found == translations_.end()) found = translations_.emplace(sql, server_dialect(sql)).first;
    // Statements keep this reference. Elements of an unordered_map do not move when it grows, and
    // entries are never removed, not even on a reconnect.
    return found->second;
  }

  // Runs a prepared statement, preparing it on first use for these parameter types. Texts are passed
  // from the bound values themselves; only numbers are written out.
  Result run_prepared(const ServerSql& server, const std::vector<Value>& values, PreparedSlot& slot) {
    const std::size_t n = values.size();
    std::vector<const char*> pointers(n, nullptr);
    std::vector<std::string> numbers;
    // The room is needed for correctness: `pointers` points into these strings, and a short
    // string's characters would move if the vector grew.
    numbers.reserve(n);
    std::string kinds(n, '0');
    for (std::size_t i = 0; i < n; ++i) {
      const Value& v = values[i];
      // One digit per parameter, its alternative in Value: a whole number and then a null give
      // "10".
      kinds[i] = static_cast<char>('0' + v.index());
      if (const auto* text = std::get_if<std::string>(&v)) {
        pointers[i] = text->c_str();
        continue;
      }
      if (const auto* whole = std::get_if<std::int64_t>(&v)) {
        numbers.push_back(std::to_string(*whole));
      } else if (const auto* real = std::get_if<double>(&v)) {
        if (std::isnan(*real)) {
          numbers.emplace_back("NaN");
        } else if (std::isinf(*real)) {
          numbers.emplace_back(*real > 0 ? "Infinity" : "-Infinity");
        } else {
          char buffer[32];
          // Writes the shortest digits that read back as the same double, so no precision is lost
          // on the way to the server.
          const auto end = std::to_chars(buffer, buffer + sizeof buffer, *real).ptr;
          numbers.emplace_back(buffer, end);
        }
      } else {
        // A null keeps its null pointer, which libpq sends as SQL NULL.
        continue;
      }
      pointers[i] = numbers.back().c_str();
    }
    return with_one_reconnect([&]() -> PGresult* {
      // Checked inside the lambda because it may run twice: a reconnect changes `session_` and
      // empties `prepared_`, so the second attempt prepares the statement again.
      if (slot.session != session_ || slot.kinds != kinds) {
        // Parameter types are fixed when a statement is prepared, so the same SQL run with a whole
        // number and later with a text needs two prepared copies. The NUL keeps the SQL and the
        // kinds apart.
        std::string key = server.text;
        key += '\0';
        key += kinds;
        auto name = prepared_.find(key);
        if (name == prepared_.end()) {
          // Type 0 lets the server infer the type from the SQL. It is used for texts and nulls;
          // whole numbers and reals are declared.
          std::vector<Oid> types(n, 0);
          for (std::size_t i = 0; i < n; ++i)
            types[i] = kinds[i] == '1' ? kInt8 : kinds[i] == '2' ? kFloat8 : 0;
          // Names run s1, s2 and so on. They stay unique within a session because entries are only
          // added until open() clears the map.
          const std::string id = "s" + std::to_string(prepared_.size() + 1);
          Result made(PQprepare(conn_, id.c_str(), server.text.c_str(), static_cast<int>(n), types.data()),
                      &PQclear);
          // A failed prepare is returned as if it were the run's result, so that
          // with_one_reconnect() retries or throws in one place.
          if (PQresultStatus(made.get()) != PGRES_COMMAND_OK) return made.release();
          name = prepared_.emplace(std::move(key), id).first;
        }
        slot = {session_, kinds, name->second};
      }
      // No lengths and no formats: parameters travel as NUL-terminated text, and the final 0 asks
      // for the cells as text too, which column() and text() parse.
      return PQexecPrepared(conn_, slot.name.c_str(), static_cast<int>(n), pointers.data(), nullptr, nullptr,
                            0);
    });
  }

  // Opens the connection again when a previous operation found it broken.
  void revive() {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) open();
  }

  // True also for a transaction that has failed and only awaits its rollback; usable_transaction()
  // is false for that one, and while a COPY is running.
  bool in_transaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }
  bool usable_transaction() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  }
  // The count is never reset, so two streamed reads open in the same transaction have different
  // cursors.
  std::string next_cursor() { return "orvinta_rows_" + std::to_string(++cursors_); }

  // The COPY of rows: begun, fed, ended. Only inside a transaction, so that a failure leaves nothing.
  void begin_copy(const std::string& sql) {
    if (!usable_transaction())
      throw Failure("Rows are copied to the server only inside a transaction.", false);
    // Not through simple(), which accepts only finished commands and rows and would take the COPY
    // state for a failure. Until end_copy() no other statement may run on this connection.
    Result started(PQexec(conn_, sql.c_str()), &PQclear);
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) throw failure(started.get());
  }
  void put_copy(const std::string& data) {
    // Success means only that the data was queued. What the server thinks of the rows, a duplicate
    // key for instance, comes out in end_copy().
    if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1) throw failure(nullptr);
  }
  // Ends the COPY, abandoned when `abandon` is given; the server's first complaint is thrown.
  void end_copy(const char* abandon) {
    const bool sent = PQputCopyEnd(conn_, abandon) == 1;
    std::optional<Failure> first;
    if (!sent) first = failure(nullptr);
    // The results must be read until there are none left, or the connection will not take its next
    // command. The first failure is kept, and reading goes on.
    while (PGresult* raw = PQgetResult(conn_)) {
      Result result(raw, &PQclear);
      if (!first && PQresultStatus(raw) != PGRES_COMMAND_OK) first = failure(raw);
    }
    // An abandoned COPY always ends in an error from the server, so that one is expected and
    // dropped. It still fails the surrounding transaction, which the caller has to roll back.
    if (first && !abandon) throw *first;
  }

  // Statements without parameters, in the server's own SQL.
  Result simple(const char* sql) {
    return with_one_reconnect([&] { return PQexec(conn_, sql); });
  }
  Result simple(const std::string& sql) { return simple(sql.c_str()); }

  Failure failure(const PGresult* result) const {
    // Tested first because a lost connection leaves no SQLSTATE to go by. It also covers a null
    // `conn_`, which libpq reports as bad.
    if (PQstatus(conn_) != CONNECTION_OK) return lost(PQerrorMessage(conn_));
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // Class 23 is the standard's integrity violations: 23505 for a duplicate key, 23502 for a null
    // where none may be.
    const bool constraint = state && std::strncmp(state, "23", 2) == 0;
    return Failure(primary ? primary : trimmed(PQerrorMessage(conn_)), constraint, false,
                   std::string("PostgreSQL, SQLSTATE ") + (state ? state : "unknown"));
  }

 private:
  static std::string host_of(const std::string& uri) {
    char* error = nullptr;
    // A URI that cannot be parsed gives no options and no exception here, so the host falls back
    // to "localhost"; the failure itself comes from open().
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (error) PQfreemem(error);
    std::string host;
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
      if (std::strcmp(o->keyword, "host") == 0 && o->val) host = o->val;
    if (options) PQconninfoFree(options);
    return host.empty() ? "localhost" : host;
  }

  Failure lost(const std::string& reason) const {
    return Failure("The server " + host_ + " cannot be reached: " + trimmed(reason), false, true);
  }

  void open() {
    if (conn_) PQfinish(conn_);
    // Prepared statements die with their session. Clearing the map and raising the number makes
    // every statement's PreparedSlot stale at once.
    prepared_.clear();
    ++session_;
    conn_ = PQconnectdb(uri_.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      // The message is copied before PQfinish() frees it.
      const Failure failure = lost(PQerrorMessage(conn_));
      PQfinish(conn_);
      // Null marks "not connected": revive() tries again at the next statement and the destructor
      // has nothing to close. The clean-up is done here because a throw out of the constructor
      // would skip the destructor.
      conn_ = nullptr;
      throw failure;
    }
    // The forms the seam reads: UTF-8 text, reals that read back exactly, backslashes as written.
    Result set(PQexec(conn_,
                      "SET client_encoding = 'UTF8'; SET extra_float_digits = 1; "
                      "SET standard_conforming_strings = on; SET DateStyle = 'ISO'; "
                      "SET client_min_messages = warning"),
               &PQclear);
    // One check covers all the settings, since the server stops at the first that fails and that
    // error is the result.
    if (PQresultStatus(set.get()) != PGRES_COMMAND_OK) {
      const Failure refused = failure(set.get());
      PQfinish(conn_);
      conn_ = nullptr;
      throw refused;
    }
  }

  // A connection found broken outside a transaction is opened again and the statement tried once
  // more; inside one, the transaction is lost and the failure says so.
  template <class Run>
  Result with_one_reconnect(Run&& run) {
    for (int attempt = 0;; ++attempt) {
      // Never silently on a new connection half-way through a transaction: it is gone with the old one.
      if (writing_ && PQstatus(conn_) != CONNECTION_OK) throw lost(PQerrorMessage(conn_));
      revive();
      // Read before the run, because a connection lost during it no longer tells whether a
      // transaction was open.
      const bool idle = PQtransactionStatus(conn_) == PQTRANS_IDLE;
      Result result(run(), &PQclear);
      const ExecStatusType status = PQresultStatus(result.get());
      if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) return result;
      // Retried once at most, and only when no transaction was open. A statement the server
      // refused on a working connection is thrown at once.
      if (PQstatus(conn_) != CONNECTION_OK && idle && !writing_ && attempt == 0) continue;
      throw failure(result.get());
    }
  }

  std::string uri_;
  std::string host_;
  PGconn* conn_ = nullptr;
  bool writing_ = false;  // between begin_write and its commit or rollback
  unsigned cursors_ = 0;
  std::unordered_map<std::string, ServerSql> translations_;
  std::unordered_map<std::string, std::string> prepared_;
  unsigned session_ = 0;  // bumped at each (re)connection: statements prepared before are gone
};

// `server_` is declared before `values_`, and so initialised first, which sizing `values_` from it
// depends on.
PgStatement::PgStatement(PgConnection& db, const std::string& sql, bool streamed)
    : db_(db),
      server_(db.translated(sql)),
      values_(static_cast<std::size_t>(server_.parameters)),
      streamed_(streamed) {
  // The cursor is declared as plain SQL text through simple(), which has no way to pass values.
  if (streamed_ && server_.parameters > 0) throw Failure("A streamed read takes no parameters.", false);
}

void PgStatement::bind(int index, Value value) {
  if (index < 1 || index > server_.parameters) throw Failure("column index out of range", false);
  values_[index - 1] = std::move(value);
}

void PgStatement::run() {
  close_cursor();
  if (streamed_) {
    // A cursor lives until the end of its transaction: outside one it would be gone at once.
    if (!db_.usable_transaction()) throw Failure("A streamed read needs an open transaction.", false);
    // `cursor_` takes the name only after DECLARE succeeded, so close_cursor() never tries to
    // close a cursor that was not opened.
    const std::string name = db_.next_cursor();
    db_.simple("DECLARE " + name + " NO SCROLL CURSOR FOR " + server_.text);
    cursor_ = name;
    fetch();
    return;
  }
  result_ = db_.run_prepared(server_, values_, slot_);
  row_ = -1;
}

void PgStatement::fetch() {
  result_ = db_.simple("FETCH FORWARD " + std::to_string(kFetchRows) + " FROM " + cursor_);
  row_ = -1;
  // A short batch is the last: 25000 rows come as 10000, 10000 and 5000. Exactly 10000 rows need a
  // second fetch, which brings none and ends the read.
  fetched_all_ = PQntuples(result_.get()) < kFetchRows;
  // Closing the cursor leaves `result_` alone, so the last batch can still be read.
  if (fetched_all_) close_cursor();
}

void PgStatement::close_cursor() noexcept {
  if (cursor_.empty()) return;
  const std::string name = std::move(cursor_);
  // Emptied before CLOSE is sent, so a failing CLOSE is not tried again by the destructor.
  cursor_.clear();
  // A transaction already failed or gone has closed it.
  if (!db_.usable_transaction()) return;
  try {
    db_.simple("CLOSE " + name);
  } catch (const std::exception&) {
  }
}

bool PgStatement::step() {
  if (!result_) run();
  if (row_ + 1 >= PQntuples(result_.get())) {
    if (streamed_ && !fetched_all_) {
      fetch();
      // Goes at most one level deep: a fetch without rows sets `fetched_all_`, which ends the next
      // call.
      return step();
    }
    // Past the end, so a cell read after the last row is refused and another step() is false
    // again.
    row_ = PQntuples(result_.get());
    return false;
  }
  ++row_;
  return true;
}

std::int64_t PgStatement::exec() {
  run();
  // The server's count arrives as text: "INSERT 0 3" yields "3".
  return parse_whole(PQcmdTuples(result_.get()));
}

bool PgStatement::exec_unless_refused() {
  const bool nested = db_.in_transaction();
  // In PostgreSQL any error fails the whole transaction, so the statement gets a savepoint to
  // return to. Outside a transaction a refused statement is undone by itself.
  if (nested) db_.simple("SAVEPOINT refusable");
  try {
    exec();
  } catch (const Failure& failure) {
    // Other failures pass through with the savepoint still there; the transaction is then the
    // caller's to roll back.
    if (!failure.constraint_refusal()) throw;
    // Rolling back to a savepoint keeps it, so it is released as well; otherwise one would remain
    // for each refusal.
    if (nested) db_.simple("ROLLBACK TO SAVEPOINT refusable; RELEASE SAVEPOINT refusable");
    return false;
  }
  if (nested) db_.simple("RELEASE SAVEPOINT refusable");
  return true;
}

int PgStatement::column_count() const {
  // The columns are known only from a result, so before the first run there are none.
  if (!result_) return 0;
  return PQnfields(result_.get());
}

std::string PgStatement::column_name(int index) const {
  if (!result_ || index < 0 || index >= PQnfields(result_.get()))
    throw Failure("column index out of range", false);
  return PQfname(result_.get(), index);
}

// Without this check libpq would return a null pointer for a cell out of range, and building a
// string from it is undefined.
void PgStatement::check_cell(int index) const {
  if (!result_ || row_ < 0 || row_ >= PQntuples(result_.get()) || index < 0 ||
      index >= PQnfields(result_.get()))
    throw Failure("column index out of range", false);
}

bool PgStatement::is_null(int index) const {
  check_cell(index);
  return PQgetisnull(result_.get(), row_, index);
}

// The server's column type decides the kind of Value. A numeric becomes a double even when it is
// whole, and types not listed come back as the server's text. The cell is copied, so it outlives
// the next fetch().
Value PgStatement::column(int index) const {
  check_cell(index);
  if (PQgetisnull(result_.get(), row_, index)) return std::monostate{};
  const char* text = PQgetvalue(result_.get(), row_, index);
  switch (PQftype(result_.get(), index)) {
    case kInt2:
    case kInt4:
    case kInt8:
      return parse_whole(text);
    case kBool:
      // The server writes booleans as `t` and `f`; callers get 1 and 0.
      return std::int64_t{text[0] == 't' ? 1 : 0};
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return parse_real(text);
    default:
      return std::string(text, static_cast<std::size_t>(PQgetlength(result_.get(), row_, index)));
  }
}

std::string PgStatement::text(int index) const {
  check_cell(index);
  if (PQgetisnull(result_.get(), row_, index)) return {};
  switch (PQftype(result_.get(), index)) {
    case kBool:
      return PQgetvalue(result_.get(), row_, index)[0] == 't' ? "1" : "0";
    case kFloat4:
    case kFloat8:
    case kNumeric:
      // Rounded to 15 digits, unlike column(): 0.30000000000000004 reads "0.3" here. Whole numbers
      // take the default branch, as the server's digits are already the right text.
      return real_text(parse_real(PQgetvalue(result_.get(), row_, index)));
    default:
      return std::string(PQgetvalue(result_.get(), row_, index),
                         static_cast<std::size_t>(PQgetlength(result_.get(), row_, index)));
  }
}

PgCopySink::PgCopySink(PgConnection& db, const std::string& table, const std::vector<std::string>& columns)
    : db_(db), width_(columns.size()) {
  std::string sql = "COPY " + table + " (";
  // Table and column names enter the SQL unquoted, so they must be valid as the server spells
  // them: columns a and b of t give "COPY t (a, b) FROM STDIN".
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
  db_.begin_copy(sql + ") FROM STDIN");
}

PgCopySink::~PgCopySink() {
  if (!open_) return;
  try {
    // Reached when finish() was never called, for instance while an exception unwinds. The COPY
    // must still be ended, and nothing may be thrown from a destructor.
    db_.end_copy("the rows were abandoned");
  } catch (const std::exception&) {
  }
}

// Writes one line of COPY text: tabs between cells, `\N` for null, a newline at the end. A failure
// on a later cell leaves the start of the row in `buffer_`, so after a throw the sink must be
// dropped, not finished.
void PgCopySink::row(const std::vector<Value>& cells) {
  if (cells.size() != width_)
    throw Failure(
        "a row of " + std::to_string(cells.size()) + " cells for " + std::to_string(width_) + " columns",
        false);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) buffer_ += '\t';
    const Value& cell = cells[i];
    if (std::holds_alternative<std::monostate>(cell)) {
      buffer_ += "\\N";
    } else if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
      char digits[24];
      buffer_.append(digits, std::to_chars(digits, digits + sizeof digits, *whole).ptr);
    } else if (const auto* real = std::get_if<double>(&cell)) {
      if (std::isnan(*real)) {
        buffer_ += "NaN";
      } else if (std::isinf(*real)) {
        buffer_ += *real > 0 ? "Infinity" : "-Infinity";
      } else {
        char digits[32];
        buffer_.append(digits, std::to_chars(digits, digits + sizeof digits, *real).ptr);
      }
    } else {
      const std::string& text = std::get<std::string>(cell);
      if (text.find('\0') != std::string::npos)
        throw Failure("the server cannot store a text holding a NUL character", false);
      for (const char c : text) {
        switch (c) {
          case '\\':
            // Doubling the backslash keeps a text that reads `\N` from arriving as null. Tabs and
            // line breaks are escaped because bare ones would end the cell or the row.
            buffer_ += "\\\\";
            break;
          case '\n':
            buffer_ += "\\n";
            break;
          case '\r':
            buffer_ += "\\r";
            break;
          case '\t':
            buffer_ += "\\t";
            break;
          default:
            buffer_ += c;
        }
      }
    }
  }
  buffer_ += '\n';
  // Rows are gathered into pieces of about 1 MiB (1048576 bytes), so memory stays bounded however
  // many rows are copied. Only whole rows are sent.
  if (buffer_.size() >= (std::size_t{1} << 20)) {
    db_.put_copy(buffer_);
    buffer_.clear();
  }
}

void PgCopySink::finish() {
  if (!open_) return;
  // Cleared before anything can throw, so the destructor does not end the COPY a second time.
  open_ = false;
  if (!buffer_.empty()) {
    try {
      db_.put_copy(buffer_);
    } catch (...) {
      // Even after a failed send the COPY has to be ended to free the connection; the send's own
      // failure is the one that reaches the caller.
      db_.end_copy("the rows could not be sent");
      throw;
    }
  }
  buffer_.clear();
  // The server's verdict on all the rows arrives here, so without finish() nothing is stored.
  db_.end_copy(nullptr);
}

}  // namespace

// Connects at once; a server that cannot be reached throws a Failure with connection_lost() true.
std::unique_ptr<Connection> open_server(const std::string& uri) {
  return std::make_unique<PgConnection>(uri);
}

void revive_if_broken(Connection& db) {
  // For a file connection the cast gives null and nothing happens.
  if (auto* server = dynamic_cast<PgConnection*>(&db)) server->revive();
}

}  // namespace store::engine
