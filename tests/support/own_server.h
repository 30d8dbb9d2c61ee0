#pragma once
// A PostgreSQL server of one test case's own, which it may stop and start again without disturbing
// the cases that share the suite's server. Run by scripts/test-server (ORVINTA_TEST_SERVER_SCRIPT).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/engine/engine.h"

namespace testsupport {

class OwnServer {
 public:
  // Starts the server with one database, "institute", and chooses it through orvinta.ini in the
  // working directory. started() tells whether it came up; the reason is a test failure.
  OwnServer() {
    std::string folder = (std::filesystem::temp_directory_path() / "orvinta-pg-own-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
      ADD_FAILURE() << "no folder for the test's own server";
      return;
    }
    dir_ = folder;
    std::string uri;
    if (!script("start", &uri)) return;
    while (!uri.empty() && uri.back() == '\n') uri.pop_back();
    const std::string maintenance = "///postgres?";
    if (uri.find(maintenance) == std::string::npos) {
      ADD_FAILURE() << "not a server address: " << uri;
      return;
    }
    store::engine::open_server(uri)->exec("CREATE DATABASE institute");
    uri_ = uri.replace(uri.find(maintenance), maintenance.size(), "///institute?");
    std::ofstream("orvinta.ini") << "[database]\nserver = " << uri_ << "\n";
    store::engine::forget_choice();
  }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;
  ~OwnServer() {
    store::engine::forget_choice();
    if (!dir_.empty()) script("stop");
  }

  bool started() const { return !uri_.empty(); }
  const std::string& uri() const { return uri_; }
  // Stops it as a server going away does (every session ended, committed work kept), and starts it
  // again on the same data.
  bool halt() const { return script("halt"); }
  bool resume() const { return script("resume"); }
  // The beginning of every failure while it is away.
  std::string unreachable() const { return "The server " + dir_ + "/socket cannot be reached: "; }

 private:
  bool script(const std::string& command, std::string* output = nullptr) const {
    const std::string line =
        std::string("'") + ORVINTA_TEST_SERVER_SCRIPT + "' " + command + " '" + dir_ + "' 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) {
      ADD_FAILURE() << "test-server " << command << " could not be run";
      return false;
    }
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    const int status = ::pclose(pipe);
    if (output) *output = text;
    if (status != 0) ADD_FAILURE() << "test-server " << command << ": " << text;
    return status == 0;
  }

  std::string dir_;
  std::string uri_;
};

}  // namespace testsupport
