#pragma once

#include <string>
#include <string_view>

namespace store {

// SHA-256 of the text's UTF-8 bytes as 64 lower-case hex digits: the stored form of a password.
std::string password_hash(std::string_view password);

}  // namespace store
