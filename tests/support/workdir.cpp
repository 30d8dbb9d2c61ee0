/*
 * Wraps each test in a temporary directory through a GoogleTest listener. The starting directory
 * is saved once at installation, which must therefore come before the tests run.
 */
#include "tests/support/workdir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace testsupport {
namespace {

std::filesystem::path g_original;

class WorkdirListener : public testing::EmptyTestEventListener {
  std::filesystem::path current_;

  void OnTestStart(const testing::TestInfo&) override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvinta-test-XXXXXX").string();
    // mkdtemp writes the name it made over the X's in place.
    if (!mkdtemp(pattern.data())) std::abort();
    current_ = pattern;
    std::filesystem::current_path(current_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    // Leaves the directory before it is deleted.
    std::filesystem::current_path(g_original);
    std::error_code ignored;
    std::filesystem::remove_all(current_, ignored);
  }
};

}  // namespace

void install_workdir_listener() {
  g_original = std::filesystem::current_path();
  // GoogleTest takes ownership of the listener and deletes it.
  testing::UnitTest::GetInstance()->listeners().Append(new WorkdirListener);
}

std::filesystem::path original_directory() { return g_original; }

}  // namespace testsupport
