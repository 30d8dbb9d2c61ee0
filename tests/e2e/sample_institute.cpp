// Prepares brellin.db in the working directory for a run of the real program: the two accounts
// ("admin" with the password "admin-pw", "teacher" with "teacher-pw") and, unless --accounts-only is
// given, a small institute written through the store's own operations: a third account, course fees,
// 30 students, this month's marks up to today and a few payments and discounts. --long-names adds
// what stretches the screens: two students with long names and addresses, one in Devanagari, one in
// Latin letters, on a course with a long name and a fee in millions, and two accounts whose names
// are long or hold line breaks.
// Usage: sample_institute [--accounts-only | --long-names]

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/dates.h"
#include "store/attendance.h"
#include "store/fees.h"
#include "store/schema.h"
#include "store/students.h"
#include "store/users.h"

namespace {

constexpr const char* kFirstNames[] = {"Aarav",  "Sita",   "Ram",   "Gita",  "Hari",  "Maya",
                                       "Bikash", "Anita",  "Suman", "Priya", "Rohan", "Kiran",
                                       "Nisha",  "Dipesh", "Asha",  "Rajan"};
constexpr const char* kLastNames[] = {"Sharma", "Thapa", "Gurung", "Shrestha",
                                      "Karki",  "Rai",   "Tamang", "Poudel"};
constexpr const char* kAddresses[] = {"Kathmandu", "Lalitpur", "Bhaktapur", "Pokhara", "Chitwan"};

struct Course {
  const char* name;
  double fee;
};
// Three of the courses seeded on first start and one added, each with its monthly fee.
constexpr Course kCourses[] = {{"Arts", 1200}, {"Commerce", 1800}, {"Management", 2000}, {"Science", 2500}};

// Fixed sequence (splitmix64), so every run writes the same institute.
class Sequence {
 public:
  int below(int bound) {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<int>((z ^ (z >> 31)) % static_cast<std::uint64_t>(bound));
  }

 private:
  std::uint64_t state_ = 17;
};

std::string numbered(const char* prefix, int number) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%03d", prefix, number);
  return text;
}

void require(const store::Outcome& outcome) {
  if (!outcome.ok) throw std::runtime_error(outcome.message);
}

// The school days of this month up to today; Saturday is the weekly holiday.
std::vector<std::string> school_days_so_far() {
  const common::CivilDate today = common::today_local();
  std::vector<std::string> days;
  for (int day = 1; day <= today.day; ++day) {
    const common::CivilDate date{today.year, today.month, day};
    if (common::weekday_index(date) != 5 || day == today.day) days.push_back(common::date_text(date));
  }
  return days;
}

void write_institute() {
  Sequence random;
  require(store::create_user("office", "office-pw", "admin"));
  require(store::add_course("Science"));
  for (const Course& course : kCourses) require(store::upsert_course_fee(course.name, course.fee));

  const int kStudents = 30;
  const std::vector<std::string> days = school_days_so_far();
  for (int i = 1; i <= kStudents; ++i) {
    const std::string last = kLastNames[random.below(std::size(kLastNames))];
    store::StudentRecord s;
    s.reg_no = numbered("REG", i);
    s.admission_no = numbered("ADM", i);
    s.symbol_no = numbered("SYM", 100 + i);
    s.academic_year = i % 3 == 0 ? "2081" : "2082";
    s.student_name = std::string(kFirstNames[random.below(std::size(kFirstNames))]) + " " + last;
    s.gender = i % 2 == 0 ? "Female" : "Male";
    s.course = kCourses[(i - 1) % std::size(kCourses)].name;
    s.student_number = "98" + std::to_string(41000000 + random.below(8999999));
    s.address = kAddresses[random.below(std::size(kAddresses))];
    s.see_year = std::to_string(2076 + random.below(4));
    s.see_grade = std::to_string(2 + random.below(2)) + "." + std::to_string(random.below(10));
    s.father_name = std::string(kFirstNames[random.below(std::size(kFirstNames))]) + " " + last;
    s.mother_name = std::string(kFirstNames[random.below(std::size(kFirstNames))]) + " " + last;
    s.emergency_contact = "97" + std::to_string(41000000 + random.below(8999999));
    require(store::register_student(s));

    const double fee = kCourses[(i - 1) % std::size(kCourses)].fee;
    const std::string& first_day = days.front();
    require(store::add_fee(s.reg_no, 500, "Admission Fee", first_day, "Paid"));
    // Two students in three have paid this month, every fifth got a discount; the rest owe.
    const std::string& pay_day = days[static_cast<std::size_t>(random.below(static_cast<int>(days.size())))];
    if (i % 3 != 0)
      require(store::add_fee(s.reg_no, fee, "Fee Payment (Rcpt: " + std::to_string(7100 + i) + ")", pay_day,
                             "Paid"));
    if (i % 5 == 0) require(store::add_fee(s.reg_no, fee / 4, "Discount Granted", pay_day, "Discount"));
  }

  for (const std::string& day : days) {
    for (int i = 1; i <= kStudents; ++i) {
      const int roll = random.below(100);  // about 85 % present, 9 % absent, 6 % late
      require(store::mark_student_attendance(numbered("REG", i), day,
                                             roll < 85   ? "P"
                                             : roll < 94 ? "A"
                                                         : "L"));
    }
  }
}

