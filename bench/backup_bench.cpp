// Export and import of the backup of the large institute (2,000 students, a year of marks, 30,000 fee
// entries) and of ten times it (20,000 students, 300,000 fee entries), against the sqlite3 shell
// doing the same work in the same run:
//   export / the shell's .dump of the same database;
//   import into a new database / the shell replaying the same backup inside one BEGIN ... COMMIT,
//     with the shell's own page cache (and, large institute, with the one the import gives itself);
//   peak memory of export and of import: how far the high-water mark of resident memory (VmHWM)
//     rose above the resident memory just before the call, each call in a new process of its own;
//   import while another copy writes / the shell replaying alone: during the import a second process
//     of this program adds a course every 250 ms through the store, as a clerk's copy would, and the
//     longest of its waits for the write lock is reported;
//   one by one / batched: the same 2,000 student rows loaded committing after every statement;
//   the checking pass (check_sql_file) against the run of the import that follows it
//     (import_checked_sql_file into a new database), the check made against a new database and,
//     large institute, against the institute itself, where every row is found and replaced.
// The two sides of a ratio run in alternate rounds, so that a change of the machine's load over the
// minutes of a run falls on both alike.
//
// Runs in a temporary folder of its own: `new.db` is a database as the first start leaves it; per
// size, `<size>/institute/` holds the generated database that is exported, `<size>/replay/` the new
// databases that the backup is loaded into. A size is generated when a benchmark first needs it.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/support/institute.h"
#include "store/backup.h"
#include "store/connection.h"
#include "store/fees.h"
#include "store/schema.h"

