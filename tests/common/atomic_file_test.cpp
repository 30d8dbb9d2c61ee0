#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> folder_entries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsPermissions) {
  std::ofstream("receipt.txt") << "an older and longer text than the new one";
  ASSERT_EQ(::chmod("receipt.txt", 0640), 0);
  common::AtomicFile file("receipt.txt");
  file.write("new ");
  file.write("text");
  EXPECT_EQ(read_file("receipt.txt"), "an older and longer text than the new one")
      << "replaced before commit";
  file.commit();
  EXPECT_EQ(read_file("receipt.txt"), "new text");
  struct stat info {};
  ASSERT_EQ(::stat("receipt.txt", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"receipt.txt"});
}

TEST(AtomicFile, WithoutCommitLeavesTheTargetAndNothingElse) {
  std::ofstream("invoice.txt") << "kept";
  {
    common::AtomicFile file("invoice.txt");
    file.write("never put in place");
  }
  EXPECT_EQ(read_file("invoice.txt"), "kept");
  {
    common::AtomicFile file("new.txt");
    file.write("abandoned");
  }
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"invoice.txt"});

  common::replace_file("new.txt", "whole");
  EXPECT_EQ(read_file("new.txt"), "whole");
}

// A writer killed half-way (as kill -9 during an export) leaves nothing beside the target, and the
// named temporary of a process that is gone is cleared by the next write.
TEST(AtomicFile, AKilledWriterLeavesNothingBehind) {
  std::ofstream("backup.sql") << "the earlier backup";
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    common::AtomicFile file("backup.sql");
    file.write(std::string(1 << 20, 'x'));
    ::raise(SIGKILL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(read_file("backup.sql"), "the earlier backup");
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"backup.sql"});

  // A leftover of a process that no longer runs, as a file system without unnamed files leaves it;
  // one of this process, and one of another target, stay.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  const std::string stale = "backup.sql.part-" + std::to_string(gone) + "-0";
  const std::string own = "backup.sql.part-" + std::to_string(::getpid()) + "-7";
  std::ofstream(stale) << "half a backup";
  std::ofstream(own) << "in use";
  std::ofstream("other.sql.part-" + std::to_string(gone) + "-0") << "not ours";
  common::replace_file("backup.sql", "the new backup");
  EXPECT_EQ(read_file("backup.sql"), "the new backup");
  EXPECT_EQ(folder_entries(),
            (std::vector<std::string>{"backup.sql", own, "other.sql.part-" + std::to_string(gone) + "-0"}));
}

}  // namespace
