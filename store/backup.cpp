#include "store/backup.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/dates.h"
#include "common/text_forms.h"
#include "store/connection.h"

namespace store {
namespace {

#ifdef _WIN32
constexpr std::string_view kLineBreak = "\r\n";
#else
constexpr std::string_view kLineBreak = "\n";
#endif

constexpr const char* kExportedTables[] = {"students",    "student_attendance", "fees", "courses",
                                           "course_fees", "teachers",           "users"};

// A batch of a batched import ends after this many statements or this long, whichever comes first:
// the write lock is let go between batches, so another copy of the program waiting for it gets its
// turn well within its 5 s. Fewer, larger batches write the changed index pages fewer times.
constexpr int kBatchStatements = 50000;
constexpr std::chrono::milliseconds kBatchDuration{500};

[[noreturn]] void fail_on_file(const char* what, const std::string& path, int error) {
  throw Error(std::string(what) + " " + path + ": " + std::strerror(error));
}

// Offset of the first byte that does not belong to well-formed UTF-8, or npos.
std::size_t invalid_utf8_at(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte: no overlong forms, no surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (text.size() - i < length) return i;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

// ---- export ----

void append_hex_literal(std::string& out, const unsigned char* bytes, int size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "X'";
  for (int i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  out += '\'';
}

void append_text(std::string& out, std::string_view text) {
  // The import reads a CR as a line break and refuses a NUL byte or broken UTF-8; such a text is
  // written as its bytes, so that it loads back exactly as stored.
  if (text.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos ||
      invalid_utf8_at(text) != std::string_view::npos) {
    out += "CAST(";
    append_hex_literal(out, reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int>(text.size()));
    out += " AS TEXT)";
    return;
  }
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
}

void append_value(std::string& out, const SQLite::Column& column) {
  switch (column.getType()) {
    case SQLITE_INTEGER: {
      char buffer[24];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, column.getInt64()).ptr;
      out.append(buffer, end);
      return;
    }
    case SQLITE_FLOAT: {
      const double value = column.getDouble();
      // 1e999 is too large for a double, so the engine reads it back as the same infinity.
      if (std::isinf(value))
        out += value > 0 ? "1e999" : "-1e999";
      else if (std::isnan(value))
        out += "NULL";  // the engine stores NaN as NULL, so none can be read; kept for safety
      else
        out += common::plain_decimal(value);
      return;
    }
    case SQLITE_TEXT:
      append_text(out, std::string_view(column.getText(), static_cast<std::size_t>(column.getBytes())));
      return;
    case SQLITE_BLOB:
      append_hex_literal(out, static_cast<const unsigned char*>(column.getBlob()), column.getBytes());
      return;
    default:
      out += "NULL";
  }
}

class BackupText {
 public:
  void entry(std::string_view text) {
    if (!text_.empty()) text_ += kLineBreak;
    text_ += text;
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

void add_table(SQLite::Database& db, const char* table, BackupText& backup) {
  // Only a missing table is skipped. Any other failure to read (a lock held past the wait, a damaged
  // file) fails the export: a backup silently missing a table must not be reported as written.
  if (!db.tableExists(table)) {
    backup.entry(std::string("-- Skipped table: ") + table + " (not found)");
    return;
  }
  SQLite::Statement rows(db, std::string("SELECT * FROM \"") + table + "\" ORDER BY rowid");
  const int columns = rows.getColumnCount();
  std::string prefix = std::string("INSERT OR REPLACE INTO ") + table + " (";
  for (int i = 0; i < columns; ++i) {
    if (i > 0) prefix += ", ";
    prefix += rows.getColumnName(i);
  }
  prefix += ") VALUES (";

  std::string inserts;
  std::int64_t count = 0;
  while (rows.executeStep()) {
    inserts += kLineBreak;
    inserts += prefix;
    for (int i = 0; i < columns; ++i) {
      if (i > 0) inserts += ", ";
      append_value(inserts, rows.getColumn(i));
    }
    inserts += ");";
    ++count;
  }
  backup.entry(std::string(kLineBreak) + "-- Table: " + table);
  backup.entry("-- Rows: " + std::to_string(count));
  backup.text() += inserts;
}

std::string build_backup(SQLite::Database& db) {
  BackupText backup;
  backup.entry("-- Orvinta Database Export");
  backup.entry("-- Exported on: " + common::date_time_24h(common::now_local()));
  backup.entry("-- " + std::string(45, '=') + std::string(kLineBreak));
  // One read transaction, so that every table is read as of the same moment while another copy writes.
  SQLite::Transaction snapshot(db, SQLite::TransactionBehavior::DEFERRED);
  for (const char* table : kExportedTables) add_table(db, table, backup);
  snapshot.commit();
  return std::move(backup.text());
}

// Writes the whole text into a new file beside the target and only then renames it over the target,
// so that a failed write (a full disk, a lost device) leaves an existing backup as it was and no
// truncated one behind.
void replace_file(const std::string& filepath, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A link is followed to the file it names, as writing in place would.
  fs::path target = fs::weakly_canonical(fs::path(filepath), error);
  if (error) target = filepath;
  struct stat existing {};
  const bool replaces = ::stat(target.c_str(), &existing) == 0;

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = target.string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) fail_on_file("cannot create", filepath, errno);
  }
  const auto give_up = [&](int saved) {
    ::close(fd);
    ::unlink(temporary.c_str());
    fail_on_file("cannot write", filepath, saved);
  };
  if (replaces && S_ISREG(existing.st_mode)) (void)::fchmod(fd, existing.st_mode & 07777);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      give_up(errno);
    }
    done += static_cast<std::size_t>(written);
  }
  if (::fsync(fd) != 0) give_up(errno);
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    fail_on_file("cannot write", filepath, saved);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    fail_on_file("cannot replace", filepath, saved);
  }
}

