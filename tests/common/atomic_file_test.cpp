/*
 * Exercises AtomicFile on real files in the working directory: text is written, then either
 * committed over the target or abandoned. Most tests end by listing the folder, which shows that
 * no temporary file stays behind, so they need a directory with nothing else in it.
 */
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a missing file has to be checked for
// separately.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted because a directory is listed in no fixed order, and the tests compare whole lists.
std::vector<std::string> folder_entries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsPermissions) {
  std::ofstream("receipt.txt") << "an older and longer text than the new one";
  // chmod ignores the umask, so the mode is exactly 0640 whatever the environment.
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
  // The mask drops the file type bits that st_mode also holds and leaves the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"receipt.txt"});
}

TEST(AtomicFile, WithoutCommitLeavesTheTargetAndNothingElse) {
  std::ofstream("invoice.txt") << "kept";
  {
    // The block ends without a commit, so the destructor has to discard what was written.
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

TEST(AtomicFile, NeverWritesThroughALinkAtTheTarget) {
  std::ofstream("elsewhere.txt") << "precious";
  fs::create_symlink("elsewhere.txt", "receipt.txt");
  // This link's target does not exist. fs::exists follows links and would report false for it, so
  // the refusal has to look at the link itself.
  fs::create_symlink("missing.txt", "dangling.txt");
  for (const char* name : {"receipt.txt", "dangling.txt"}) {
    try {
      // The constructor is expected to throw before anything is written; the next line runs only
      // if it accepted the link.
      common::AtomicFile file(name);
      ADD_FAILURE() << name << ": a link was accepted as the target";
    } catch (const std::system_error& refused) {
      EXPECT_EQ(std::string(refused.what()),
                std::string("cannot replace ") + name + ": it is a symbolic link");
      EXPECT_EQ(refused.code(), std::errc::too_many_symbolic_link_levels);
    }
  }
  // The refusal left both links pointing where they did, and neither target was changed or
  // created.
  EXPECT_EQ(fs::read_symlink("receipt.txt").string(), "elsewhere.txt");
  EXPECT_EQ(fs::read_symlink("dangling.txt").string(), "missing.txt");
  EXPECT_EQ(read_file("elsewhere.txt"), "precious");
  EXPECT_FALSE(fs::exists("missing.txt"));

  // A link planted while the file is written is replaced by the rename, not written through.
  {
    common::AtomicFile file("late.txt");
    file.write("new text");
    // Made after the constructor has checked the name, so that check cannot catch it.
    fs::create_symlink("elsewhere.txt", "late.txt");
    file.commit();
  }
  EXPECT_FALSE(fs::is_symlink("late.txt"));
  EXPECT_EQ(read_file("late.txt"), "new text");
  EXPECT_EQ(read_file("elsewhere.txt"), "precious");
  EXPECT_EQ(folder_entries(),
            (std::vector<std::string>{"dangling.txt", "elsewhere.txt", "late.txt", "receipt.txt"}));

  // Asked to follow, the link stays and the file it names is replaced.
  {
    common::AtomicFile file("receipt.txt", common::AtomicFile::Links::follow);
    file.write("chosen");
    file.commit();
  }
  // The link still names the same file, and only that file's content is new.
  EXPECT_EQ(fs::read_symlink("receipt.txt").string(), "elsewhere.txt");
  EXPECT_EQ(read_file("elsewhere.txt"), "chosen");
}

}  // namespace
