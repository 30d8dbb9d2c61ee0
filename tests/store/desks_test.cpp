// Several desks on one store at once: each desk a process with its own connection, their writes
// meeting. Nothing reported saved may be lost, nothing stored twice, every refusal has its message.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/text_forms.h"
#include "store/attendance.h"
#include "store/backup.h"
#include "store/fees.h"
#include "store/receipts.h"
#include "store/students.h"
#include "tests/support/db.h"
#include "tests/support/desks.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/records.h"
#include "tests/support/sql_helpers.h"

namespace {

class SeveralDesks : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(SeveralDesks);

using testsupport::Desks;

std::string reg(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "S%02d", n);
  return text;
}

// Three desks mark overlapping selections of one class for the same day at the same moment, one of
// them walking its list backwards. Each list is one transaction: every student ends with exactly one
// mark of the day, and the statuses are those of one order of the three desks, the last desk to
// mark a student giving its status.
TEST_P(SeveralDesks, OverlappingAttendanceSelectionsMarkedAtOnce) {
  testsupport::init_test_db();
  constexpr int kStudents = 12;
  for (int n = 1; n <= kStudents; ++n) testsupport::add_student(reg(n), "Student " + std::to_string(n));
  struct Selection {
    std::vector<std::string> reg_nos;
    std::string status;
  };
  std::array<Selection, 3> selections;
  for (int n = 1; n <= 8; ++n) selections[0].reg_nos.push_back(reg(n));
  for (int n = kStudents; n >= 5; --n) selections[1].reg_nos.push_back(reg(n));
  for (int n = 1; n <= kStudents; n += 2) selections[2].reg_nos.push_back(reg(n));
  selections[0].status = "P";
  selections[1].status = "A";
  selections[2].status = "L";

  Desks desks(3, [&](int desk, const std::string& date) {
    return store::mark_students_attendance(selections[desk].reg_nos, date, selections[desk].status).message;
  });
  constexpr int kRounds = 20;
  std::set<std::vector<int>> orders_seen;
  for (int round = 0; round < kRounds; ++round) {
    const std::string date = "2026-03-" + std::string(round < 9 ? "0" : "") + std::to_string(round + 1);
    // Every other day some of the class is marked already, so both the update and the insert meet.
    if (round % 2 == 1)
      for (int n = 1; n <= kStudents; n += 3) store::mark_student_attendance(reg(n), date, "X");
    EXPECT_EQ(desks.all(date), (std::vector<std::string>{"Marked P.", "Marked A.", "Marked L."})) << date;

    std::map<std::string, std::string> status;
    for (const store::RangeRow& row : store::get_attendance_by_range(date, date)) {
      EXPECT_TRUE(status.emplace(row.reg_no, row.status).second) << row.reg_no << " marked twice on " << date;
    }
    // The order of the desks that explains every status of the day.
    std::vector<int> order = {0, 1, 2};
    bool explained = false;
    do {
      bool all = true;
      for (int n = 1; n <= kStudents && all; ++n) {
        // Every student is in some desk's list, so an earlier mark of the day never stands.
        std::string last;
        for (int desk : order) {
          const auto& mine = selections[desk].reg_nos;
          if (std::find(mine.begin(), mine.end(), reg(n)) != mine.end()) last = selections[desk].status;
        }
        const auto found = status.find(reg(n));
        all = found != status.end() && found->second == last;
      }
      if (all) {
        explained = true;
        orders_seen.insert(order);
        break;
      }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_TRUE(explained) << "the marks of " << date << " mix the desks' lists";
  }
  desks.finish();
  EXPECT_EQ(testsupport::count_rows("student_attendance"), std::int64_t{kStudents} * kRounds);
  // Which orders came up depends on the scheduler, so they are only reported.
  std::printf("orders of the desks seen: %zu\n", orders_seen.size());
}

// The dues Fee Collection shows for a student: course fee minus every "Paid" entry.
double dues_of(const std::string& reg_no) {
  const std::optional<store::StudentRecord> s = store::get_student(reg_no);
  return store::get_course_fee(s ? s->course : std::string()) - store::get_student_total_paid(reg_no);
}

// Three desks load the same student, with the same dues and suggested number, and save a payment at
// the same moment; the third clerk types a number of its own. Each round exactly one receipt is
// stored; each other desk is told why not, in the words the tab shows. The fee is collected once
// and no receipt leaves a negative balance.
TEST_P(SeveralDesks, ReceiptsForOneStudentFromThreeDesks) {
  testsupport::init_test_db();
  testsupport::add_student("S1", "Ram");
  store::upsert_course_fee("Arts", 2000);
  constexpr double kPayment = 150;  // the last payment is smaller: 2000 is not a multiple of it

  store::NewReceipt loaded;
  Desks desks(3, [&](int desk, const std::string& command) -> std::string {
    if (command == "load") {
      loaded = {};
      loaded.loaded_dues = dues_of("S1");
      if (loaded.loaded_dues <= 0) return "paid up";
      loaded.receipt_no = store::next_receipt_number();
      if (desk == 2) loaded.receipt_no = std::to_string(std::stoll(loaded.receipt_no) + 1);
      loaded.receipt_date = "2026-12-21";
      loaded.reg_no = "S1";
      loaded.total_dues = loaded.net_payable = loaded.loaded_dues;
      loaded.received = std::min(kPayment, loaded.loaded_dues);
      loaded.balance = loaded.net_payable - loaded.received;
      loaded.pay_method = "Cash";
      loaded.saved_by = "desk" + std::to_string(desk);
      return loaded.receipt_no + " " + common::two_decimals(loaded.loaded_dues);
    }
    const store::ReceiptSaveResult saved = store::save_receipt(loaded);
    return saved.status == store::ReceiptSaveStatus::saved ? "saved" : saved.message;
  });

  double dues = 2000;
  int rounds = 0;
  for (; rounds < 30; ++rounds) {
    const std::vector<std::string> loads = desks.all("load");
    if (loads[0] == "paid up") {
      EXPECT_EQ(loads, std::vector<std::string>(3, "paid up"));
      break;
    }
    const std::string suggested = loads[0].substr(0, loads[0].find(' '));
    const std::string typed = std::to_string(std::stoll(suggested) + 1);
    const std::string shown = " " + common::two_decimals(dues);
    ASSERT_EQ(loads, (std::vector<std::string>{suggested + shown, suggested + shown, typed + shown}));

    const std::vector<std::string> saves = desks.all("save");
    const auto winner = std::find(saves.begin(), saves.end(), "saved");
    ASSERT_NE(winner, saves.end()) << "no desk saved in round " << rounds << ": "
                                   << testing::PrintToString(saves);
    const std::string stored = winner - saves.begin() == 2 ? typed : suggested;
    dues -= std::min(kPayment, dues);
    for (std::size_t d = 0; d < saves.size(); ++d) {
      if (static_cast<int>(d) == winner - saves.begin()) continue;
      const std::string mine = d == 2 ? typed : suggested;
      EXPECT_EQ(saves[d], mine == stored ? "Receipt " + mine + " exists already."
                                         : "Another payment for S1 was recorded since it was loaded: "
                                           "dues are now " +
                                               common::two_decimals(dues) + ". Reload the student?")
          << "desk " << d << " in round " << rounds;
    }
  }
  desks.finish();

  EXPECT_EQ(rounds, 14);
  EXPECT_EQ(store::get_student_total_paid("S1"), 2000.0);
  EXPECT_EQ(testsupport::count_rows("fees"), rounds);
  const std::vector<store::ReceiptListingRow> listed = store::get_all_receipts();
  EXPECT_EQ(listed.size(), static_cast<std::size_t>(rounds));
  std::set<std::string> numbers;
  for (const store::ReceiptListingRow& row : listed) {
    EXPECT_TRUE(numbers.insert(row.receipt_no).second) << row.receipt_no;
    EXPECT_GE(store::get_receipt(row.receipt_no)->balance, 0.0) << row.receipt_no;
  }
}

// One desk registers a student again while another removes the same registration number, with its
// marks and fee entries, and a third looks it up. Whatever order they take, each desk's answer is
// the truth: a refused registration means the removal came after it and nothing is left; an
// accepted one means the removal came first and the new record stands whole, without the old
// marks and entries. The desk looking sees the old record, the new one, or none, never a mixture.
TEST_P(SeveralDesks, RegistrationWhileAnotherDeskDeletes) {
  testsupport::init_test_db();
  auto old_record = [](const std::string& reg_no) {
    return testsupport::sample_student(reg_no, "Old", "Arts");
  };
  auto new_record = [](const std::string& reg_no) {
    store::StudentRecord s = testsupport::sample_student(reg_no, "New", "Science");
    s.address = "Pokhara";
    s.father_name = std::nullopt;
    return s;
  };
  Desks desks(3, [&](int desk, const std::string& reg_no) -> std::string {
    if (desk == 0) return store::register_student(new_record(reg_no)).message;
    if (desk == 1) return store::delete_student(reg_no).message;
    const std::optional<store::StudentRecord> seen = store::get_student(reg_no);
    if (!seen) return "none";
    return *seen == old_record(reg_no) ? "old" : *seen == new_record(reg_no) ? "new" : "mixed";
  });

  std::map<std::string, int> outcomes;
  for (int round = 0; round < 20; ++round) {
    const std::string reg_no = "R" + std::to_string(round);
    ASSERT_TRUE(store::register_student(old_record(reg_no)).ok);
    store::mark_student_attendance(reg_no, "2026-03-01", "P");
    store::add_fee(reg_no, 500, "Fee Payment (Rcpt: 1)", "2026-03-01", "Paid");

    const std::vector<std::string> told = desks.all(reg_no);
    EXPECT_EQ(told[1], "Student and related data removed.") << reg_no;
    EXPECT_NE(told[2], "mixed") << reg_no;
    ++outcomes[told[0]];
    EXPECT_EQ(testsupport::count_rows("student_attendance", reg_no), 0) << reg_no;
    EXPECT_EQ(testsupport::count_rows("fees", reg_no), 0) << reg_no;
    if (told[0] == "Student registered successfully.") {
      EXPECT_EQ(store::get_student(reg_no), new_record(reg_no)) << reg_no;
    } else {
      EXPECT_EQ(told[0], "Registration No already exists.") << reg_no;
      EXPECT_EQ(store::get_student(reg_no), std::nullopt) << reg_no;
    }
  }
  desks.finish();
  for (const auto& [answer, times] : outcomes) std::printf("%d x %s\n", times, answer.c_str());
}

// One desk imports a backup while two others keep saving. Whatever the order the engine gives
// them, every save reported done is there afterwards beside the backup's rows: the import replaces
// what its script names and nothing that another desk stored meanwhile. An edit of a student the
// script names is set aside only by a replace that came after it: the file lets a waiting desk in
// between the import's batches, so either may come last; the server's import holds the writer's lock
// from its start, so a desk that began saving after it always comes last.
class ImportAmongDesks : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(ImportAmongDesks);

TEST_P(ImportAmongDesks, AnImportWhileOtherDesksSave) {
  testsupport::init_test_db();
  testsupport::add_student("S01", "Before");
  // Students with the script's own marks, and one student of the database replaced. The marks' keys
  // are high and written in falling order: the import may commit a batch and let a desk save before
  // the next, and a mark saved then is numbered above every key written so far, so no later line of
  // the script names it.
  std::ofstream script("backup.sql", std::ios::binary);
  const char* const columns =
      "(reg_no, admission_no, symbol_no, academic_year, student_name, gender, course, student_number, photo, "
      "address, see_year, see_grade, father_name, mother_name, emergency_contact)";
  auto student_values = [](const std::string& reg_no, const std::string& name) {
    return "('" + reg_no + "', 'A', 'S', '2081', '" + name +
           "', 'Male', 'Arts', '98', '', 'Patan', '', '', '', '', '')";
  };
  script << "-- a backup of another desk\n";
  for (int n = 1; n <= 300; ++n) {
    const std::string reg_no = "I" + std::to_string(n);
    script << "INSERT OR REPLACE INTO students " << columns << " VALUES "
           << student_values(reg_no, "From backup")
           << ";\nINSERT OR REPLACE INTO student_attendance (id, reg_no, date, status) VALUES (" << 100301 - n
           << ", '" << reg_no << "', '2026-03-01', 'P');\n";
  }
  script << "INSERT OR REPLACE INTO students " << columns << " VALUES " << student_values("S01", "Imported")
         << ";";
  script.close();

  // The import tells the two saving desks when it has begun; they save only then.
  int begun[2];
  ASSERT_EQ(::pipe(begun), 0);
  constexpr int kSaves = 8;
  Desks desks(3, [&](int desk, const std::string& round) -> std::string {
    if (desk == 0) {
      bool told = false;
      const store::Outcome imported =
          store::import_sql_file("backup.sql", store::ScriptRun::batched, [&](std::int64_t, std::int64_t) {
            if (!told) told = ::write(begun[1], "go", 2) == 2;
          });
      if (!told) static_cast<void>(!::write(begun[1], "go", 2));
      return imported.message;
    }
    char go = 0;
    if (::read(begun[0], &go, 1) != 1) return "no start";
    std::string saved;
    for (int k = 0; k < kSaves; ++k) {
      const std::string reg_no = "D" + std::to_string(desk) + "-" + round + "-" + std::to_string(k);
      if (store::register_student(testsupport::sample_student(reg_no, "Saved")).ok &&
          store::mark_student_attendance(reg_no, "2026-03-01", "A").ok &&
          store::add_fee(reg_no, 100, "Fee Payment (Rcpt: 1)", "2026-03-01", "Paid").ok)
        saved += reg_no + " ";
    }
    // Then an edit of the student the script replaces.
    const std::string edit = "D" + std::to_string(desk) + "-" + round + "-edit";
    const store::Outcome edited = store::update_student(testsupport::sample_student("S01", edit));
    return saved + (edited.ok ? edit : "edit refused: " + edited.message);
  });
  for (int round = 0; round < 3; ++round) {
    const std::vector<std::string> told = desks.all(std::to_string(round));
    EXPECT_EQ(told[0], "SQL file imported successfully.") << round;
    std::set<std::string> edits;
    for (int desk = 1; desk <= 2; ++desk) {
      std::string expected;
      for (int k = 0; k < kSaves; ++k)
        expected += "D" + std::to_string(desk) + "-" + std::to_string(round) + "-" + std::to_string(k) + " ";
      const std::string edit = "D" + std::to_string(desk) + "-" + std::to_string(round) + "-edit";
      EXPECT_EQ(told[desk], expected + edit) << "desk " << desk << " in round " << round;
      edits.insert(edit);
    }
    // The last write of S01 stands: one of the two edits, or on the file the import's replace.
    const std::string name = store::get_student("S01").value_or(store::StudentRecord{}).student_name;
    if (on_server() || name != "Imported") {
      EXPECT_EQ(edits.count(name), 1u) << name << " in round " << round;
    }
  }
  desks.finish();
  ::close(begun[0]);
  ::close(begun[1]);

  // Everything every desk was told is stored, once.
  for (int round = 0; round < 3; ++round)
    for (int desk = 1; desk <= 2; ++desk)
      for (int k = 0; k < kSaves; ++k) {
        const std::string reg_no =
            "D" + std::to_string(desk) + "-" + std::to_string(round) + "-" + std::to_string(k);
        EXPECT_EQ(store::get_student(reg_no), testsupport::sample_student(reg_no, "Saved")) << reg_no;
        EXPECT_EQ(testsupport::count_rows("student_attendance", reg_no), 1) << reg_no;
        EXPECT_EQ(testsupport::count_rows("fees", reg_no), 1) << reg_no;
      }
  EXPECT_EQ(testsupport::count_rows("students"), 1 + 300 + 3 * 2 * kSaves);
  EXPECT_EQ(store::get_attendance_by_range("2026-03-01", "2026-03-01").size(),
            std::size_t{300 + 3 * 2 * kSaves});
}

}  // namespace