// ---- import ----

std::string read_script(const std::string& filepath) {
  const int fd = ::open(filepath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_on_file("cannot open", filepath, errno);
  std::string raw;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) raw.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      fail_on_file("cannot read", filepath, saved);
    }
    if (got == 0) break;
    raw.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);

  if (const std::size_t at = invalid_utf8_at(raw); at != std::string::npos) {
    char where[96];
    std::snprintf(where, sizeof where, "the file is not valid UTF-8 text (byte 0x%02X at offset %zu)",
                  static_cast<unsigned char>(raw[at]), at);
    throw Error(where);
  }
  // The engine takes a NUL byte for the end of the script, which would drop the rest unseen.
  if (const std::size_t at = raw.find('\0'); at != std::string::npos)
    throw Error("the file holds a NUL character at offset " + std::to_string(at));

  // CR LF, CR and LF all read as one line break.
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      text += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      text += raw[i];
    }
  }
  return text;
}

// True when the statement text, after blanks and comments, begins with the keyword INSERT.
bool is_insert(const char* pos, const char* end) {
  while (pos < end) {
    if (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\f' || *pos == '\r') {
      ++pos;
    } else if (end - pos >= 2 && pos[0] == '-' && pos[1] == '-') {
      while (pos < end && *pos != '\n') ++pos;
    } else if (end - pos >= 2 && pos[0] == '/' && pos[1] == '*') {
      const std::size_t close = std::string_view(pos + 2, static_cast<std::size_t>(end - pos - 2)).find("*/");
      pos = close == std::string_view::npos ? end : pos + 2 + close + 2;
    } else {
      break;
    }
  }
  if (end - pos < 6 || ::strncasecmp(pos, "INSERT", 6) != 0) return false;
  if (end - pos == 6) return true;
  const auto after = static_cast<unsigned char>(pos[6]);
  return !(std::isalnum(after) || after == '_' || after == '$' || after >= 0x80);
}

using StatementHandle = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

std::string engine_message(sqlite3* db) { return sqlite3_errmsg(db); }

