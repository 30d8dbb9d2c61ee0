#pragma once
// Each test case runs in a fresh temporary working directory, removed afterwards.

#include <filesystem>

namespace testsupport {

// Registers the listener that gives every test its own working directory.
void install_workdir_listener();
// The original working directory of the test process.
std::filesystem::path original_directory();

}  // namespace testsupport
