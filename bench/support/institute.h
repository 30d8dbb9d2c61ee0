#pragma once
// Generated data of a large institute, written straight into a database file for benchmarks.

#include <string>

namespace bench {

struct InstituteSize {
  int students = 2000;
  int courses = 20;
  int years_of_marks = 1;  // about 300 school days a year, one mark per student and day
  int fee_entries = 30000;
};

// Creates (or replaces) `db_path` with the program's schema and the generated rows.
// Deterministic: the same size gives the same rows.
void generate_institute(const std::string& db_path, const InstituteSize& size);

}  // namespace bench