// Runs the statements of [begin, end) in order and stops at the first that fails; gives its text.
// `end` is the end of the NUL-terminated script or the start of one of its statements.
//
// Batched, runs of INSERT statements that the script itself has not put inside a transaction are
// grouped into transactions of our own. This is equivalent to committing after every statement:
// - a failing INSERT leaves the batch open and does to it what it does alone (its changes undone, or
//   kept up to the failing row under OR FAIL), so committing the batch keeps exactly what one-by-one
//   commits would have kept;
// - a failure that takes the whole batch with it (a ROLLBACK conflict clause, a trigger's
//   RAISE(ROLLBACK), a full disk) is noticed because no transaction is open any more; the batch's
//   earlier statements, which all succeeded on the same rows, are then run again the same way (a
//   failure among them shortens the range, so this ends);
// - every other statement (BEGIN, COMMIT, DDL, PRAGMA, ...) runs after the batch has been committed,
//   outside any transaction of ours, and inserts inside the script's own transaction are not batched.
// Only a commit of ours that fails (storage trouble) differs: the batch is lost instead of part of it,
// and the import reports the failure either way.
std::optional<std::string> run_script(sqlite3* db, const char* begin, const char* end, bool batched) {
  const char* batch_start = nullptr;  // the first statement of the open batch, if one is open
  int batch_size = 0;
  std::chrono::steady_clock::time_point batch_began;
  const auto commit_batch = [&]() -> std::optional<std::string> {
    if (!batch_start) return std::nullopt;
    batch_start = nullptr;
    batch_size = 0;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return engine_message(db);
    return std::nullopt;
  };

  for (const char* pos = begin; pos < end;) {
    sqlite3_stmt* raw = nullptr;
    const char* next = nullptr;
    // The script ends in a NUL and holds none before it; a length would make the engine copy the
    // whole rest of the script for every statement.
    if (sqlite3_prepare_v2(db, pos, -1, &raw, &next) != SQLITE_OK) {
      const std::string failure = engine_message(db);
      if (auto failed = commit_batch()) return failed;
      return failure;
    }
    StatementHandle statement(raw, &sqlite3_finalize);
    if (!statement) {  // only blanks and comments were left
      pos = next;
      continue;
    }

    const bool batchable = batched && is_insert(pos, next);
    if (!batchable || batch_size == kBatchStatements ||
        (batch_start && std::chrono::steady_clock::now() - batch_began >= kBatchDuration)) {
      if (auto failed = commit_batch()) return failed;
    }
    if (batchable && !batch_start && sqlite3_get_autocommit(db)) {
      if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return engine_message(db);
      batch_start = pos;
      batch_began = std::chrono::steady_clock::now();
    }

    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement.get());  // returned rows are discarded
    if (rc != SQLITE_DONE) {
      const std::string failure = engine_message(db);
      statement.reset();
      if (batch_start && sqlite3_get_autocommit(db)) {
        const char* replay = batch_start;
        batch_start = nullptr;
        batch_size = 0;
        if (auto failed = run_script(db, replay, pos, true)) return failed;
      } else if (auto failed = commit_batch()) {
        return failed;
      }
      return failure;
    }
    if (batch_start) ++batch_size;
    pos = next;
  }
  return commit_batch();
}

}  // namespace

Outcome export_sql_file(const std::string& filepath) {
  try {
    std::string backup;
    {
      SQLite::Database db = get_connection();
      backup = build_backup(db);
    }
    replace_file(filepath, backup);
    return {true, "Database exported to " + filepath};
  } catch (const std::exception& failure) {
    return {false, std::string("Export failed: ") + failure.what()};
  }
}

Outcome import_sql_file(const std::string& filepath, ScriptRun run) {
  try {
    SQLite::Database db = get_connection();
    sqlite3* handle = db.getHandle();
    // A page cache of this connection only, large enough for the indexes of a big backup: the
    // statements then rarely wait on the file. Nothing stored depends on it.
    sqlite3_exec(handle, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    std::optional<std::string> failure;
    try {
      const std::string script = read_script(filepath);
      failure = run_script(handle, script.data(), script.data() + script.size(), run == ScriptRun::batched);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    // A transaction the script began and left open is committed on success and rolled back on failure.
    if (!failure && !sqlite3_get_autocommit(handle) &&
        sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      failure = engine_message(handle);
    if (failure) {
      if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
      return {false, "Import failed: " + *failure};
    }
    return {true, "SQL file imported successfully."};
  } catch (const std::exception& failure) {
    return {false, std::string("Import failed: ") + failure.what()};
  }
}

}  // namespace store
