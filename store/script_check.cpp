#include "store/script_check.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/progress_report.h"
#include "store/raw_statement.h"
#include "store/script_reader.h"
#include "store/tables.h"

namespace store {
namespace {

constexpr int kTableCount = static_cast<int>(std::size(kBackupTables));
constexpr int kUsers = 6;
static_assert(std::string_view(kBackupTables[kUsers]) == "users");

// Functions that only compute a value from their arguments.
constexpr const char* kPureFunctions[] = {
    "abs",    "avg",          "char",    "coalesce", "count",  "date",     "datetime",  "format",
    "glob",   "group_concat", "hex",     "ifnull",   "iif",    "instr",    "julianday", "length",
    "like",   "likelihood",   "likely",  "lower",    "ltrim",  "max",      "min",       "nullif",
    "printf", "quote",        "replace", "round",    "rtrim",  "strftime", "substr",    "substring",
    "sum",    "time",         "total",   "trim",     "typeof", "unicode",  "unlikely",  "upper"};

// First keywords of statements that are never part of a backup, refused before the engine sees them:
// some of them would not reach the authorizer (DROP ... IF EXISTS of nothing, EXPLAIN).
constexpr const char* kRefusedKeywords[] = {"ALTER", "ANALYZE", "ATTACH", "CREATE",  "DETACH",
                                            "DROP",  "EXPLAIN", "PRAGMA", "REINDEX", "VACUUM"};

bool same_name(const char* a, const char* b) { return a && ::strcasecmp(a, b) == 0; }

int backup_table(const char* name) {
  for (int i = 0; i < kTableCount; ++i)
    if (same_name(name, kBackupTables[i])) return i;
  return -1;
}

bool in_main(const char* database) { return database && std::strcmp(database, "main") == 0; }

// The import's rule for one thing that a statement being prepared would do.
bool allowed(int action, const char* first, const char* second, const char* database) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
      return true;
    case SQLITE_READ:
      // A count of all rows is reported without its database.
      return (!database || in_main(database)) && backup_table(first) >= 0;
    case SQLITE_INSERT:
      return in_main(database) && backup_table(first) >= 0;
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      return in_main(database) && backup_table(first) >= 0 && backup_table(first) != kUsers;
    case SQLITE_FUNCTION:
      return std::any_of(std::begin(kPureFunctions), std::end(kPureFunctions),
                         [&](const char* name) { return same_name(second, name); });
    default:
      return false;
  }
}

int guarding_authorizer(void*, int action, const char* first, const char* second, const char* database,
                        const char*) {
  return allowed(action, first, second, database) ? SQLITE_OK : SQLITE_DENY;
}

// What the statement being prepared in the checking pass does, as the authorizer reports it.
struct Watch {
  bool internal = false;  // our own look-ups, allowed whatever they read
  bool denied = false;
  unsigned written = 0;  // bit per backup table
  bool inserts_users = false;
  void reset() {
    denied = false;
    written = 0;
    inserts_users = false;
  }
};

int watching_authorizer(void* context, int action, const char* first, const char* second,
                        const char* database, const char*) {
  auto& watch = *static_cast<Watch*>(context);
  if (watch.internal) return SQLITE_OK;
  if (!allowed(action, first, second, database)) {
    watch.denied = true;
    return SQLITE_DENY;
  }
  if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) {
    const int table = backup_table(first);
    watch.written |= 1u << table;
    if (action == SQLITE_INSERT && table == kUsers) watch.inserts_users = true;
  }
  return SQLITE_OK;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '$' || u >= 0x80;
}

// Past blanks and comments.
const char* skip_blanks(const char* p, const char* end) {
  while (p < end) {
    if (is_blank(*p)) {
      ++p;
    } else if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
      while (p < end && *p != '\n') ++p;
    } else if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
      const std::size_t close = std::string_view(p + 2, static_cast<std::size_t>(end - p - 2)).find("*/");
      p = close == std::string_view::npos ? end : p + 2 + close + 2;
    } else {
      break;
    }
  }
  return p;
}

