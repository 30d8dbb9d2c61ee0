#pragma once

#include <string>
#include <string_view>

namespace store {

// The stored form of a new or changed password: an Argon2id string with its own random salt and the
// interactive limits ("$argon2id$v=19$m=65536,t=2,p=1$..."), made from the text's UTF-8 bytes.
std::string password_hash(std::string_view password);

// The form older versions stored: SHA-256 of the UTF-8 bytes as 64 lower-case hex digits.
std::string legacy_password_digest(std::string_view password);
bool is_legacy_digest(std::string_view stored);

// Whether `password` is the one `stored` (either form) was made from. Anything else stored matches
// no password.
bool password_matches(const std::string& stored, std::string_view password);

}  // namespace store
