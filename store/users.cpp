#include "store/users.h"

#include <SQLiteCpp/Statement.h>

#include "store/columns_in_order.h"
#include "store/connection.h"
#include "store/password_hash.h"
#include "store/writes.h"

namespace store {

LoginResult verify_login(const std::string& username, const std::string& password) {
  SQLite::Database db = get_connection();
  SQLite::Statement query(db, "SELECT role FROM users WHERE username = ? AND password = ?");
  query.bind(1, username);
  query.bind(2, password_hash(password));
  if (!query.executeStep()) return {false, std::nullopt};
  return {true, ColumnsInOrder(query).text()};
}

Outcome create_user(const std::string& username, const std::string& password, const std::string& role) {
  return write_transaction([&](SQLite::Database& db) -> Outcome {
    SQLite::Statement insert(db, "INSERT INTO users (username, password, role) VALUES (?, ?, ?)");
    insert.bind(1, username);
    insert.bind(2, password_hash(password));
    insert.bind(3, role);
    if (!exec_unless_refused(insert)) return {false, "Username already exists."};
    return {true, "User created."};
  });
}

std::vector<UserRow> get_all_users() {
  SQLite::Database db = get_connection();
  SQLite::Statement query(db, "SELECT username, role FROM users ORDER BY rowid");
  std::vector<UserRow> rows;
  while (query.executeStep()) {
    ColumnsInOrder cells(query);
    rows.push_back({cells.text(), cells.text()});
  }
  return rows;
}

Outcome update_user_password(const std::string& username, const std::string& new_password) {
  write_transaction([&](SQLite::Database& db) {
    SQLite::Statement update(db, "UPDATE users SET password = ? WHERE username = ?");
    update.bind(1, password_hash(new_password));
    update.bind(2, username);
    update.exec();
  });
  return {true, "Password updated."};
}

Outcome delete_user(const std::string& username) {
  if (username == "admin") return {false, "Cannot delete root admin."};
  write_transaction([&](SQLite::Database& db) {
    SQLite::Statement remove(db, "DELETE FROM users WHERE username = ?");
    remove.bind(1, username);
    remove.exec();
  });
  return {true, "User removed."};
}

}  // namespace store