// A literal value in the VALUES rows of a plain insert.
struct Literal {
  enum Kind { null, text, number, blob, cast_text } kind = null;
  const char* begin =
      nullptr;  // text: inside the quotes; blob, cast_text: the hex digits; number: with its sign
  const char* end = nullptr;
};

// Reads the statement shape that a backup is made of, token by token:
// INSERT [OR conflict] INTO [main.]table [(column, ...)] VALUES (literal, ...)[, (...)] [;]
// Anything else is left to the engine's own preparing.
class Lexer {
 public:
  Lexer(const char* begin, const char* end) : p_(begin), end_(end) {}

  const char* at() const { return p_; }
  bool at_end() {
    p_ = skip_blanks(p_, end_);
    return p_ == end_;
  }

  bool keyword(std::string_view word) {
    p_ = skip_blanks(p_, end_);
    if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if ((p_[i] & ~0x20) != word[i]) return false;  // the words are upper case
    if (p_ + word.size() < end_ && is_word_char(p_[word.size()])) return false;
    p_ += word.size();
    return true;
  }

  bool punct(char c) {
    p_ = skip_blanks(p_, end_);
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // A bare or quoted identifier, in lower case.
  bool identifier(std::string& out) {
    p_ = skip_blanks(p_, end_);
    out.clear();
    if (p_ == end_) return false;
    const char open = *p_;
    if (open == '"' || open == '`' || open == '[') {
      const char close = open == '[' ? ']' : open;
      for (const char* q = p_ + 1; q < end_; ++q) {
        if (*q != close) {
          out += lower(*q);
          continue;
        }
        if (close != ']' && q + 1 < end_ && q[1] == close) {
          out += close;
          ++q;
          continue;
        }
        p_ = q + 1;
        return !out.empty();
      }
      return false;
    }
    if (is_digit(open) || !is_word_char(open)) return false;
    while (p_ < end_ && is_word_char(*p_)) out += lower(*p_++);
    return true;
  }

  bool literal(Literal& out) {
    p_ = skip_blanks(p_, end_);
    if (p_ == end_) return false;
    const char c = *p_;
    if (c == '\'') {
      for (const char* q = p_ + 1; q < end_; ++q) {
        if (*q != '\'') continue;
        if (q + 1 < end_ && q[1] == '\'') {
          ++q;
          continue;
        }
        out = {Literal::text, p_ + 1, q};
        p_ = q + 1;
        return true;
      }
      return false;
    }
    if ((c == 'x' || c == 'X') && p_ + 1 < end_ && p_[1] == '\'') {
      const char* q = p_ + 2;
      while (q < end_ && std::isxdigit(static_cast<unsigned char>(*q))) ++q;
      if (q == end_ || *q != '\'' || (q - p_ - 2) % 2 != 0) return false;
      out = {Literal::blob, p_ + 2, q};
      p_ = q + 1;
      return true;
    }
    if (keyword("NULL")) {
      out = {Literal::null, nullptr, nullptr};
      return true;
    }
    // The export's form of a text holding a CR or a NUL: CAST(X'..' AS TEXT).
    if (keyword("CAST")) {
      Literal bytes;
      if (!punct('(') || !literal(bytes) || bytes.kind != Literal::blob || !keyword("AS") ||
          !keyword("TEXT") || !punct(')'))
        return false;
      out = {Literal::cast_text, bytes.begin, bytes.end};
      return true;
    }
    const char* q = p_;
    if (*q == '-' || *q == '+') ++q;
    const char* digits = q;
    while (q < end_ && is_digit(*q)) ++q;
    if (q < end_ && *q == '.') {
      ++q;
      while (q < end_ && is_digit(*q)) ++q;
    }
    if (q - digits == 0 || (q - digits == 1 && *digits == '.')) return false;
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      const char* exponent = q;
      while (q < end_ && is_digit(*q)) ++q;
      if (q == exponent) return false;
    }
    if (q < end_ && is_word_char(*q)) return false;  // 0x1F, 12abc: the engine's to read
    out = {Literal::number, p_, q};
    p_ = q;
    return true;
  }

 private:
  static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

  const char* p_;
  const char* end_;
};

int hex_digit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

