#pragma once
// Shapes shared by the store and its callers. No Qt here.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace store {

// Result of an operation that changes data: a success flag and a message for the user.
struct Outcome {
  bool ok = false;
  std::string message;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// A cell whose type varies (whole vs real vs null vs text), kept as the engine returns it.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// One row of `students`, fields in column order. The nullable columns start as empty text, which is
// what a caller that leaves them out stores; nothing means null (rows from before those columns).
struct StudentRecord {
  std::string reg_no;
  std::string admission_no;
  std::string symbol_no;
  std::string academic_year;
  std::string student_name;
  std::string gender;
  std::string course;
  std::string student_number;
  std::optional<std::string> photo = std::string();
  std::string address;
  std::optional<std::string> see_year = std::string();
  std::optional<std::string> see_grade = std::string();
  std::optional<std::string> father_name = std::string();
  std::optional<std::string> mother_name = std::string();
  std::optional<std::string> emergency_contact = std::string();
  friend bool operator==(const StudentRecord&, const StudentRecord&) = default;
};

// One row of `fees`, fields in column order.
struct FeeEntry {
  std::int64_t invoice_no = 0;
  std::string reg_no;
  double amount = 0.0;
  std::optional<std::string> description;
  std::string date;
  std::string status;
  friend bool operator==(const FeeEntry&, const FeeEntry&) = default;
};

// A store failure that reaches the caller, carrying the engine's text.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace store
