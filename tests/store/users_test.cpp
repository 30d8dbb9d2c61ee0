#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include "store/connection.h"
#include "store/password_hash.h"
#include "store/users.h"
#include "tests/support/db.h"
#include "tests/support/sql_helpers.h"

namespace {

using testsupport::kAdminPassword;

std::string stored_hash(const std::string& user) {
  SQLite::Database db = store::get_connection();
  SQLite::Statement q(db, "SELECT password FROM users WHERE username = ?");
  q.bind(1, user);
  return q.executeStep() ? q.getColumn(0).getString() : std::string();
}

TEST(PasswordHash, IsLowerCaseHexSha256OfTheUtf8Bytes) {
  EXPECT_EQ(store::password_hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(store::password_hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(store::password_hash("é").size(), 64u);
  EXPECT_NE(store::password_hash("é"), store::password_hash("e"));
}

TEST(VerifyLogin, MatchesNameAndPasswordExactly) {
  testsupport::init_test_db();
  struct Case {
    const char* user;
    std::string password;
    bool ok;
  } cases[] = {
      {"admin", kAdminPassword, true},
      {"teacher", testsupport::kTeacherPassword, true},
      {"Admin", kAdminPassword, false},  // user names compare with case
      {"admin", "ADMIN-SECRET", false},  // so do passwords
      {"admin", "", false},
      {" admin", kAdminPassword, false},  // the store does not trim; the sign-in window does
      {"nobody", kAdminPassword, false},
  };
  for (const Case& c : cases) {
    const store::LoginResult r = store::verify_login(c.user, c.password);
    EXPECT_EQ(r.ok, c.ok) << c.user << " / " << c.password;
    EXPECT_EQ(r.role.has_value(), c.ok);
  }
  EXPECT_EQ(store::verify_login("admin", kAdminPassword).role, "admin");
  EXPECT_EQ(store::verify_login("teacher", testsupport::kTeacherPassword).role, "teacher");
}

TEST(CreateUser, RefusesAnExistingNameAndKeepsItsHash) {
  testsupport::init_test_db();
  const std::string before = stored_hash("teacher");
  EXPECT_EQ(store::create_user("teacher", "other", "admin"),
            (store::Outcome{false, "Username already exists."}));
  EXPECT_EQ(stored_hash("teacher"), before);

  EXPECT_EQ(store::create_user("Teacher", "pw", "admin"), (store::Outcome{true, "User created."}));
  EXPECT_EQ(store::verify_login("Teacher", "pw").role, "admin");
  EXPECT_EQ(store::get_all_users(),
            (std::vector<store::UserRow>{{"admin", "admin"}, {"teacher", "teacher"}, {"Teacher", "admin"}}));
}

TEST(DeleteUser, ProtectsOnlyTheExactRootName) {
  testsupport::init_test_db();
  store::create_user("Admin", "pw", "admin");
  EXPECT_EQ(store::delete_user("admin"), (store::Outcome{false, "Cannot delete root admin."}));
  EXPECT_EQ(store::delete_user("Admin"), (store::Outcome{true, "User removed."}));
  EXPECT_EQ(store::delete_user("ghost"), (store::Outcome{true, "User removed."}));
  EXPECT_EQ(store::get_all_users(),
            (std::vector<store::UserRow>{{"admin", "admin"}, {"teacher", "teacher"}}));
}

TEST(UpdateUserPassword, ChangesTheHashAndReportsSuccessForUnknownNames) {
  testsupport::init_test_db();
  EXPECT_EQ(store::update_user_password("teacher", "new pass"), (store::Outcome{true, "Password updated."}));
  EXPECT_FALSE(store::verify_login("teacher", testsupport::kTeacherPassword).ok);
  EXPECT_TRUE(store::verify_login("teacher", "new pass").ok);
  EXPECT_EQ(store::update_user_password("ghost", "x"), (store::Outcome{true, "Password updated."}));
  EXPECT_EQ(store::get_all_users().size(), 2u);
}

TEST(CreateUser, OtherFailuresReachTheCaller) {
  testsupport::init_test_db();
  testsupport::run_sql("DROP TABLE users");
  testsupport::run_sql("CREATE TABLE users (username TEXT PRIMARY KEY)");
  EXPECT_THROW(store::create_user("late", "pw", "admin"), SQLite::Exception);
}

}  // namespace