std::string bytes_of(const Literal& value) {
  std::string bytes;
  for (const char* c = value.begin; c + 1 < value.end; c += 2)
    bytes += static_cast<char>(hex_digit(c[0]) * 16 + hex_digit(c[1]));
  return bytes;
}

std::string text_of(const Literal& value) {
  std::string out;
  if (value.kind == Literal::null) return "NULL";
  if (value.kind == Literal::cast_text) return bytes_of(value);
  if (value.kind != Literal::text) return std::string(value.begin, value.end);
  for (const char* c = value.begin; c < value.end; ++c) {
    out += *c;
    if (*c == '\'') ++c;  // a doubled quote
  }
  return out;
}

void bind_literal(sqlite3_stmt* statement, int index, const Literal& value) {
  switch (value.kind) {
    case Literal::null:
      sqlite3_bind_null(statement, index);
      return;
    case Literal::text: {
      const std::string text = text_of(value);
      sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
    case Literal::blob:
    case Literal::cast_text: {
      const std::string bytes = bytes_of(value);
      if (value.kind == Literal::blob)
        sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_text(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      return;
    }
    case Literal::number: {
      const char* begin = *value.begin == '+' ? value.begin + 1 : value.begin;
      std::int64_t whole = 0;
      if (std::find_if(begin, value.end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) ==
              value.end &&
          std::from_chars(begin, value.end, whole).ec == std::errc()) {
        sqlite3_bind_int64(statement, index, whole);
        return;
      }
      double real = 0;
      if (std::from_chars(begin, value.end, real).ec == std::errc::result_out_of_range) {
        // Beyond the doubles: as the engine reads it, infinite or zero by the exponent's sign.
        const char* e = std::find_if(begin, value.end, [](char c) { return c == 'e' || c == 'E'; });
        real = e + 1 < value.end && e[1] == '-' ? 0.0 : HUGE_VAL;
        if (*begin == '-') real = -real;
      }
      sqlite3_bind_double(statement, index, real);
      return;
    }
  }
}

// A backup table as the database holds it now.
struct TableShape {
  bool present = false;
  std::vector<std::string> columns;                    // lower case, in order
  std::vector<int> key;                                // columns of the primary key
  StatementHandle lookup{nullptr, &sqlite3_finalize};  // a row with the key ?1, ?2, ...
};

// A distinct insert shape, prepared once with the literals as parameters: the engine authorizes it as
// it would every statement of that shape.
struct Shape {
  enum State { allowed_shape, refused, fails } state = fails;
  int table = -1;
  int width = 0;
  std::vector<int> key_positions;  // per key column its place in a row, -1 when left out
  int name_position = -1;          // users: the username's place
  bool replaces = false;
};

constexpr std::size_t kShapesKept = 256;
constexpr std::chrono::milliseconds kReadHold{200};

class Checker {
 public:
  Checker(sqlite3* db, std::string digest) : db_(db) {
    result_.digest = std::move(digest);
    result_.outcome = {true, ""};
    sqlite3_set_authorizer(db_, watching_authorizer, &watch_);
    watch_.internal = true;
    for (int i = 0; i < kTableCount; ++i) read_shape(i);
    watch_.internal = false;
  }
  ~Checker() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(db_, guarding_authorizer, nullptr);
  }

  // The look-ups of keys share a read transaction for a short while at a time: one each would lock
  // and unlock the file every time. Letting go often lets a writer that waits for the file in.
  void hold_reads() {
    if (!sqlite3_get_autocommit(db_)) {
      if (std::chrono::steady_clock::now() - reads_began_ < kReadHold) return;
      if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(engine_message(db_));
    }
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) throw Error(engine_message(db_));
    reads_began_ = std::chrono::steady_clock::now();
  }
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // False when the statement in [begin, end) is refused; the result then says which.
  bool statement(const char* begin, const char* end) {
    const char* start = skip_blanks(begin, end);
    if (start == end) return true;
    const char* word_end = start;
    while (word_end < end && is_word_char(*word_end)) ++word_end;
    const auto length = static_cast<std::size_t>(word_end - start);
    for (const char* word : kRefusedKeywords)
      if (std::strlen(word) == length && ::strncasecmp(start, word, length) == 0) return refuse(start, end);
    if (auto verdict = plain_insert(start, end)) return *verdict;
    return prepared(start, end);
  }

  ScriptCheck result() {
    for (int i = 0; i < kTableCount; ++i)
      if (changes_[i].rows > 0 || changes_[i].other_statements > 0) {
        changes_[i].table = kBackupTables[i];
        result_.tables.push_back(changes_[i]);
      }
    return std::move(result_);
  }

 private:
  void read_shape(int table) {
    TableShape& shape = tables_[table];
    const std::optional<StoredTable> stored = find_table(db_, kBackupTables[table]);
    if (!stored) return;
    shape.present = true;
    const StatementHandle info =
        prepare(db_, "SELECT lower(name), pk FROM pragma_table_info(?1) ORDER BY cid");
    sqlite3_bind_text(info.get(), 1, stored->name.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::pair<int, int>> key;  // (place in the key, column)
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
      shape.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)));
      if (const int pk = sqlite3_column_int(info.get(), 1); pk > 0)
        key.emplace_back(pk, static_cast<int>(shape.columns.size()) - 1);
    }
    if (rc != SQLITE_DONE) throw Error(engine_message(db_));
    std::sort(key.begin(), key.end());
    if (key.empty()) return;  // nothing can be replaced by key
    std::string sql = "SELECT 1 FROM main.\"" + stored->name + "\" WHERE ";
    for (std::size_t i = 0; i < key.size(); ++i) {
      shape.key.push_back(key[i].second);
      sql += (i ? " AND \"" : "\"") + shape.columns[key[i].second] + "\" = ?" + std::to_string(i + 1);
    }
    shape.lookup = prepare(db_, sql);
  }

  bool refuse(const char* start, const char* end) {
    while (end > start && is_blank(end[-1])) --end;  // the last statement of a file may end in blanks
    std::string shown;
    int characters = 0;
    for (const char* c = start; c < end; ++c) {
      if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80 && ++characters > 60) break;
      shown += *c;
    }
    result_.outcome = {false, "Import failed: not allowed in a backup: " + shown};
    return false;
  }

  // A statement of the backup's own shape: nothing when it is not one.
  std::optional<bool> plain_insert(const char* start, const char* end) {
    Lexer lexer(start, end);
    bool replaces = false;
    if (lexer.keyword("REPLACE")) {
      replaces = true;
    } else if (lexer.keyword("INSERT")) {
      if (lexer.keyword("OR")) {
        if (lexer.keyword("REPLACE")) {
          replaces = true;
        } else if (!lexer.keyword("ROLLBACK") && !lexer.keyword("ABORT") && !lexer.keyword("FAIL") &&
                   !lexer.keyword("IGNORE")) {
          return std::nullopt;
        }
      }
    } else {
      return std::nullopt;
    }
    if (!lexer.keyword("INTO") || !lexer.identifier(word_)) return std::nullopt;
    if (lexer.punct('.')) {
      if (word_ != "main" || !lexer.identifier(word_)) return std::nullopt;
    }
    const int table = backup_table(word_.c_str());
    if (table < 0 || !tables_[table].present) return std::nullopt;
    columns_.clear();
    if (lexer.punct('(')) {
      do {
        if (!lexer.identifier(word_)) return std::nullopt;
        columns_.push_back(word_);
      } while (lexer.punct(','));
      if (!lexer.punct(')')) return std::nullopt;
    }
    if (!lexer.keyword("VALUES")) return std::nullopt;
    std::string key(start, lexer.at());
    values_.clear();
    int width = -1;
    do {
      if (!lexer.punct('(')) return std::nullopt;
      int in_row = 0;
      do {
        Literal value;
        if (!lexer.literal(value)) return std::nullopt;
        values_.push_back(value);
        ++in_row;
      } while (lexer.punct(','));
      if (!lexer.punct(')') || (width >= 0 && in_row != width)) return std::nullopt;
      width = in_row;
    } while (lexer.punct(','));
    lexer.punct(';');
    if (!lexer.at_end()) return std::nullopt;

    const std::size_t rows = values_.size() / static_cast<std::size_t>(width);
    key += " (?";
    for (int i = 1; i < width; ++i) key += ",?";
    key += ')';
    key += " x" + std::to_string(rows);
    auto found = shapes_.find(key);
    if (found == shapes_.end()) {
      if (shapes_.size() >= kShapesKept) shapes_.clear();
      found = shapes_.emplace(key, make_shape(start, lexer.at(), table, width, rows, replaces)).first;
    }
    const Shape& shape = found->second;
    if (shape.state == Shape::refused) return refuse(start, end);
    if (shape.state == Shape::fails) return std::nullopt;  // as the engine prepares it

    TableShape& stored = tables_[shape.table];
    TableChanges& changes = changes_[shape.table];
    for (std::size_t row = 0; row < rows; ++row) {
      const Literal* values = values_.data() + row * static_cast<std::size_t>(width);
      ++changes.rows;
      const bool users = shape.table == kUsers;
      if (!shape.replaces && !users) continue;
      if (!exists(stored, shape, values)) {
        if (users) account(result_.accounts_added, values[shape.name_position]);
        continue;
      }
      if (!shape.replaces) continue;
      ++changes.replaced;
      if (users) account(result_.accounts_changed, values[shape.name_position]);
    }
    return true;
  }

  // Prepares the shape with parameters in place of the literals, with the authorizer watching.
  Shape make_shape(const char* start, const char* values_end, int table, int width, std::size_t rows,
                   bool replaces) {
    Shape shape;
    shape.table = table;
    shape.width = width;
    shape.replaces = replaces;
    std::string sql(start, values_end);  // up to and with the VALUES keyword
    for (std::size_t row = 0; row < rows; ++row) {
      sql += row ? ",(" : " (";
      for (int i = 0; i < width; ++i) sql += i ? ",?" : "?";
      sql += ')';
    }
    watch_.reset();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size() + 1), &raw, nullptr);
    const StatementHandle prepared(raw, &sqlite3_finalize);
    if (watch_.denied) {
      shape.state = Shape::refused;
      return shape;
    }
    if (rc != SQLITE_OK || !raw || watch_.written != (1u << table)) return shape;

    const TableShape& stored = tables_[table];
    const auto place_of = [&](int column) -> int {
      if (columns_.empty()) return column < width ? column : -1;
      const auto at = std::find(columns_.begin(), columns_.end(), stored.columns[column]);
      return at == columns_.end() ? -1 : static_cast<int>(at - columns_.begin());
    };
    for (const int column : stored.key) shape.key_positions.push_back(place_of(column));
    if (table == kUsers) {
      // Accounts are named before the import runs: only by their name given as a plain value.
      const auto name = std::find(stored.columns.begin(), stored.columns.end(), "username");
      shape.name_position =
          name == stored.columns.end() ? -1 : place_of(static_cast<int>(name - stored.columns.begin()));
      if (shape.name_position < 0) {
        shape.state = Shape::refused;
        return shape;
      }
    }
    shape.state = Shape::allowed_shape;
    return shape;
  }

  bool exists(TableShape& stored, const Shape& shape, const Literal* values) {
    if (!stored.lookup) return false;
    for (std::size_t i = 0; i < shape.key_positions.size(); ++i) {
      // A key column left out gets a new rowid or a null, which replaces nothing.
      if (shape.key_positions[i] < 0) return false;
      bind_literal(stored.lookup.get(), static_cast<int>(i) + 1, values[shape.key_positions[i]]);
    }
    const int rc = sqlite3_step(stored.lookup.get());
    sqlite3_reset(stored.lookup.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw Error(engine_message(db_));
    return rc == SQLITE_ROW;
  }

  void account(std::vector<std::string>& list, const Literal& name) {
    const std::string text = text_of(name);
    for (const auto* known : {&result_.accounts_added, &result_.accounts_changed})
      if (std::find(known->begin(), known->end(), text) != known->end()) return;
    if (result_.accounts_added.size() + result_.accounts_changed.size() >= kAccountsListed) {
      ++result_.accounts_not_listed;
      return;
    }
    list.push_back(text);
  }

  // Any other statement, prepared by the engine as it is, with the authorizer watching.
  bool prepared(const char* start, const char* end) {
    for (const char* p = start; p < end;) {
      watch_.reset();
      sqlite3_stmt* raw = nullptr;
      const char* tail = nullptr;
      const int rc = sqlite3_prepare_v2(db_, p, -1, &raw, &tail);  // NUL-terminated at `end`
      const StatementHandle statement(raw, &sqlite3_finalize);
      if (watch_.denied) return refuse(skip_blanks(p, end), end);
      if (rc != SQLITE_OK) {
        // The engine refuses some writes (of the schema table, of a table that does not exist) before
        // asking the authorizer; they are refused here all the same. Any other statement that does not
        // prepare fails when it runs, as it would have without the check, and ends the import there.
        return writes_elsewhere(skip_blanks(p, end), end) ? refuse(skip_blanks(p, end), end) : true;
      }
      if (!raw) return true;
      if (watch_.inserts_users) return refuse(skip_blanks(p, end), end);
      for (int i = 0; i < kTableCount; ++i)
        if (watch_.written & (1u << i)) ++changes_[i].other_statements;
      p = tail;
    }
    return true;
  }

  // Whether the statement writes a table by name that is not one of the backup tables.
  static bool writes_elsewhere(const char* start, const char* end) {
    Lexer lexer(start, end);
    const auto conflict_clause = [&] {
      if (lexer.keyword("OR"))
        for (const char* word : {"REPLACE", "ROLLBACK", "ABORT", "FAIL", "IGNORE"})
          if (lexer.keyword(word)) break;
    };
    if (lexer.keyword("UPDATE")) {
      conflict_clause();
    } else if (lexer.keyword("DELETE")) {
      if (!lexer.keyword("FROM")) return false;
    } else if (lexer.keyword("INSERT")) {
      conflict_clause();
      if (!lexer.keyword("INTO")) return false;
    } else if (lexer.keyword("REPLACE")) {
      if (!lexer.keyword("INTO")) return false;
    } else {
      return false;
    }
    std::string name;
    if (!lexer.identifier(name)) return false;
    if (lexer.punct('.')) {
      if (name != "main") return true;
      if (!lexer.identifier(name)) return false;
    }
    return backup_table(name.c_str()) < 0;
  }

  sqlite3* db_;
  std::chrono::steady_clock::time_point reads_began_;
  Watch watch_;
  TableShape tables_[kTableCount];
  TableChanges changes_[kTableCount];
  std::unordered_map<std::string, Shape> shapes_;
  ScriptCheck result_;
  // Reused from statement to statement.
  std::string word_;
  std::vector<std::string> columns_;
  std::vector<Literal> values_;
};

}  // namespace

