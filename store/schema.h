#pragma once

#include <string>

namespace store {

// The initial passwords of the seeded accounts. Needed only when `users` is empty.
struct FirstRunSettings {
  std::string admin_password;
  std::string teacher_password;
};

// Opens the database file for writing, creating it when missing, and closes it again. Start-up calls
// it before any window, so that a folder where the file cannot be created or written shows its error
// first. Failures are thrown with the engine's text.
void open_database_file();

// True when `users` has no rows (or does not exist yet): start-up must ask for first-run settings.
bool needs_first_run();

// Creates what is missing, upgrades `students`, seeds accounts and courses when their tables are empty.
// Failures other than the tolerated column additions are thrown to the caller.
void init_db(const FirstRunSettings& settings);

}  // namespace store
