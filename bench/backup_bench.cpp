// Export and import of the backup of a large institute (2,000 students, a year of marks, 30,000 fee
// entries), and the batched import against committing after every statement.
//
// Runs in a temporary folder of its own; prints two ratios at the end:
//   one by one / batched: the same 2,000 student rows loaded both ways;
//   import / export: loading the whole backup against writing it.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/support/institute.h"
#include "store/backup.h"
#include "store/connection.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWholeBackup = "whole.sql";
constexpr const char* kStudentsBackup = "students.sql";

void check(benchmark::State& state, const store::Outcome& outcome) {
  if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
}

void BM_export_whole(benchmark::State& state) {
  for (auto _ : state) check(state, store::export_sql_file("export.sql"));
  state.counters["bytes"] = static_cast<double>(fs::file_size("export.sql"));
}
BENCHMARK(BM_export_whole)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading a backup into the database it came from leaves the same rows, so every round starts alike.
void BM_import_whole(benchmark::State& state) {
  for (auto _ : state) check(state, store::import_sql_file(kWholeBackup));
}
BENCHMARK(BM_import_whole)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_import_students(benchmark::State& state) {
  const auto run = static_cast<store::ScriptRun>(state.range(0));
  for (auto _ : state) check(state, store::import_sql_file(kStudentsBackup, run));
  state.SetLabel(run == store::ScriptRun::batched ? "batched" : "one by one");
}
BENCHMARK(BM_import_students)
    ->Arg(static_cast<int>(store::ScriptRun::batched))
    ->Arg(static_cast<int>(store::ScriptRun::one_by_one))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The console output, plus the mean real time of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that saved output stays plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratio(const char* what, const std::string& numerator, const std::string& denominator) const {
    const auto top = times_.find(numerator), bottom = times_.find(denominator);
    if (top == times_.end() || bottom == times_.end() || bottom->second <= 0) return;
    std::printf("%-40s %8.1f\n", what, top->second / bottom->second);
  }

 private:
  std::map<std::string, double> times_;
};

// The whole backup up to the end of its students block: header and 2,000 inserts.
void write_students_backup() {
  std::ifstream in(kWholeBackup, std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), {}};
  const std::size_t end = whole.find("\n\n-- Table: student_attendance");
  std::ofstream(kStudentsBackup, std::ios::binary) << whole.substr(0, end);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The store works on brellin.db in the working directory: give it a folder of its own.
  const fs::path started_in = fs::current_path();
  std::string folder = (fs::temp_directory_path() / "orvinta-backup-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  fs::current_path(folder);

  bench::generate_institute(store::kDatabaseFile, bench::InstituteSize{});
  if (const store::Outcome outcome = store::export_sql_file(kWholeBackup); !outcome.ok) {
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    return 1;
  }
  write_students_backup();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("import students, one by one / batched:", "BM_import_students/1/iterations:3",
                       "BM_import_students/0/iterations:3");
  reporter.print_ratio("import whole / export whole:", "BM_import_whole/iterations:3",
                       "BM_export_whole/iterations:3");
  benchmark::Shutdown();

  fs::current_path(started_in);
  fs::remove_all(folder);
  return 0;
}
