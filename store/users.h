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

// Exact, case-sensitive match of user name and password hash.
LoginResult verify_login(const std::string& username, const std::string& password);
// (true, "User created.") or (false, "Username already exists."); other failures are thrown.
Outcome create_user(const std::string& username, const std::string& password, const std::string& role);
// Accounts in storage order; hashes are never returned.
std::vector<UserRow> get_all_users();
// (true, "Password updated.") whether or not the account exists.
Outcome update_user_password(const std::string& username, const std::string& new_password);
// (false, "Cannot delete root admin.") for exactly "admin"; otherwise (true, "User removed.").
Outcome delete_user(const std::string& username);

}  // namespace store
