/*
 * Gives each test on the server engine a database of its own: SetUp creates it and writes its URI
 * to orvinta.ini, and TearDown drops it. On the file engine no database is created here. Both call
 * forget_choice first, whichever engine is used.
 */
#include "tests/support/engine_fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "store/connection.h"
#include "tests/support/db.h"

namespace testsupport {
namespace {

// Combined with the process id in database names, so that neither tests in one process nor
// parallel processes collide.
std::atomic<int> g_databases{0};

}  // namespace

std::string test_server_uri(const std::string& database) {
  if (const char* error = std::getenv("ORVINTA_TEST_SERVER_ERROR")) ADD_FAILURE() << error;
  const char* admin = std::getenv("ORVINTA_TEST_SERVER");
  if (!admin || !*admin) {
    ADD_FAILURE() << "No test server: ORVINTA_TEST_SERVER is not set (./scripts/test starts one; "
                     "scripts/test-server start DIR prints its URI).";
    return {};
  }
  const std::string uri = admin;
  const std::size_t query = uri.find('?');
  return "postgresql:///" + database + (query == std::string::npos ? "" : uri.substr(query));
}

std::unique_ptr<store::engine::Connection> open_test_server() {
  return store::engine::open_server(test_server_uri("postgres"));
}

void EngineTest::SetUp() {
  store::engine::forget_choice();
  if (!on_server()) return;
  database_ = "orvinta_t" + std::to_string(getpid()) + "_" + std::to_string(++g_databases);
  uri_ = test_server_uri(database_);
  if (uri_.empty()) GTEST_FAIL() << "The server run cannot start.";
  open_test_server()->exec("CREATE DATABASE " + database_);
  std::ofstream("orvinta.ini") << "; the test's own database\n[database]\nserver = " << uri_ << "\n";
}

void EngineTest::TearDown() {
  store::engine::forget_choice();
  if (database_.empty()) return;
  try {
    // FORCE ends connections a test left open, which would otherwise block the drop; IF EXISTS
    // covers a SetUp that failed before creating it.
    open_test_server()->exec("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "The test database could not be dropped: " << e.what();
  }
}

std::unique_ptr<store::engine::Connection> EngineTest::open_other() const {
  if (on_server()) return store::engine::open_server(uri_);
  return store::engine::open_file(store::kDatabaseFile);
}

void EngineTest::make_schema() const { init_test_db(); }

std::string engine_name(const testing::TestParamInfo<store::engine::Kind>& info) {
  return info.param == store::engine::Kind::file ? "file" : "server";
}

}  // namespace testsupport
