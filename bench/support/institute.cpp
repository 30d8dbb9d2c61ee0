#include "bench/support/institute.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/dates.h"
#include "store/connection.h"
#include "store/schema.h"

namespace bench {
namespace {

// The same first-run passwords as the test databases, so generated files can be signed into.
constexpr const char* kAdminPassword = "admin-secret";
constexpr const char* kTeacherPassword = "teacher-secret";

// The four seeded courses come first, as in a real file; the rest were added through the fee setup.
constexpr const char* kCourseNames[] = {
    "web devlopment",   "Arts",          "Commerce",       "Management",      "Science",
    "Computer Science", "Mathematics",   "Physics",        "Chemistry",       "Biology",
    "Accounting",       "Economics",     "English",        "Nepali",          "Hotel Management",
    "Graphic Design",   "Data Analysis", "Civil Drafting", "Spoken Japanese", "Fine Arts",
};
constexpr int kCourseCount = sizeof(kCourseNames) / sizeof(kCourseNames[0]);

constexpr const char* kFirstNames[] = {"Aarav", "Sita",  "Ram",    "Gita",  "Hari",  "Maya",   "Bikash",
                                       "Anita", "Suman", "Priya",  "Rohan", "Kiran", "Nisha",  "Dipesh",
                                       "Asha",  "Rajan", "Sunita", "Manoj", "Puja",  "Sandeep"};
constexpr const char* kLastNames[] = {"Sharma", "Thapa", "Gurung",   "Shrestha", "Karki",     "Rai",
                                      "Tamang", "Magar", "Adhikari", "Poudel",   "Bhattarai", "K.C."};
constexpr const char* kAddresses[] = {"Kathmandu", "Lalitpur", "Bhaktapur", "Pokhara", "Chitwan", "Butwal"};

// splitmix64: fixed across compilers and standard libraries, unlike the <random> distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }

 private:
  std::uint64_t state_;
};

std::string numbered(const char* prefix, int number, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%0*d", prefix, width, number);
  return buffer;
}

common::CivilDate day_before(common::CivilDate date) {
  if (--date.day >= 1) return date;
  if (--date.month < 1) {
    date.month = 12;
    --date.year;
  }
  date.day = common::days_in_month(date.year, date.month);
  return date;
}

// School days ending today, oldest first: no Sundays, except that today always has marks.
std::vector<std::string> school_days(int count) {
  std::vector<std::string> days;
  days.reserve(static_cast<std::size_t>(count));
  const common::CivilDate today = common::today_local();
  for (common::CivilDate date = today; static_cast<int>(days.size()) < count; date = day_before(date)) {
    if (date == today || common::weekday_index(date) != 6) days.push_back(common::date_text(date));
  }
  std::reverse(days.begin(), days.end());
  return days;
}

double course_fee(int course) { return 1000.0 + 250.0 * (course % 7); }
// Every seventh course has no row in course_fees, so it is charged the default fee.
bool has_course_fee(int course) { return course % 7 != 3; }

// init_db works on brellin.db in the working directory; a file already there is kept aside meanwhile.
void create_schema(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const fs::path own = fs::absolute(store::kDatabaseFile);
  const bool same = fs::weakly_canonical(fs::absolute(target)) == fs::weakly_canonical(own);
  // A journal left by an earlier, interrupted file would otherwise be played back into the new one.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(target.string() + suffix);
  if (same) {
    store::init_db({kAdminPassword, kTeacherPassword});
    return;
  }
  const fs::path aside = own.string() + ".generator-aside";
  const bool had_own = fs::exists(own);
  if (had_own) fs::rename(own, aside);
  try {
    store::init_db({kAdminPassword, kTeacherPassword});
    fs::rename(own, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove(own, ignored);
    if (had_own) fs::rename(aside, own, ignored);
    throw;
  }
  if (had_own) fs::rename(aside, own);
}

void insert_courses(SQLite::Database& db, int courses) {
  SQLite::Statement course(db, "INSERT OR IGNORE INTO courses (course_name) VALUES (?)");
  SQLite::Statement fee(db, "INSERT OR REPLACE INTO course_fees (course_name, monthly_fee) VALUES (?, ?)");
  for (int i = 0; i < courses; ++i) {
    course.bind(1, kCourseNames[i]);
    course.exec();
    course.reset();
    if (!has_course_fee(i)) continue;
    fee.bind(1, kCourseNames[i]);
    fee.bind(2, course_fee(i));
    fee.exec();
    fee.reset();
  }
}

void insert_students(SQLite::Database& db, const InstituteSize& size, Rng& rng) {
  SQLite::Statement insert(
      db,
      "INSERT INTO students (reg_no, admission_no, symbol_no, academic_year, student_name, "
      "gender, course, student_number, photo, address, see_year, see_grade, father_name, "
      "mother_name, emergency_contact) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const int width = size.students > 9999 ? 6 : 4;
  const int courses = std::clamp(size.courses, 1, kCourseCount);
  for (int i = 1; i <= size.students; ++i) {
    const std::string last = kLastNames[rng.below(std::size(kLastNames))];
    const bool female = i % 2 == 0;
    insert.bind(1, numbered("S", i, width));
    insert.bind(2, numbered("A", i, width));
    insert.bind(3, numbered("SY", 100000 + i, 6));
    insert.bind(4, i % 3 == 0 ? "2024/25" : "2025/26");
    insert.bind(5, std::string(kFirstNames[rng.below(std::size(kFirstNames))]) + " " + last);
    insert.bind(6, female ? "Female" : "Male");
    insert.bind(7, kCourseNames[(i - 1) % courses]);
    insert.bind(8, numbered("98", 40000000 + rng.below(10000000), 8));
    insert.bind(9, "");
    insert.bind(10, kAddresses[rng.below(std::size(kAddresses))]);
    insert.bind(11, std::to_string(2019 + rng.below(5)));
    const int grade = 25 + rng.below(16);  // 2.5 .. 4.0
    insert.bind(12, std::to_string(grade / 10) + "." + std::to_string(grade % 10));
    insert.bind(13, std::string(kFirstNames[rng.below(std::size(kFirstNames))]) + " " + last);
    insert.bind(14, std::string(kFirstNames[rng.below(std::size(kFirstNames))]) + " " + last);
    insert.bind(15, numbered("98", 50000000 + rng.below(10000000), 8));
    insert.exec();
    insert.reset();
  }
}

void insert_marks(SQLite::Database& db, const InstituteSize& size, const std::vector<std::string>& days,
                  Rng& rng) {
  SQLite::Statement insert(db, "INSERT INTO student_attendance (reg_no, date, status) VALUES (?, ?, ?)");
  const int width = size.students > 9999 ? 6 : 4;
  std::vector<std::string> reg_nos;
  for (int i = 1; i <= size.students; ++i) reg_nos.push_back(numbered("S", i, width));
  for (const std::string& day : days) {
    insert.bind(2, day);
    for (const std::string& reg_no : reg_nos) {
      const int roll = rng.below(100);  // about 85 % present, 9 % absent, 6 % late
      insert.bind(1, reg_no);
      insert.bind(3, roll < 85 ? "P" : roll < 94 ? "A" : "L");
      insert.exec();
      insert.reset();
    }
  }
}

void insert_fees(SQLite::Database& db, const InstituteSize& size, const std::vector<std::string>& days,
                 Rng& rng) {
  struct Entry {
    int day;
    int student;
    double amount;
    const char* description;
    const char* status;
  };
  const int courses = std::clamp(size.courses, 1, kCourseCount);
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(size.fee_entries));
  for (int i = 0; i < size.fee_entries; ++i) {
    const int student = 1 + rng.below(std::max(size.students, 1));
    const int course = (student - 1) % courses;
    const double fee = has_course_fee(course) ? course_fee(course) : 1500.0;
    const int day = rng.below(static_cast<int>(days.size()));
    const int roll = rng.below(100);
    if (roll < 8)
      entries.push_back({day, student, 50.0 * (1 + rng.below(8)), "Discount on monthly fee", "Discount"});
    else if (roll < 12)
      entries.push_back({day, student, 5000.0, "Admission fee", "Paid"});
    else if (roll < 20)
      entries.push_back({day, student, fee / 2 + 0.5 * rng.below(3), "Part payment", "Paid"});
    else
      entries.push_back({day, student, fee, "Monthly fee", "Paid"});
  }
  // Invoice numbers grow with time, as they do when entries are made day by day.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.day < b.day; });

  SQLite::Statement insert(
      db, "INSERT INTO fees (reg_no, amount, description, date, status) VALUES (?, ?, ?, ?, ?)");
  const int width = size.students > 9999 ? 6 : 4;
  for (const Entry& entry : entries) {
    insert.bind(1, numbered("S", entry.student, width));
    insert.bind(2, entry.amount);
    insert.bind(3, entry.description);
    insert.bind(4, days[static_cast<std::size_t>(entry.day)]);
    insert.bind(5, entry.status);
    insert.exec();
    insert.reset();
  }
}

}  // namespace

void generate_institute(const std::string& db_path, const InstituteSize& size) {
  create_schema(db_path);
  SQLite::Database db(db_path, SQLite::OPEN_READWRITE);
  db.setBusyTimeout(5000);
  // Only speeds up the generation; the file ends up the same as with the program's defaults.
  db.exec("PRAGMA synchronous = OFF");
  // Fee dates spread over the marked period, or over one year when there are no marks.
  const std::vector<std::string> days = school_days(300 * std::max(1, size.years_of_marks));
  Rng rng(20251220);

  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  // Building the indexes once at the end is several times faster than keeping them up to date
  // row by row; they are recreated from their own stored statements, so the schema stays the same.
  std::vector<std::pair<std::string, std::string>> indexes;
  {
    SQLite::Statement query(db,
                            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                            "ORDER BY rowid");
    while (query.executeStep())
      indexes.emplace_back(query.getColumn(0).getString(), query.getColumn(1).getString());
  }
  for (const auto& [name, sql] : indexes) db.exec("DROP INDEX \"" + name + "\"");
  insert_courses(db, std::clamp(size.courses, 1, kCourseCount));
  insert_students(db, size, rng);
  if (size.years_of_marks > 0) insert_marks(db, size, days, rng);
  insert_fees(db, size, days, rng);
  for (const auto& [name, sql] : indexes) db.exec(sql);
  transaction.commit();
}

namespace {

namespace fs = std::filesystem;

// Taken when the process starts, before any suite changes its working directory.
const fs::path kStartFolder = fs::current_path();

fs::path cache_folder() {
  if (const char* given = std::getenv("ORVINTA_BENCH_CACHE"); given && *given) return given;
  return kStartFolder / "institute-cache";
}

}  // namespace

void copy_of_institute(const std::string& db_path, const InstituteSize& size) {
  const fs::path folder = cache_folder();
  fs::create_directories(folder);
  const fs::path cached =
      folder / ("institute-" + std::to_string(size.students) + "s-" + std::to_string(size.courses) + "c-" +
                std::to_string(size.years_of_marks) + "y-" + std::to_string(size.fee_entries) + "f-" +
                common::date_text(common::today_local()) + ".db");
  // The marks end today, so the name holds the day.
  if (!fs::exists(cached)) {
    // Generated under another name and renamed, so that an interrupted run leaves no half file.
    const fs::path partial = cached.string() + ".partial";
    generate_institute(partial.string(), size);
    fs::rename(partial, cached);
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(db_path + suffix);
  fs::copy_file(cached, db_path, fs::copy_options::overwrite_existing);
  // A file cached before the program added an index gets it, as the program's start would add it.
  const fs::path target = fs::absolute(db_path);
  if (target.filename() == store::kDatabaseFile) {
    const fs::path before = fs::current_path();
    fs::current_path(target.parent_path());
    store::init_db({kAdminPassword, kTeacherPassword});
    fs::current_path(before);
  }
}

}  // namespace bench