void guard_import_connection(sqlite3* db) {
  const auto set = [&](int option, int value, const char* what) {
    int now = -1;
    if (sqlite3_db_config(db, option, value, &now) != SQLITE_OK || now != value)
      throw Error(std::string("the database engine cannot ") + what);
  };
  set(SQLITE_DBCONFIG_DEFENSIVE, 1, "refuse writes that would damage the file");
  set(SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, "turn off its FTS3 tokenizer function");
  set(SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, "distrust functions named in the schema");
  set(SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, "turn off loading extensions");
  set(SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, "turn off triggers");
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  if (sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1) != 0)
    throw Error("the database engine cannot refuse attached files");
  if (sqlite3_set_authorizer(db, guarding_authorizer, nullptr) != SQLITE_OK)
    throw Error("the database engine cannot check statements before they run");
}

ScriptCheck check_script(sqlite3* db, ScriptReader& script, ProgressReport& progress) {
  Checker checker(db, script.digest());
  std::uint64_t statements = 0;
  for (std::int64_t pos = 0; pos < script.size();) {
    script.forget_before(pos);
    progress.at(pos);
    const std::int64_t stop = script.statement_end(pos);
    const char* text = script.terminated(pos, stop);
    if ((++statements & 1023) == 1) checker.hold_reads();
    if (!checker.statement(text, text + (stop - pos))) return checker.result();
    pos = stop;
  }
  return checker.result();
}

}  // namespace store
