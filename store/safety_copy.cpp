#include "store/safety_copy.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "store/connection.h"
#include "store/types.h"

namespace store {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "brellin-before-import-";
constexpr std::string_view kSuffix = ".db";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD_HHMMSS

struct Found {
  SafetyCopy copy;
  long sequence = 1;  // 1 for the plain name, n for "-n"
};

bool is_stamp(std::string_view text) {
  if (text.size() != kStampLength || text[8] != '_') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 8 && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// A file name of a safety copy, read back into its stamp and sequence; nothing for any other file.
std::optional<Found> read_name(const fs::path& file) {
  const std::string name = file.filename().string();
  if (name.size() < kPrefix.size() + kStampLength + kSuffix.size()) return std::nullopt;
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  if (name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return std::nullopt;
  const std::string_view middle =
      std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::string_view stamp = middle.substr(0, kStampLength);
  if (!is_stamp(stamp)) return std::nullopt;
  long sequence = 1;
  const std::string_view rest = middle.substr(kStampLength);
  if (!rest.empty()) {
    if (rest.size() < 2 || rest.size() > 6 || rest[0] != '-') return std::nullopt;
    sequence = 0;
    for (const char c : rest.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      sequence = sequence * 10 + (c - '0');
    }
    if (sequence < 2) return std::nullopt;
  }
  return Found{{(fs::path(kSafetyCopyFolder) / name).string(), std::string(stamp)}, sequence};
}

// Every safety copy in the folder, newest first.
std::vector<Found> list_copies() {
  std::vector<Found> copies;
  std::error_code ec;
  if (!fs::is_directory(kSafetyCopyFolder, ec)) return copies;
  for (fs::directory_iterator it(kSafetyCopyFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (auto found = read_name(it->path())) copies.push_back(std::move(*found));
  }
  std::sort(copies.begin(), copies.end(), [](const Found& a, const Found& b) {
    return a.copy.stamp != b.copy.stamp ? a.copy.stamp > b.copy.stamp : a.sequence > b.sequence;
  });
  return copies;
}

void prepare_folder() {
  std::error_code ec;
  const fs::file_status status = fs::status(kSafetyCopyFolder, ec);
  if (fs::exists(status) && !fs::is_directory(status))
    throw Error(std::string(kSafetyCopyFolder) + " exists and is not a folder");
  if (!fs::exists(status) && !fs::create_directory(kSafetyCopyFolder, ec) && ec)
    throw Error("cannot create the folder " + std::string(kSafetyCopyFolder) + ": " + ec.message());
}

// Copies the whole of `from` into `to` in one backup step: `to` gets all of it or stays as it was.
void copy_database(SQLite::Database& to, SQLite::Database& from) {
  SQLite::Backup backup(to, from);
  const int result = backup.executeStep(-1);
  if (result != SQLITE_DONE) throw Error(sqlite3_errstr(result));
}

}  // namespace

SafetyCopy make_safety_copy(const common::LocalDateTime& moment) {
  prepare_folder();
  const std::string stamp = common::compact_stamp(moment);
  fs::path target;
  for (int sequence = 1;; ++sequence) {
    const std::string name = std::string(kPrefix) + stamp +
                             (sequence == 1 ? std::string() : "-" + std::to_string(sequence)) +
                             std::string(kSuffix);
    target = fs::path(kSafetyCopyFolder) / name;
    std::error_code ec;
    if (!fs::exists(target, ec)) break;
  }
  const fs::path partial = target.string() + ".part";
  std::error_code ignored;
  try {
    fs::remove(partial, ignored);
    {
      // Read only: the copy must never create or change the database it copies.
      SQLite::Database source(kDatabaseFile, SQLite::OPEN_READONLY);
      source.setBusyTimeout(5000);
      SQLite::Database copy(partial.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      copy_database(copy, source);
    }
    fs::rename(partial, target);
  } catch (const fs::filesystem_error& e) {
    fs::remove(partial, ignored);
    throw Error(e.code().message());
  } catch (const std::exception& e) {
    fs::remove(partial, ignored);
    throw Error(e.what());
  }

  const std::vector<Found> copies = list_copies();
  for (std::size_t i = kSafetyCopiesKept; i < copies.size(); ++i) fs::remove(copies[i].copy.path, ignored);
  return {target.string(), stamp};
}

std::optional<SafetyCopy> latest_safety_copy() {
  const std::vector<Found> copies = list_copies();
  if (copies.empty()) return std::nullopt;
  return copies.front().copy;
}

void restore_safety_copy(const std::string& copy_path) {
  std::error_code ec;
  if (!fs::is_regular_file(copy_path, ec)) throw Error("the safety copy " + copy_path + " does not exist");
  try {
    SQLite::Database source(copy_path, SQLite::OPEN_READONLY);
    SQLite::Database database = get_connection();
    copy_database(database, source);
  } catch (const SQLite::Exception& e) {
    throw Error(e.what());
  }
}

std::string stamp_as_time(const std::string& stamp) {
  if (!is_stamp(stamp)) return stamp;
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(9, 2) +
         ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
}

}  // namespace store
