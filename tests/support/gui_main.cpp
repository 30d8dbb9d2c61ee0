/*
 * Runs GoogleTest under a QApplication on Qt's offscreen platform, which must be chosen before the
 * application is constructed.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/workdir.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  testsupport::install_workdir_listener();
  return RUN_ALL_TESTS();
}
