// Export and import of the backup of a large institute (2,000 students, a year of marks, 30,000 fee
// entries), measured against the sqlite3 shell doing the same work in the same run:
//   export / shell's .dump of the same database;
//   import into a new database / the shell replaying the same backup inside one BEGIN ... COMMIT,
//     once with the shell's own page cache and once with the one the import gives itself;
//   one by one / batched: the same 2,000 student rows loaded committing after every statement.
//
// Runs in a temporary folder of its own: `institute/` holds the large database that is exported,
// `replay/` the new databases that the backup is loaded into.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/support/institute.h"
#include "store/backup.h"
#include "store/connection.h"
#include "store/schema.h"

namespace {

namespace fs = std::filesystem;

// Paths relative to the benchmark's own folder.
constexpr const char* kInstitute = "institute";
constexpr const char* kReplay = "replay";
constexpr const char* kNewDatabase = "new.db";         // a database as the first start leaves it
constexpr const char* kWholeBackup = "whole.sql";      // the backup of the institute
constexpr const char* kWrappedBackup = "wrapped.sql";  // the same inside BEGIN ... COMMIT
constexpr const char* kStudentsBackup = "students.sql";

fs::path bench_folder;

// Runs the benchmark's rounds with `folder` of the benchmark's own folder as working directory.
class InFolder {
 public:
  explicit InFolder(const char* folder) { fs::current_path(bench_folder / folder); }
  ~InFolder() { fs::current_path(bench_folder); }
};

void check(benchmark::State& state, const store::Outcome& outcome) {
  if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
}

void run_shell(benchmark::State& state, const std::string& arguments) {
  const std::string command = std::string(ORVINTA_SQLITE3_SHELL) + " " + arguments;
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

// A new database in place of `name`, outside the measured time.
void lay_new_database(benchmark::State& state, const char* name) {
  state.PauseTiming();
  for (const char* suffix : {"", "-journal"}) fs::remove(std::string(name) + suffix);
  fs::copy_file(bench_folder / kNewDatabase, name);
  state.ResumeTiming();
}

void BM_export(benchmark::State& state) {
  const InFolder in(kInstitute);
  for (auto _ : state) check(state, store::export_sql_file("export.sql"));
  state.counters["bytes"] = static_cast<double>(fs::file_size("export.sql"));
}
BENCHMARK(BM_export)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_shell_dump(benchmark::State& state) {
  const InFolder in(kInstitute);
  for (auto _ : state) run_shell(state, std::string(store::kDatabaseFile) + " .dump > dump.sql");
  state.counters["bytes"] = static_cast<double>(fs::file_size("dump.sql"));
}
BENCHMARK(BM_shell_dump)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_import(benchmark::State& state) {
  const InFolder in(kReplay);
  const std::string backup = (bench_folder / kWholeBackup).string();
  for (auto _ : state) {
    lay_new_database(state, store::kDatabaseFile);
    check(state, store::import_sql_file(backup));
  }
}
BENCHMARK(BM_import)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Argument 1: the shell gets the same page cache as the import gives itself.
void BM_shell_replay(benchmark::State& state) {
  const InFolder in(kReplay);
  const std::string cache = state.range(0) ? "-cmd \"PRAGMA cache_size = -65536\" " : "";
  const std::string backup = (bench_folder / kWrappedBackup).string();
  for (auto _ : state) {
    lay_new_database(state, "shell.db");
    run_shell(state, "-bail " + cache + "shell.db < " + backup);
  }
  state.SetLabel(state.range(0) ? "same page cache" : "shell's page cache");
}
BENCHMARK(BM_shell_replay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Loading a backup into the database it came from leaves the same rows, so every round starts alike.
void BM_import_students(benchmark::State& state) {
  const InFolder in(kInstitute);
  const auto run = static_cast<store::ScriptRun>(state.range(0));
  const std::string backup = (bench_folder / kStudentsBackup).string();
  for (auto _ : state) check(state, store::import_sql_file(backup, run));
  state.SetLabel(run == store::ScriptRun::batched ? "batched" : "one by one");
}
BENCHMARK(BM_import_students)
    ->Arg(static_cast<int>(store::ScriptRun::batched))
    ->Arg(static_cast<int>(store::ScriptRun::one_by_one))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The console output, plus the mean real time of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that saved output stays plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratio(const char* what, const std::string& numerator, const std::string& denominator) const {
    const auto top = times_.find(numerator), bottom = times_.find(denominator);
    if (top == times_.end() || bottom == times_.end() || bottom->second <= 0) return;
    std::printf("%-52s %6.2f\n", what, top->second / bottom->second);
  }

 private:
  std::map<std::string, double> times_;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The new database, the institute, its backup, the backup wrapped in one transaction, and the
// backup up to the end of its students block (header and 2,000 inserts).
bool prepare_files() {
  fs::create_directory(kInstitute);
  fs::create_directory(kReplay);
  store::init_db({"admin-secret", "teacher-secret"});
  fs::rename(store::kDatabaseFile, kNewDatabase);

  const InFolder in(kInstitute);
  bench::generate_institute(store::kDatabaseFile, bench::InstituteSize{});
  const std::string backup = (bench_folder / kWholeBackup).string();
  if (const store::Outcome outcome = store::export_sql_file(backup); !outcome.ok) {
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    return false;
  }
  const std::string whole = read_file(backup);
  std::ofstream(bench_folder / kWrappedBackup, std::ios::binary) << "BEGIN;\n" << whole << "\nCOMMIT;\n";
  const std::size_t end = whole.find("\n\n-- Table: student_attendance");
  std::ofstream(bench_folder / kStudentsBackup, std::ios::binary) << whole.substr(0, end);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The store works on brellin.db in the working directory: give it a folder of its own.
  const fs::path started_in = fs::current_path();
  std::string folder = (fs::temp_directory_path() / "orvinta-backup-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  bench_folder = folder;
  fs::current_path(bench_folder);

  int status = 1;
  if (prepare_files()) {
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("export / shell .dump:", "BM_export/iterations:5/real_time",
                         "BM_shell_dump/iterations:5/real_time");
    reporter.print_ratio("import / shell replay in one transaction:", "BM_import/iterations:3/real_time",
                         "BM_shell_replay/0/iterations:3/real_time");
    reporter.print_ratio("import / shell replay, same page cache:", "BM_import/iterations:3/real_time",
                         "BM_shell_replay/1/iterations:3/real_time");
    reporter.print_ratio(
        "import students, one by one / batched:", "BM_import_students/1/iterations:3/real_time",
        "BM_import_students/0/iterations:3/real_time");
    status = 0;
  }
  benchmark::Shutdown();

  fs::current_path(started_in);
  fs::remove_all(folder);
  return status;
}
