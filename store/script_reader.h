#pragma once
// Reading an SQL script for import. Internal to the store.

#include <string>

namespace store {

// The script's text with CR LF, CR and LF each read as one LF. Throws store::Error when the file
// cannot be read, when it is not valid UTF-8 or when it holds a NUL byte, before anything is run.
std::string read_script(const std::string& filepath);

}  // namespace store
