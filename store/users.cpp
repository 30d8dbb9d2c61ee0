#include "store/users.h"

#include <exception>

#include "common/text_forms.h"
#include "store/engine/engine.h"
#include "store/password_hash.h"

namespace store {
namespace {

// A user name as two names are compared for sameness: surrounding blanks gone, A-Z as a-z.
std::string comparable(const std::string& username) {
  std::string text = common::trim(username);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Replaces an old digest by the Argon2id form of the same password. The sign-in has succeeded
// either way: on a write-protected file, or under another copy's lock, the next sign-in tries again.
void upgrade_digest(const std::string& username, const std::string& digest, std::string_view password) {
  try {
    const std::string hash = password_hash(password);
    engine::write_transaction([&](engine::Connection& db) {
      engine::Statement update(db, "UPDATE users SET password = ? WHERE username = ? AND password = ?");
      update.bind(1, hash);
      update.bind(2, username);
      update.bind(3, digest);
      update.exec();
    });
  } catch (const std::exception&) {
  }
}

}  // namespace

LoginResult verify_login(const std::string& username, const std::string& password) {
  struct Account {
    std::string stored, role;
  };
  std::vector<Account> accounts;
  {
    engine::Lease db = engine::connect();
    engine::Statement query(*db, "SELECT password, role FROM users WHERE username = ? ORDER BY rowid");
    query.bind(1, username);
    while (query.step()) {
      engine::Cells cells(query);
      Account account;
      account.stored = cells.text();
      account.role = cells.text();
      accounts.push_back(std::move(account));
    }
  }
  if (accounts.empty()) {
    // As long as a wrong password, so that the time taken does not tell which names have accounts.
    static const std::string unused = password_hash("");
    password_matches(unused, password);
    return {false, std::nullopt};
  }
  for (const Account& account : accounts) {
    if (!password_matches(account.stored, password)) continue;
    if (is_legacy_digest(account.stored)) upgrade_digest(username, account.stored, password);
    return {true, account.role};
  }
  return {false, std::nullopt};
}

Outcome create_user(const std::string& username, const std::string& password, const std::string& role) {
  const std::string wanted = comparable(username);
  if (wanted.empty()) return {false, "Username cannot be empty."};
  // Hashed before the write lock is taken: it takes a noticeable fraction of a second.
  const std::string hash = password_hash(password);
  return engine::write_transaction([&](engine::Connection& db) -> Outcome {
    engine::Statement names(db, "SELECT username FROM users ORDER BY rowid");
    while (names.step()) {
      const std::string existing = engine::Cells(names).text();
      if (existing == username) return {false, "Username already exists."};
      if (comparable(existing) == wanted) return {false, "Username already exists as \"" + existing + "\"."};
    }
    engine::Statement insert(db, "INSERT INTO users (username, password, role) VALUES (?, ?, ?)");
    insert.bind(1, username);
    insert.bind(2, hash);
    insert.bind(3, role);
    if (!engine::exec_unless_refused(insert)) return {false, "Username already exists."};
    return {true, "User created."};
  });
}

std::vector<UserRow> get_all_users() {
  engine::Lease db = engine::connect();
  engine::Statement query(*db, "SELECT username, role FROM users ORDER BY rowid");
  std::vector<UserRow> rows;
  while (query.step()) {
    engine::Cells cells(query);
    rows.push_back({cells.text(), cells.text()});
  }
  return rows;
}

Outcome update_user_password(const std::string& username, const std::string& new_password) {
  const std::string hash = password_hash(new_password);
  engine::write_transaction([&](engine::Connection& db) {
    engine::Statement update(db, "UPDATE users SET password = ? WHERE username = ?");
    update.bind(1, hash);
    update.bind(2, username);
    update.exec();
  });
  return {true, "Password updated."};
}

Outcome delete_user(const std::string& username) {
  if (username == "admin") return {false, "Cannot delete root admin."};
  engine::write_transaction([&](engine::Connection& db) {
    engine::Statement remove(db, "DELETE FROM users WHERE username = ?");
    remove.bind(1, username);
    remove.exec();
  });
  return {true, "User removed."};
}

}  // namespace store
