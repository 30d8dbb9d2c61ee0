#include "store/safety_copy.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "store/backup.h"
#include "store/connection.h"
#include "store/engine/engine.h"
#include "store/server_rows.h"
#include "store/sha256.h"
#include "store/types.h"

namespace store {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCopyPrefix = "brellin-before-";
constexpr std::string_view kSuffix = ".db";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD_HHMMSS

const char* kind_word(CopyKind kind) { return kind == CopyKind::before_import ? "import" : "undo"; }

bool is_stamp(std::string_view text) {
  if (text.size() != kStampLength || text[8] != '_') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 8 && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// One line of the list: "{sha256} {import|undo} {change counter after the import, or -1} {undone 0|1}
// {file name}", then " {store}" for a copy of a server's rows (store_identity()).
struct Record {
  SafetyCopy copy;
  std::int64_t counter_after = -1;
  bool undone = false;
  std::string store = "file";
};

std::vector<Record> read_list() {
  std::vector<Record> records;
  std::ifstream in(kSafetyCopyList);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Record record;
    std::string kind, name;
    int undone = 0;
    if (!(fields >> record.copy.sha256 >> kind >> record.counter_after >> undone >> name)) continue;
    if (std::string store; fields >> store) record.store = store;
    if (kind != "import" && kind != "undo") continue;
    record.copy.kind = kind == "import" ? CopyKind::before_import : CopyKind::before_undo;
    record.undone = undone != 0;
    record.copy.path = (fs::path(kSafetyCopyFolder) / name).string();
    const std::string prefix = std::string(kCopyPrefix) + kind + "-";
    if (name.rfind(prefix, 0) == 0) record.copy.stamp = name.substr(prefix.size(), kStampLength);
    records.push_back(std::move(record));
  }
  return records;
}

void write_list(const std::vector<Record>& records) {
  std::string text;
  for (const Record& record : records)
    text += record.copy.sha256 + " " + kind_word(record.copy.kind) + " " +
            std::to_string(record.counter_after) + " " + (record.undone ? "1" : "0") + " " +
            fs::path(record.copy.path).filename().string() +
            (record.store == "file" ? std::string() : " " + record.store) + "\n";
  try {
    common::replace_file(kSafetyCopyList, text);
  } catch (const std::exception& e) {
    throw Error(e.what());
  }
}

// The database file's change counter, which every committed write moves; -1 when it cannot be read.
std::int64_t change_counter() {
  std::ifstream file(kDatabaseFile, std::ios::binary);
  unsigned char bytes[28];
  if (!file.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return -1;
  return (std::int64_t{bytes[24]} << 24) | (bytes[25] << 16) | (bytes[26] << 8) | bytes[27];
}

bool on_server() { return engine::chosen_kind() == engine::Kind::server; }

// What every committed write moves: the file's change counter, or the server's change mark.
std::int64_t change_mark() {
  if (!on_server()) return change_counter();
  engine::Lease db = engine::connect();
  return server_change_mark(*db);
}

// The recorded copies of `store`: a copy of another store is never put back into this one.
std::vector<Record> records_of(const std::vector<Record>& records, const std::string& store) {
  std::vector<Record> mine;
  for (const Record& record : records)
    if (record.store == store) mine.push_back(record);
  return mine;
}

// The rows of each backup table that are in one file but not in the other.
std::vector<std::pair<std::string, std::int64_t>> rows_differing_between(const std::string& copy_path,
                                                                         const std::string& now_path);

}  // namespace

void prepare_copy_folder() {
  std::error_code ec;
  const fs::file_status status = fs::status(kSafetyCopyFolder, ec);
  if (fs::exists(status) && !fs::is_directory(status))
    throw Error(std::string(kSafetyCopyFolder) + " exists and is not a folder");
  if (!fs::exists(status) && !fs::create_directory(kSafetyCopyFolder, ec) && ec)
    throw Error("cannot create the folder " + std::string(kSafetyCopyFolder) + ": " + ec.message());
}

namespace {

// What an earlier copy killed halfway left: the partial file and its journal.
void remove_stale_parts() {
  std::error_code ec;
  for (fs::directory_iterator it(kSafetyCopyFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kCopyPrefix, 0) == 0 && name.find(".part") != std::string::npos) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// Copies the whole of `from` into `to` in one backup step: `to` gets all of it or stays as it was.
void copy_database(SQLite::Database& to, SQLite::Database& from) {
  SQLite::Backup backup(to, from);
  const int result = backup.executeStep(-1);
  if (result != SQLITE_DONE) throw Error(sqlite3_errstr(result));
}

}  // namespace

SafetyCopy make_safety_copy(const common::LocalDateTime& moment, CopyKind kind) {
  prepare_copy_folder();
  const std::string store = store_identity();
  remove_stale_parts();
  const std::string stamp = common::compact_stamp(moment);
  const std::string prefix = std::string(kCopyPrefix) + kind_word(kind) + "-";
  fs::path target;
  for (int sequence = 1;; ++sequence) {
    const std::string name = prefix + stamp +
                             (sequence == 1 ? std::string() : "-" + std::to_string(sequence)) +
                             std::string(kSuffix);
    target = fs::path(kSafetyCopyFolder) / name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(target, ec))) break;
  }
  const fs::path partial = target.string() + ".part";
  std::error_code ignored;
  SafetyCopy made{target.string(), stamp, kind, {}};
  try {
    fs::remove(partial, ignored);
    if (on_server()) {
      // The server's rows as of one moment, in a file of the file engine's own.
      engine::Lease db = engine::connect();
      ServerSnapshot snapshot(*db);
      copy_server_into_file(*db, partial.string());
    } else {
      // Read only: the copy must never create or change the database it copies.
      SQLite::Database source(kDatabaseFile, SQLite::OPEN_READONLY);
      source.setBusyTimeout(5000);
      SQLite::Database copy(partial.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      copy_database(copy, source);
    }
    made.sha256 = sha256_of_file(partial.string());
    fs::rename(partial, target);
  } catch (const fs::filesystem_error& e) {
    fs::remove(partial, ignored);
    throw Error(e.code().message());
  } catch (const std::exception& e) {
    fs::remove(partial, ignored);
    throw Error(e.what());
  }

  std::vector<Record> records = read_list();
  records.push_back({made, -1, false, store});
  // Only recorded copies are removed, the oldest first: a file that someone else put in the folder
  // can push none of ours out.
  const auto excess = static_cast<std::ptrdiff_t>(records.size()) - kSafetyCopiesKept;
  if (excess > 0) {
    for (auto it = records.begin(); it != records.begin() + excess; ++it) fs::remove(it->copy.path, ignored);
    records.erase(records.begin(), records.begin() + excess);
  }
  write_list(records);
  return made;
}

void note_import_ended(const SafetyCopy& copy) {
  std::vector<Record> records = read_list();
  for (Record& record : records)
    if (record.copy.path == copy.path) record.counter_after = change_mark();
  write_list(records);
}

std::optional<UndoTarget> undo_target() {
  // A server that cannot be reached has nothing to undo for now; the next look finds it again.
  std::string store;
  try {
    store = store_identity();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const std::vector<Record> records = records_of(read_list(), store);
  if (records.empty()) return std::nullopt;
  const Record& newest = records.back();
  std::error_code ec;
  if (newest.copy.kind != CopyKind::before_import || newest.undone ||
      !fs::is_regular_file(newest.copy.path, ec))
    return std::nullopt;
  // Unknown counts as written since: the undo then compares before it asks, never less.
  std::int64_t now = -1;
  try {
    now = change_mark();
  } catch (const std::exception&) {
  }
  return UndoTarget{newest.copy, newest.counter_after < 0 || now < 0 || now != newest.counter_after};
}

std::vector<std::pair<std::string, std::int64_t>> rows_differing(const SafetyCopy& copy) {
  if (!on_server()) return rows_differing_between(copy.path, kDatabaseFile);
  // The server's rows now, in a file beside the copy, compared the same way.
  ScratchFile now;
  {
    engine::Lease db = engine::connect();
    ServerSnapshot snapshot(*db);
    copy_server_into_file(*db, now.path());
  }
  return rows_differing_between(copy.path, now.path());
}

namespace {

std::string sql_text(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::vector<std::pair<std::string, std::int64_t>> rows_differing_between(const std::string& copy_path,
                                                                         const std::string& now_path) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  try {
    // Opened read only, so the database attached beside it is read only too.
    SQLite::Database db(copy_path, SQLite::OPEN_READONLY);
    db.setBusyTimeout(5000);
    db.exec("ATTACH " + sql_text(now_path) + " AS now");
    for (const char* table : kBackupTables) {
      const std::string t = std::string("\"") + table + "\"";
      const auto exists = [&](const char* schema) {
        SQLite::Statement find(db, std::string("SELECT 1 FROM ") + schema +
                                       ".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
        find.bind(1, table);
        return find.executeStep();
      };
      const bool in_copy = exists("main"), in_now = exists("now");
      std::int64_t count = 0;
      if (in_copy && in_now) {
        std::string both_ways = "SELECT (SELECT COUNT(*) FROM (SELECT * FROM now.";
        both_ways.append(t).append(" EXCEPT SELECT * FROM main.").append(t);
        both_ways.append(")) + (SELECT COUNT(*) FROM (SELECT * FROM main.").append(t);
        both_ways.append(" EXCEPT SELECT * FROM now.").append(t).append("))");
        count = db.execAndGet(both_ways).getInt64();
      } else if (in_copy || in_now) {
        count =
            db.execAndGet(std::string("SELECT COUNT(*) FROM ") + (in_now ? "now." : "main.") + t).getInt64();
      }
      if (count > 0) out.emplace_back(table, count);
    }
  } catch (const SQLite::Exception& e) {
    throw Error(e.what());
  }
  return out;
}

}  // namespace

void restore_safety_copy(const SafetyCopy& copy) {
  std::error_code ec;
  if (!fs::is_regular_file(copy.path, ec)) throw Error("the safety copy " + copy.path + " does not exist");
  std::vector<Record> records = read_list();
  const auto recorded = std::find_if(records.begin(), records.end(),
                                     [&](const Record& record) { return record.copy.path == copy.path; });
  if (recorded == records.end() || sha256_of_file(copy.path) != recorded->copy.sha256)
    throw Error("the file " + copy.path + " is not the safety copy this program made; nothing was restored");
  if (recorded->store != store_identity())
    throw Error("the safety copy " + copy.path + " holds the records of another store; nothing was restored");
  if (on_server()) {
    // Every table the copy holds, put back in one transaction of the writer's.
    try {
      SQLite::Database source(copy.path, SQLite::OPEN_READONLY);
      std::vector<std::string> tables;
      SQLite::Statement names(
          source,
          "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
          "ORDER BY rowid");
      while (names.executeStep()) tables.push_back(names.getColumn(0).getString());
      engine::write_transaction(
          [&](engine::Connection& db) { replace_server_rows(db, source.getHandle(), tables); });
    } catch (const SQLite::Exception& e) {
      throw Error(e.what());
    }
    recorded->undone = true;
    write_list(records);
    return;
  }
  try {
    SQLite::Database source(copy.path, SQLite::OPEN_READONLY);
    SQLite::Database database = get_connection();
    copy_database(database, source);
  } catch (const SQLite::Exception& e) {
    throw Error(e.what());
  }
  recorded->undone = true;
  write_list(records);
}

std::string stamp_as_time(const std::string& stamp) {
  if (!is_stamp(stamp)) return stamp;
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(9, 2) +
         ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
}

}  // namespace store
