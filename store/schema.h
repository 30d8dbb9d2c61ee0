#pragma once

#include <string>

namespace store {

// The initial passwords of the seeded accounts. Needed only when `users` is empty.
struct FirstRunSettings {
  std::string admin_password;
  std::string teacher_password;
};

// Opens the database file for reading and writing, creating an empty one when it is missing, and
// closes it again. Throws the engine's failure ("unable to open database file") when that is not
// possible, so start-up can say so before it asks for anything.
void open_database_file();

// True when `users` has no rows (or does not exist yet): start-up must ask for first-run settings.
bool needs_first_run();

// Creates what is missing, upgrades `students`, seeds accounts and courses when their tables are empty.
// Failures other than the tolerated column additions are thrown to the caller.
void init_db(const FirstRunSettings& settings);

}  // namespace store
