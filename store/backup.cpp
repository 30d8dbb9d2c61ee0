#include "store/backup.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include <vector>

#include "common/dates.h"
#include "common/text_forms.h"
#include "store/connection.h"

namespace store {
namespace {

#ifdef _WIN32
constexpr char kLineBreak[] = "\r\n";
#else
constexpr char kLineBreak[] = "\n";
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

// ---- progress ----

// Hands the work done to the caller's callback every `step` units at most, so that a long file costs
// a few hundred calls, not one per row or statement.
class ProgressReport {
 public:
  ProgressReport(const Progress& progress, std::int64_t total)
      : progress_(progress), total_(total), step_(std::max<std::int64_t>(1, total / 500)) {
    if (progress_) call(0);
  }
  void at(std::int64_t done) {
    if (progress_ && done - reported_ >= step_) call(std::min(done, total_));
  }
  void finish() {
    if (progress_) call(total_);
  }

 private:
  // A throwing callback ends the program rather than leave a script half run and unreported.
  void call(std::int64_t done) noexcept {
    reported_ = done;
    progress_(done, total_);
  }

  const Progress& progress_;
  std::int64_t total_;
  std::int64_t step_;
  std::int64_t reported_ = 0;
};

using StatementHandle = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

std::string engine_message(sqlite3* db) { return sqlite3_errmsg(db); }

StatementHandle prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &raw, nullptr) != SQLITE_OK)
    throw Error(engine_message(db));
  return StatementHandle(raw, &sqlite3_finalize);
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
  // Most texts are plain ASCII without quotes: copied whole.
  bool needs_care = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    needs_care |= byte == '\'' || byte == '\r' || byte == 0 || byte >= 0x80;
  }
  if (!needs_care) {
    out += '\'';
    out += text;
    out += '\'';
    return;
  }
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
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
}

void append_value(std::string& out, sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER: {
      char buffer[24];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_int64(row, column)).ptr;
      out.append(buffer, end);
      return;
    }
    case SQLITE_FLOAT: {
      const double value = sqlite3_column_double(row, column);
      // Too large for a double, so the engine reads them back as the same infinities.
      if (std::isinf(value))
        out += value > 0 ? "9e999" : "-9e999";
      else if (std::isnan(value))
        out += "NULL";  // the engine stores NaN as NULL, so none can be read; kept for safety
      else
        out += common::plain_decimal(value);
      return;
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
      append_text(out, std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))));
      return;
    }
    case SQLITE_BLOB: {
      const void* blob = sqlite3_column_blob(row, column);
      append_hex_literal(out, static_cast<const unsigned char*>(blob), sqlite3_column_bytes(row, column));
      return;
    }
    default:
      out += "NULL";
  }
}

// The backup as consecutive pieces of text, written one after another: the inserts of a table are
// rendered before its row count is known, and need not be copied behind it.
using BackupText = std::vector<std::string>;

// The row counts that progress is measured against; nothing for a table that could not be counted,
// whose rows then do not move the progress on. Counting never fails the export.
std::vector<std::optional<std::int64_t>> count_rows(sqlite3* db) {
  std::vector<std::optional<std::int64_t>> counts;
  for (const char* table : kExportedTables) {
    sqlite3_stmt* raw = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM \"") + table + "\"";
    std::optional<std::int64_t> count;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) == SQLITE_OK && raw) {
      StatementHandle statement(raw, &sqlite3_finalize);
      if (sqlite3_step(raw) == SQLITE_ROW) count = sqlite3_column_int64(raw, 0);
    }
    counts.push_back(count);
  }
  return counts;
}

void add_table(SQLite::Database& db, const char* table, bool counted, BackupText& backup,
               std::int64_t& rows_done, ProgressReport& progress) {
  // Only a missing table is skipped. Any other failure to read (a lock held past the wait, a damaged
  // file) fails the export: a backup silently missing a table must not be reported as written.
  if (!db.tableExists(table)) {
    backup.push_back(std::string(kLineBreak) + "-- Skipped table: " + table + " (not found)");
    return;
  }
  sqlite3* handle = db.getHandle();
  const StatementHandle rows = prepare(handle, std::string("SELECT * FROM \"") + table + "\" ORDER BY rowid");
  const int columns = sqlite3_column_count(rows.get());
  std::string prefix = std::string(kLineBreak) + "INSERT OR REPLACE INTO " + table + " (";
  for (int i = 0; i < columns; ++i) {
    if (i > 0) prefix += ", ";
    prefix += sqlite3_column_name(rows.get(), i);
  }
  prefix += ") VALUES (";

  const std::size_t head = backup.size();
  backup.emplace_back();
  std::string& inserts = backup.emplace_back();
  std::int64_t count = 0;
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    inserts += prefix;
    for (int i = 0; i < columns; ++i) {
      if (i > 0) inserts += ", ";
      append_value(inserts, rows.get(), i);
    }
    inserts += ");";
    ++count;
    if (counted) progress.at(++rows_done);
  }
  if (rc != SQLITE_DONE) throw Error(engine_message(handle));
  backup[head] = std::string(kLineBreak) + kLineBreak + "-- Table: " + table + kLineBreak +
                 "-- Rows: " + std::to_string(count);
}

