#pragma once

#include <string>

namespace store {

namespace engine {
class Connection;
}

// The initial passwords of the seeded accounts. Needed only when `users` is empty.
struct FirstRunSettings {
  std::string admin_password;
  std::string teacher_password;
};

// Opens the database file, creating it when missing, reads its schema and closes it again. Start-up
// calls it before any window, so that a file that cannot be created or opened shows its error first.
// The file is opened for writing when it allows it, so a journal left by a killed writer is rolled
// back here. Failures are thrown with the engine's text.
void open_database_file();

// True when `users` has no rows (or does not exist yet): start-up must ask for first-run settings.
bool needs_first_run();

// Creates what is missing, upgrades `students`, seeds accounts and courses when their tables are empty.
// A database that lacks nothing is only read, so a write-protected one can be used for look-ups.
// Failures other than the tolerated column additions are thrown to the caller.
void init_db(const FirstRunSettings& settings);

// The file's tables, then its indexes, made on a new file (one holding a server's rows). Internal to
// the store.
void make_file_tables(engine::Connection& db);
void make_file_indexes(engine::Connection& db);

}  // namespace store
