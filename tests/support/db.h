#pragma once
// A prepared database in the test's working directory, seeded with known first-run passwords.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "store/connection.h"
#include "store/engine/engine.h"
#include "store/schema.h"

namespace testsupport {

inline constexpr const char* kAdminPassword = "admin-secret";
inline constexpr const char* kTeacherPassword = "teacher-secret";

// Where no database exists yet, a copy of one that init_db prepared once for this process: hashing
// the two passwords takes a noticeable fraction of a second, and hundreds of tests start this way.
// An existing database, and the server's, is prepared by init_db itself.
inline void init_test_db() {
  namespace fs = std::filesystem;
  const store::FirstRunSettings settings{kAdminPassword, kTeacherPassword};
  if (store::engine::chosen_kind() == store::engine::Kind::server || fs::exists(store::kDatabaseFile)) {
    store::init_db(settings);
    return;
  }
  static const fs::path prepared = [&] {
    std::string folder = (fs::temp_directory_path() / "orvinta-prepared-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    store::init_db(settings);
    fs::current_path(here);
    static const fs::path remove_at_exit = folder;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(remove_at_exit, ignored);
    });
    return fs::path(folder) / store::kDatabaseFile;
  }();
  fs::copy_file(prepared, store::kDatabaseFile);
}

}  // namespace testsupport