BackupText build_backup(SQLite::Database& db, const Progress& callback,
                        std::optional<ProgressReport>& progress) {
  BackupText backup;
  backup.push_back(std::string("-- Orvinta Database Export") + kLineBreak +
                   "-- Exported on: " + common::date_time_24h(common::now_local()) + kLineBreak + "-- " +
                   std::string(45, '=') + kLineBreak);
  // One read transaction, so that every table is read as of the same moment while another copy writes.
  SQLite::Transaction snapshot(db, SQLite::TransactionBehavior::DEFERRED);
  std::vector<std::optional<std::int64_t>> counts(std::size(kExportedTables));
  if (callback) counts = count_rows(db.getHandle());
  std::int64_t total = 1;  // putting the file in place
  for (const auto& count : counts) total += count.value_or(0);
  progress.emplace(callback, total);
  std::int64_t rows_done = 0;
  for (std::size_t i = 0; i < std::size(kExportedTables); ++i)
    add_table(db, kExportedTables[i], counts[i].has_value(), backup, rows_done, *progress);
  snapshot.commit();
  return backup;
}

// Writes the whole text into a new file beside the target and only then renames it over the target,
// so that a failed write (a full disk, a lost device) leaves an existing backup as it was and no
// truncated one behind.
void replace_file(const std::string& filepath, const BackupText& text) {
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
  for (const std::string& piece : text) {
    for (std::size_t done = 0; done < piece.size();) {
      const ssize_t written = ::write(fd, piece.data() + done, piece.size() - done);
      if (written < 0) {
        if (errno == EINTR) continue;
        give_up(errno);
      }
      done += static_cast<std::size_t>(written);
    }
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
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) text.reserve(static_cast<std::size_t>(info.st_size));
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
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);

  if (const std::size_t at = invalid_utf8_at(text); at != std::string::npos) {
    char where[96];
    std::snprintf(where, sizeof where, "the file is not valid UTF-8 text (byte 0x%02X at offset %zu)",
                  static_cast<unsigned char>(text[at]), at);
    throw Error(where);
  }
  // The engine takes a NUL byte for the end of the script, which would drop the rest unseen.
  if (const std::size_t at = text.find('\0'); at != std::string::npos)
    throw Error("the file holds a NUL character at offset " + std::to_string(at));

  // CR LF, CR and LF all read as one line break; done in place, as the text only shrinks.
  std::size_t from = text.find('\r');
  if (from == std::string::npos) return text;
  std::size_t to = from;
  while (from < text.size()) {
    if (text[from] == '\r') {
      text[to++] = '\n';
      from += from + 1 < text.size() && text[from + 1] == '\n' ? 2 : 1;
      continue;
    }
    std::size_t next = text.find('\r', from);
    if (next == std::string::npos) next = text.size();
    std::memmove(text.data() + to, text.data() + from, next - from);
    to += next - from;
    from = next;
  }
  text.resize(to);
  return text;
}

// How a statement of the script may share a transaction of ours with its neighbours.
enum class Joins {
  never,         // transaction control, PRAGMA, VACUUM, ATTACH, DDL, ...: runs on its own
  open_batch,    // a read: joins a batch already open, but never takes the write lock by itself
  starts_batch,  // a change of rows: joins a batch or begins one
};

// The first keyword of the statement, after blanks and comments.
std::string_view first_keyword(const char* pos, const char* end) {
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
  const char* word = pos;
  while (pos < end && (std::isalpha(static_cast<unsigned char>(*pos)) != 0)) ++pos;
  // A keyword is followed by neither a letter nor a digit nor an identifier character.
  if (pos < end) {
    const auto after = static_cast<unsigned char>(*pos);
    if (std::isalnum(after) || after == '_' || after == '$' || after >= 0x80) return {};
  }
  return {word, static_cast<std::size_t>(pos - word)};
}

Joins joins_of(sqlite3_stmt* statement, const char* pos, const char* end) {
  const std::string_view word = first_keyword(pos, end);
  const auto is = [&](const char* keyword) {
    return word.size() == std::strlen(keyword) && ::strncasecmp(word.data(), keyword, word.size()) == 0;
  };
  if (is("INSERT") || is("REPLACE") || is("UPDATE") || is("DELETE")) return Joins::starts_batch;
  if (is("SELECT") || is("VALUES") || is("WITH"))
    return sqlite3_stmt_readonly(statement) ? Joins::open_batch : Joins::starts_batch;
  return Joins::never;
}

