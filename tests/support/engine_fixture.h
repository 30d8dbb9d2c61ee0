#pragma once
// Runs a test body on both engines: the file (brellin.db in the test's working directory) and a
// database of its own on the throwaway test server, chosen through orvinta.ini as the program does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "store/engine/engine.h"

namespace testsupport {

// The test server's URI for a database of that name; fails the test when no server is running.
std::string test_server_uri(const std::string& database);
// A connection to the test server's maintenance database.
std::unique_ptr<store::engine::Connection> open_test_server();

class EngineTest : public testing::TestWithParam<store::engine::Kind> {
 protected:
  void SetUp() override;
  void TearDown() override;

  store::engine::Kind kind() const { return GetParam(); }
  bool on_server() const { return kind() == store::engine::Kind::server; }
  // The URI of this test's own server database (server runs only).
  const std::string& uri() const { return uri_; }
  const std::string& database() const { return database_; }
  // A second, independent connection to this test's store.
  std::unique_ptr<store::engine::Connection> open_other() const;
  // The store's tables, seeded, as init_db makes them on either engine.
  void make_schema() const;

 private:
  std::string database_;
  std::string uri_;
};

std::string engine_name(const testing::TestParamInfo<store::engine::Kind>& info);

}  // namespace testsupport

#define ORVINTA_ON_BOTH_ENGINES(fixture)                                                            \
  INSTANTIATE_TEST_SUITE_P(Engines, fixture,                                                        \
                           testing::Values(store::engine::Kind::file, store::engine::Kind::server), \
                           testsupport::engine_name)
