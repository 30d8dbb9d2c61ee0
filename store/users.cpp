#include "store/users.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "store/connection.h"
#include "store/password_hash.h"

namespace store {

LoginResult verify_login(const std::string& username, const std::string& password) {
  SQLite::Database db = get_connection();
  SQLite::Statement query(db, "SELECT role FROM users WHERE username = ? AND password = ?");
  query.bind(1, username);
  query.bind(2, password_hash(password));
  if (!query.executeStep()) return {false, std::nullopt};
  return {true, query.getColumn(0).getString()};
}

Outcome create_user(const std::string& username, const std::string& password, const std::string& role) {
  SQLite::Database db = get_connection();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement insert(db, "INSERT INTO users (username, password, role) VALUES (?, ?, ?)");
  insert.bind(1, username);
  insert.bind(2, password_hash(password));
  insert.bind(3, role);
  try {
    insert.exec();
  } catch (const SQLite::Exception& e) {
    if (e.getErrorCode() == SQLITE_CONSTRAINT) return {false, "Username already exists."};
    throw;
  }
  tx.commit();
  return {true, "User created."};
}

std::vector<UserRow> get_all_users() {
  SQLite::Database db = get_connection();
  SQLite::Statement query(db, "SELECT username, role FROM users ORDER BY rowid");
  std::vector<UserRow> rows;
  while (query.executeStep())
    rows.push_back({query.getColumn(0).getString(), query.getColumn(1).getString()});
  return rows;
}

Outcome update_user_password(const std::string& username, const std::string& new_password) {
  SQLite::Database db = get_connection();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement update(db, "UPDATE users SET password = ? WHERE username = ?");
  update.bind(1, password_hash(new_password));
  update.bind(2, username);
  update.exec();
  tx.commit();
  return {true, "Password updated."};
}

Outcome delete_user(const std::string& username) {
  if (username == "admin") return {false, "Cannot delete root admin."};
  SQLite::Database db = get_connection();
  SQLite::Transaction tx(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement remove(db, "DELETE FROM users WHERE username = ?");
  remove.bind(1, username);
  remove.exec();
  tx.commit();
  return {true, "User removed."};
}

}  // namespace store
