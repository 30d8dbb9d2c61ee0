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

namespace bench {

// The generated institute of `size` copied to `db_path`. It is generated once into a cache folder
// (ORVINTA_BENCH_CACHE, or "institute-cache" in the working directory the process started in) and
// copied from there afterwards, so that the suites of one run generate each size once.
void copy_of_institute(const std::string& db_path, const InstituteSize& size);

// The ten times larger institute: 20,000 students, a year of marks (6 million), 300,000 fee entries.
constexpr InstituteSize kTenTimes{
    .students = 20000, .courses = 20, .years_of_marks = 1, .fee_entries = 300000};

}  // namespace bench
