/*
 * Installs the working-directory listener after GoogleTest is initialised and before tests run.
 */
#include <gtest/gtest.h>

#include "tests/support/workdir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::install_workdir_listener();
  return RUN_ALL_TESTS();
}