// Written after the others, so they are the last rows of every list and the newest invoices.
void write_long_names() {
  const std::string course = "Computer Science and Information Technology (Evening)";
  require(store::add_course(course));
  require(store::upsert_course_fee(course, 1250000));
  require(store::create_user("स्वागत कक्ष ललितपुर शाखा कार्यालय — बिहानको पाली", "desk-pw", "admin"));
  require(store::create_user("front desk\nsecond line of a pasted name", "desk-pw", "admin"));

  store::StudentRecord nepali;
  nepali.reg_no = "REG031";
  nepali.admission_no = "ADM031";
  nepali.symbol_no = "SYM131";
  nepali.academic_year = "2082";
  nepali.student_name = "अनुराधा कुमारी श्रेष्ठ पौडेल भट्टराई उपाध्याय क्षेत्री";
  nepali.gender = "Female";
  nepali.course = course;
  nepali.student_number = "9841234567";
  nepali.address = "वडा नं. १२, महाराजगञ्ज चक्रपथ, काठमाडौं महानगरपालिका, बागमती प्रदेश, नेपाल";
  nepali.see_year = "2079";
  nepali.see_grade = "3.6";
  nepali.father_name = "रामचन्द्र प्रसाद श्रेष्ठ पौडेल भट्टराई";
  nepali.mother_name = "सीतादेवी कुमारी श्रेष्ठ पौडेल";
  nepali.emergency_contact = "9801234567";

  store::StudentRecord latin = nepali;
  latin.reg_no = "REG032";
  latin.admission_no = "ADM032";
  latin.symbol_no = "SYM132";
  latin.student_name = "Maximiliana Alexandrina Bhattarai-Wolfenschiessen Upadhyaya Chhetri";
  latin.gender = "Female";
  latin.address = "Ward 12, Maharajgunj Chakrapath, Kathmandu Metropolitan City, Bagmati Province, Nepal";
  latin.father_name = "Bartholomew Ramachandra Bhattarai-Wolfenschiessen";
  latin.mother_name = "Konstantina Sitadevi Upadhyaya Chhetri";

  const std::vector<std::string> days = school_days_so_far();
  int receipt = 7191;
  for (const store::StudentRecord& s : {nepali, latin}) {
    require(store::register_student(s));
    require(store::add_fee(s.reg_no, 500, "Admission Fee", days.front(), "Paid"));
    require(store::add_fee(s.reg_no, 1000000, "Fee Payment (Rcpt: " + std::to_string(receipt++) + ")",
                           days.back(), "Paid"));
    require(store::add_fee(s.reg_no, 125000, "Discount Granted", days.back(), "Discount"));
    for (const std::string& day : days) require(store::mark_student_attendance(s.reg_no, day, "P"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool accounts_only = argc > 1 && std::strcmp(argv[1], "--accounts-only") == 0;
  const bool long_names = argc > 1 && std::strcmp(argv[1], "--long-names") == 0;
  try {
    if (!store::needs_first_run()) {
      std::fprintf(stderr, "sample_institute: brellin.db already has accounts; start in an empty folder\n");
      return 2;
    }
    store::init_db({"admin-pw", "teacher-pw"});
    if (!accounts_only) write_institute();
    if (long_names) write_long_names();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sample_institute: %s\n", e.what());
    return 1;
  }
  return 0;
}