// Runs the statements of [begin, end) in order and stops at the first that fails; gives its text.
// `end` is the end of the NUL-terminated script or the start of one of its statements.
//
// Batched, runs of statements that change rows (INSERT, REPLACE, UPDATE, DELETE, and reads among
// them) that the script itself has not put inside a transaction are grouped into transactions of our
// own. This is equivalent to committing after every statement:
// - a failing statement leaves the batch open and does to it what it does alone (its changes undone,
//   or kept up to the failing row under OR FAIL), so committing the batch keeps exactly what
//   one-by-one commits would have kept;
// - a failure that takes the whole batch with it (a ROLLBACK conflict clause, a trigger's
//   RAISE(ROLLBACK), a full disk) is noticed because no transaction is open any more; the batch's
//   earlier statements, which all succeeded on the same rows, are then run again the same way (a
//   failure among them shortens the range, so this ends);
// - a deferred foreign key that a statement leaves unresolved would fail that statement's own
//   commit; it is noticed right after the statement, which is then undone the same way, with the
//   earlier statements of the batch run again;
// - every other statement (BEGIN, COMMIT, END, SAVEPOINT, RELEASE, ROLLBACK, VACUUM, ATTACH, DETACH,
//   PRAGMA, DDL) runs after the batch has been committed, outside any transaction of ours, and
//   statements inside the script's own transaction are not batched;
// - a batch of ours begins only with a statement that takes the write lock anyway.
// Only a commit of ours that fails (storage trouble) differs: the batch is lost instead of part of it,
// and the import reports the failure either way.
std::optional<std::string> run_script(sqlite3* db, const char* begin, const char* end, bool batched,
                                      ProgressReport* progress) {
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
  // Undoes what is left of the open batch and runs its statements again, up to `stop`.
  const auto redo_batch = [&](const char* stop) -> std::optional<std::string> {
    const char* replay = batch_start;
    batch_start = nullptr;
    batch_size = 0;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return run_script(db, replay, stop, true, nullptr);
  };

  for (const char* pos = begin; pos < end;) {
    if (progress) progress->at(pos - begin);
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

    const Joins joins = batched ? joins_of(raw, pos, next) : Joins::never;
    if (joins == Joins::never || batch_size == kBatchStatements ||
        (batch_start && std::chrono::steady_clock::now() - batch_began >= kBatchDuration)) {
      if (auto failed = commit_batch()) return failed;
    }
    if (joins == Joins::starts_batch && !batch_start && sqlite3_get_autocommit(db)) {
      if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return engine_message(db);
      batch_start = pos;
      batch_began = std::chrono::steady_clock::now();
    }

    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(raw);  // returned rows are discarded
    if (rc != SQLITE_DONE) {
      const std::string failure = engine_message(db);
      statement.reset();
      if (batch_start && sqlite3_get_autocommit(db)) {
        if (auto failed = redo_batch(pos)) return failed;
      } else if (auto failed = commit_batch()) {
        return failed;
      }
      return failure;
    }
    if (batch_start) {
      int unresolved = 0, highest = 0;
      sqlite3_db_status(db, SQLITE_DBSTATUS_DEFERRED_FKS, &unresolved, &highest, 0);
      if (unresolved > 0) {
        statement.reset();
        if (auto failed = redo_batch(pos)) return failed;
        return "FOREIGN KEY constraint failed";
      }
      ++batch_size;
    }
    pos = next;
  }
  return commit_batch();
}

}  // namespace

Outcome export_sql_file(const std::string& filepath, const Progress& progress) {
  try {
    std::optional<ProgressReport> report;
    BackupText backup;
    {
      SQLite::Database db = get_connection();
      backup = build_backup(db, progress, report);
    }
    replace_file(filepath, backup);
    report->finish();
    return {true, "Database exported to " + filepath};
  } catch (const std::exception& failure) {
    return {false, std::string("Export failed: ") + failure.what()};
  }
}

Outcome import_sql_file(const std::string& filepath, ScriptRun run, const Progress& progress) {
  try {
    SQLite::Database db = get_connection();
    sqlite3* handle = db.getHandle();
    // A page cache of this connection only, large enough for the indexes of a big backup: the
    // statements then rarely wait on the file. Nothing stored depends on it.
    sqlite3_exec(handle, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    std::optional<std::string> failure;
    std::optional<ProgressReport> report;
    try {
      const std::string script = read_script(filepath);
      report.emplace(progress, static_cast<std::int64_t>(script.size()));
      failure = run_script(handle, script.data(), script.data() + script.size(), run == ScriptRun::batched,
                           &*report);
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
    report->finish();
    return {true, "SQL file imported successfully."};
  } catch (const std::exception& failure) {
    return {false, std::string("Import failed: ") + failure.what()};
  }
}

}  // namespace store