namespace {

namespace fs = std::filesystem;

struct Size {
  const char* folder;
  const char* title;
  bench::InstituteSize institute;
  int quick_rounds;  // export against .dump
  int slow_rounds;   // import against replay
};

const Size kSizes[] = {
    {"large", "2,000 students", bench::InstituteSize{}, 5, 3},
    {"tenfold",
     "20,000 students",
     {.students = 20000, .courses = 20, .years_of_marks = 1, .fee_entries = 300000},
     3,
     2},
};

constexpr const char* kNewDatabase = "new.db";
constexpr const char* kWholeBackup = "whole.sql";      // the backup of the institute
constexpr const char* kWrappedBackup = "wrapped.sql";  // the same inside BEGIN ... COMMIT
constexpr const char* kStudentsBackup = "students.sql";

fs::path bench_folder;

fs::path size_folder(const Size& size) { return bench_folder / size.folder; }

// Runs the benchmark's rounds with `folder` as working directory.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(bench_folder); }
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The size's institute, its backup, the backup wrapped in one transaction and, for the large one,
// the backup up to the end of its students block (header and 2,000 inserts). False on failure.
bool prepare(const Size& size) {
  static std::map<const Size*, bool> prepared;
  if (const auto done = prepared.find(&size); done != prepared.end()) return done->second;
  bool& ok = prepared[&size];
  fs::create_directories(size_folder(size) / "institute");
  fs::create_directories(size_folder(size) / "replay");
  const InFolder in(size_folder(size) / "institute");
  bench::generate_institute(store::kDatabaseFile, size.institute);
  const fs::path backup = size_folder(size) / kWholeBackup;
  if (const store::Outcome outcome = store::export_sql_file(backup.string()); !outcome.ok) {
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    return ok = false;
  }
  {
    std::ofstream wrapped(size_folder(size) / kWrappedBackup, std::ios::binary);
    std::ifstream whole(backup, std::ios::binary);
    wrapped << "BEGIN;\n" << whole.rdbuf() << "\nCOMMIT;\n";
  }
  if (&size == &kSizes[0]) {
    const std::string whole = read_file(backup);
    const std::size_t end = whole.find("\n\n-- Table: student_attendance");
    std::ofstream(size_folder(size) / kStudentsBackup, std::ios::binary) << whole.substr(0, end);
  }
  return ok = true;
}

// The benchmark's size, prepared; nothing (and the benchmark skipped) when that failed.
const Size* size_of(benchmark::State& state) {
  const Size& size = kSizes[state.range(0)];
  if (prepare(size)) return &size;
  state.SkipWithError("the institute could not be prepared");
  return nullptr;
}

bool check(benchmark::State& state, const store::Outcome& outcome) {
  if (!outcome.ok) state.SkipWithError(outcome.message.c_str());
  return outcome.ok;
}

bool run_shell(benchmark::State& state, const std::string& arguments) {
  const std::string command = std::string(ORVINTA_SQLITE3_SHELL) + " " + arguments;
  if (std::system(command.c_str()) == 0) return true;
  state.SkipWithError(("failed: " + command).c_str());
  return false;
}

// A new database in place of `name` in the working directory.
void lay_new_database(const char* name) {
  for (const char* suffix : {"", "-journal"}) fs::remove(std::string(name) + suffix);
  fs::copy_file(bench_folder / kNewDatabase, name);
}

// Seconds that `work` took.
template <class Work>
double seconds_of(Work&& work) {
  const auto began = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

// Both sides of a ratio, in alternate rounds; their mean seconds and the ratio as counters.
template <class Ours, class Theirs>
void alternate(benchmark::State& state, const char* ours_name, const char* theirs_name, Ours&& ours,
               Theirs&& theirs) {
  double ours_total = 0, theirs_total = 0;
  int rounds = 0;
  for (auto _ : state) {
    const bool ours_first = rounds % 2 == 0;
    double first = 0, second = 0;
    first = ours_first ? ours() : theirs();
    second = ours_first ? theirs() : ours();
    if (first < 0 || second < 0) return;
    ours_total += ours_first ? first : second;
    theirs_total += ours_first ? second : first;
    state.SetIterationTime(first + second);
    ++rounds;
  }
  state.counters[std::string(ours_name) + "_s"] = ours_total / rounds;
  state.counters[std::string(theirs_name) + "_s"] = theirs_total / rounds;
  state.counters["ratio"] = ours_total / theirs_total;
}

void BM_export_against_dump(benchmark::State& state) {
  const Size* size = size_of(state);
  if (!size) return;
  const InFolder in(size_folder(*size) / "institute");
  alternate(
      state, "export", "dump",
      [&] {
        bool ok = true;
        const double s = seconds_of([&] { ok = check(state, store::export_sql_file("export.sql")); });
        return ok ? s : -1;
      },
      [&] {
        bool ok = true;
        const double s = seconds_of(
            [&] { ok = run_shell(state, std::string(store::kDatabaseFile) + " .dump > dump.sql"); });
        return ok ? s : -1;
      });
  state.counters["export_bytes"] = static_cast<double>(fs::file_size("export.sql"));
  fs::remove("export.sql");
  fs::remove("dump.sql");
}

// Argument 1: the shell gets the same page cache as the import gives itself.
void BM_import_against_replay(benchmark::State& state) {
  const Size* size = size_of(state);
  if (!size) return;
  const InFolder in(size_folder(*size) / "replay");
  const std::string backup = (size_folder(*size) / kWholeBackup).string();
  const std::string wrapped = (size_folder(*size) / kWrappedBackup).string();
  const std::string cache =
      state.range(1) ? "-cmd \"PRAGMA cache_size = -" + std::to_string(store::kImportCacheKiB) + "\" " : "";
  alternate(
      state, "import", "replay",
      [&] {
        lay_new_database(store::kDatabaseFile);
        bool ok = true;
        const double s = seconds_of([&] { ok = check(state, store::import_sql_file(backup)); });
        return ok ? s : -1;
      },
      [&] {
        lay_new_database("shell.db");
        bool ok = true;
        const double s =
            seconds_of([&] { ok = run_shell(state, "-bail " + cache + "shell.db < " + wrapped); });
        return ok ? s : -1;
      });
  state.SetLabel(state.range(1) ? "same page cache" : "shell's page cache");
}

// What the other copy's writes gave.
struct Writes {
  int done = 0;
  int failed = 0;
  double longest_s = 0;
};

// Another copy of the program writing into the working directory's database while it runs: a
// process of its own that adds a course every 250 ms until it goes.
class OtherCopyWriting {
 public:
  OtherCopyWriting() {
    if (::pipe(stop_) != 0 || ::pipe(result_) != 0) return;
    child_ = ::fork();
    if (child_ != 0) {
      ::close(stop_[0]);
      ::close(result_[1]);
      return;
    }
    ::close(stop_[1]);
    ::close(result_[0]);
    Writes writes;
    pollfd fd{stop_[0], POLLIN, 0};
    for (int n = 0; ::poll(&fd, 1, 250) == 0; ++n) {
      bool ok = false;
      const double s = seconds_of([&] {
        try {
          ok = store::add_course("Written meanwhile " + std::to_string(::getpid()) + "-" + std::to_string(n))
                   .ok;
        } catch (const std::exception&) {
          ok = false;
        }
      });
      (ok ? writes.done : writes.failed) += 1;
      writes.longest_s = std::max(writes.longest_s, s);
    }
    (void)!::write(result_[1], &writes, sizeof writes);
    ::_exit(0);
  }
  // Stops the writer and gives what its writes gave.
  Writes stop() {
    Writes writes;
    ::close(stop_[1]);
    if (::read(result_[0], &writes, sizeof writes) != static_cast<ssize_t>(sizeof writes)) writes.failed = -1;
    ::close(result_[0]);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
    return writes;
  }

 private:
  int stop_[2] = {-1, -1};
  int result_[2] = {-1, -1};
  pid_t child_ = -1;
};

// The import with another copy writing meanwhile, against the shell replaying alone.
void BM_import_with_writer(benchmark::State& state) {
  const Size* size = size_of(state);
  if (!size) return;
  const InFolder in(size_folder(*size) / "replay");
  const std::string backup = (size_folder(*size) / kWholeBackup).string();
  const std::string wrapped = (size_folder(*size) / kWrappedBackup).string();
  Writes all;
  alternate(
      state, "import", "replay",
      [&] {
        lay_new_database(store::kDatabaseFile);
        bool ok = true;
        OtherCopyWriting writer;
        const double s = seconds_of([&] { ok = check(state, store::import_sql_file(backup)); });
        const Writes writes = writer.stop();
        if (writes.failed != 0) {
          state.SkipWithError("a write of the other copy failed");
          ok = false;
        }
        all.done += writes.done;
        all.longest_s = std::max(all.longest_s, writes.longest_s);
        return ok ? s : -1;
      },
      [&] {
        lay_new_database("shell.db");
        bool ok = true;
        const double s = seconds_of([&] { ok = run_shell(state, "-bail shell.db < " + wrapped); });
        return ok ? s : -1;
      });
  state.counters["writes"] = all.done;
  state.counters["longest_write_s"] = all.longest_s;
}

// A field of /proc/self/status in KiB.
long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}

// Runs export ("export", the file to write) or import ("import", the script to run) on the database
// in `folder`, in a new process of this program started for that call alone, and gives how far its
// high-water mark of resident memory rose above its resident memory just before the call, in MiB;
// negative when it could not be measured. A process of its own: memory that this one has already
// used and freed would otherwise be reused without counting.
double peak_above_start_mib(const char* operation, const fs::path& folder, const std::string& file) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(channel[1], STDOUT_FILENO);
    ::close(channel[0]);
    ::close(channel[1]);
    if (::chdir(folder.c_str()) == 0)
      ::execl("/proc/self/exe", "backup_bench", "--peak-of", operation, file.c_str(),
              static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[64];
  for (ssize_t got; child > 0 && (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(got));
  ::close(channel[0]);
  int status = 1;
  if (child > 0) ::waitpid(child, &status, 0);
  if (child <= 0 || status != 0 || answer.empty()) return -1.0;
  return std::strtod(answer.c_str(), nullptr) / 1024.0;
}

// The child's side of peak_above_start_mib: prints the rise in KiB; fails without a figure.
int measure_peak(const std::string& operation, const std::string& file) {
  // "5" sets the high-water mark back to the resident memory now.
  if (!(std::ofstream("/proc/self/clear_refs") << "5")) return 1;
  const long before = status_kib("VmRSS");
  const store::Outcome outcome =
      operation == "export" ? store::export_sql_file(file) : store::import_sql_file(file);
  const long peak = status_kib("VmHWM");
  if (!outcome.ok || before < 0 || peak < 0) {
    std::fprintf(stderr, "%s\n", outcome.message.c_str());
    return 1;
  }
  std::printf("%ld\n", peak - before);
  return 0;
}

void report_peak(benchmark::State& state, double mib) {
  if (mib < 0) state.SkipWithError("the peak memory could not be measured");
  state.counters["peak_above_start_MiB"] = mib;
}

void BM_export_memory(benchmark::State& state) {
  const Size* size = size_of(state);
  if (!size) return;
  const InFolder in(size_folder(*size) / "institute");
  double mib = -1;
  for (auto _ : state) mib = peak_above_start_mib("export", fs::current_path(), "export.sql");
  fs::remove("export.sql");
  report_peak(state, mib);
}

void BM_import_memory(benchmark::State& state) {
  const Size* size = size_of(state);
  if (!size) return;
  const InFolder in(size_folder(*size) / "replay");
  const std::string backup = (size_folder(*size) / kWholeBackup).string();
  double mib = -1;
  for (auto _ : state) {
    lay_new_database(store::kDatabaseFile);
    mib = peak_above_start_mib("import", fs::current_path(), backup);
  }
  report_peak(state, mib);
}

// Loading a backup into the database it came from leaves the same rows, so every round starts alike.
void BM_import_students(benchmark::State& state) {
  if (!prepare(kSizes[0])) return state.SkipWithError("the institute could not be prepared");
  const InFolder in(size_folder(kSizes[0]) / "institute");
  const auto run = static_cast<store::ScriptRun>(state.range(0));
  const std::string backup = (size_folder(kSizes[0]) / kStudentsBackup).string();
  for (auto _ : state) check(state, store::import_sql_file(backup, run));
  state.SetLabel(run == store::ScriptRun::batched ? "batched" : "one by one");
}

// Argument 1: the check is made against the institute the backup came from, not a new database.
void BM_check_against_import(benchmark::State& state) {
  const Size* size = size_of(state);
  if (!size) return;
  const InFolder in(size_folder(*size) / "replay");
  const std::string backup = (size_folder(*size) / kWholeBackup).string();
  const fs::path replay = fs::current_path();
  const fs::path institute = size_folder(*size) / "institute";
  store::ScriptCheck checked;
  alternate(
      state, "check", "import",
      [&] {
        if (state.range(1)) {
          fs::current_path(institute);
        } else {
          lay_new_database(store::kDatabaseFile);
        }
        const double s = seconds_of([&] { checked = store::check_sql_file(backup); });
        fs::current_path(replay);
        return check(state, checked.outcome) ? s : -1;
      },
      [&] {
        if (checked.digest.empty()) checked = store::check_sql_file(backup);
        lay_new_database(store::kDatabaseFile);
        bool ok = true;
        const double s =
            seconds_of([&] { ok = check(state, store::import_checked_sql_file(backup, checked)); });
        return ok ? s : -1;
      });
  state.SetLabel(state.range(1) ? "checked against the institute" : "checked against a new database");
}

void register_benchmarks() {
  for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i) {
    const Size& size = kSizes[i];
    benchmark::RegisterBenchmark("BM_export_against_dump", BM_export_against_dump)
        ->Arg(i)
        ->Iterations(size.quick_rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    auto* import =
        benchmark::RegisterBenchmark("BM_import_against_replay", BM_import_against_replay)->Args({i, 0});
    if (i == 0) import->Args({i, 1});
    import->Iterations(size.slow_rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_import_with_writer", BM_import_with_writer)
        ->Arg(i)
        ->Iterations(size.slow_rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (auto* memory : {benchmark::RegisterBenchmark("BM_export_memory", BM_export_memory),
                         benchmark::RegisterBenchmark("BM_import_memory", BM_import_memory)})
      memory->Arg(i)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_check_against_import", BM_check_against_import)
      ->Args({0, 0})
      ->Args({0, 1})
      ->Iterations(kSizes[0].slow_rounds)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_check_against_import", BM_check_against_import)
      ->Args({1, 0})
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_import_students", BM_import_students)
      ->Arg(static_cast<int>(store::ScriptRun::batched))
      ->Arg(static_cast<int>(store::ScriptRun::one_by_one))
      ->Iterations(3)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

// The console output, plus each benchmark's mean real time and counters for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that saved output stays plain text.
  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // "BM_export_against_dump/0/iterations:5/manual_time": the name up to the iterations.
      std::string name = run.benchmark_name();
      name = name.substr(0, name.find("/iterations"));
      times_[name] = run.GetAdjustedRealTime();
      for (const auto& [counter, value] : run.counters) counters_[name + " " + counter] = value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratio(const std::string& what, const std::string& numerator,
                   const std::string& denominator) const {
    const auto top = times_.find(numerator), bottom = times_.find(denominator);
    if (top == times_.end() || bottom == times_.end() || bottom->second <= 0) return;
    std::printf("%-66s %8.2f\n", what.c_str(), top->second / bottom->second);
  }
  void print_counter(const std::string& what, const std::string& key, const char* form = "%8.2f") const {
    const auto found = counters_.find(key);
    if (found == counters_.end()) return;
    std::printf("%-66s ", what.c_str());
    std::printf(form, found->second);
    std::printf("\n");
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> counters_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak-of") return measure_peak(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // The store works on brellin.db in the working directory: give it a folder of its own.
  const fs::path started_in = fs::current_path();
  std::string folder = (fs::temp_directory_path() / "orvinta-backup-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  bench_folder = folder;
  fs::current_path(bench_folder);
  store::init_db({"admin-secret", "teacher-secret"});
  fs::rename(store::kDatabaseFile, kNewDatabase);

  register_benchmarks();
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i) {
    const std::string of = std::string(" (") + kSizes[i].title + "):";
    const std::string arg = "/" + std::to_string(i);
    reporter.print_counter("export / shell .dump" + of, "BM_export_against_dump" + arg + " ratio");
    reporter.print_counter("import / shell replay in one transaction" + of,
                           "BM_import_against_replay" + arg + "/0 ratio");
    reporter.print_counter("import / shell replay, same page cache" + of,
                           "BM_import_against_replay" + arg + "/1 ratio");
    reporter.print_counter("checking pass / the import's run, new database" + of,
                           "BM_check_against_import" + arg + "/0 ratio");
    reporter.print_counter("checking pass / the import's run, checked against the institute" + of,
                           "BM_check_against_import" + arg + "/1 ratio");
    reporter.print_counter("import while another copy writes / shell replay alone" + of,
                           "BM_import_with_writer" + arg + " ratio");
    reporter.print_counter("  the other copy's longest wait for a write, s" + of,
                           "BM_import_with_writer" + arg + " longest_write_s", "%8.3f");
    reporter.print_counter("export, peak memory above the start, MiB" + of,
                           "BM_export_memory" + arg + " peak_above_start_MiB", "%8.1f");
    reporter.print_counter("import, peak memory above the start, MiB" + of,
                           "BM_import_memory" + arg + " peak_above_start_MiB", "%8.1f");
  }
  reporter.print_ratio("import students, one by one / batched:", "BM_import_students/1",
                       "BM_import_students/0");
  benchmark::Shutdown();

  fs::current_path(started_in);
  fs::remove_all(folder);
  return 0;
}
