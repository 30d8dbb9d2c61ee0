#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/types.h"

namespace store {

struct LoginResult {
  bool ok = false;
  std::optional<std::string> role;
};

struct UserRow {
  std::string username;
  std::string role;
  friend bool operator==(const UserRow&, const UserRow&) = default;
};

// Exact, case-sensitive match of the user name; the password is checked against the stored Argon2id
// string or, for accounts from older versions, SHA-256 digest, which this sign-in replaces by an
// Argon2id string. Answers at once: any delay between attempts belongs to the sign-in window.
LoginResult verify_login(const std::string& username, const std::string& password);
// (true, "User created."); (false, "Username cannot be empty.") for a name of blanks only;
// (false, "Username already exists.") for an existing name, and (false, "Username already exists as
// \"{name}\".") for one that differs from an existing name only in surrounding blanks or the case of
// A-Z. Other failures are thrown.
Outcome create_user(const std::string& username, const std::string& password, const std::string& role);
// Accounts in storage order; hashes are never returned.
std::vector<UserRow> get_all_users();
// (true, "Password updated.") whether or not the account exists.
Outcome update_user_password(const std::string& username, const std::string& new_password);
// (false, "Cannot delete root admin.") for exactly "admin"; otherwise (true, "User removed.").
Outcome delete_user(const std::string& username);

}  // namespace store
