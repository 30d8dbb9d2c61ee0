/*
 * Checks how passwords are hashed and matched, and how accounts are created, deleted, given a new
 * password and signed in. The PasswordHash tests call the hashing functions directly and need no
 * database. The others run once per engine and begin with init_test_db, so they start from two
 * accounts, admin and teacher, with known passwords. They act through the store functions and use
 * stored_hash or raw SQL where a test must see or plant what those functions would not show or
 * accept.
 */
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include "store/connection.h"
#include "store/password_hash.h"
#include "store/users.h"
#include "tests/support/db.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/sql_helpers.h"

namespace {

// These fixtures add nothing to EngineTest; each exists so that its tests form a suite under their
// own name, and each must be registered with the macro to get its engine parameter.
class VerifyLogin : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(VerifyLogin);
class CreateUser : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(CreateUser);
class DeleteUser : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(DeleteUser);
class UpdateUserPassword : public testsupport::EngineTest {};
ORVINTA_ON_BOTH_ENGINES(UpdateUserPassword);

using testsupport::kAdminPassword;

// Reads the password column directly, past the login code. An unknown user gives an empty string,
// just as an empty stored password would, so callers ask for names they know exist.
std::string stored_hash(const std::string& user) {
  store::engine::Lease db = store::engine::connect();
  store::engine::Statement q(*db, "SELECT password FROM users WHERE username = ?");
  q.bind(1, user);
  return q.step() ? store::engine::Cells(q).text() : std::string();
}

TEST(PasswordHash, IsASaltedArgon2idStringThatOnlyItsPasswordMatches) {
  const std::string one = store::password_hash("abc"), two = store::password_hash("abc");
  // With start position 0, rfind can only match at the very beginning, so this is a prefix test.
  // The prefix pins the cost: 65536 KiB of memory, 2 passes, 1 lane. Changing the hashing cost
  // means changing this line.
  EXPECT_EQ(one.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << one;
  EXPECT_NE(one, two);  // each has its own salt
  EXPECT_TRUE(store::password_matches(one, "abc"));
  EXPECT_TRUE(store::password_matches(two, "abc"));
  EXPECT_FALSE(store::password_matches(one, "ABC"));
  EXPECT_FALSE(store::password_matches(one, "abc "));
  EXPECT_TRUE(store::password_matches(store::password_hash("é"), "é"));
  EXPECT_FALSE(store::password_matches(store::password_hash("é"), "e"));
}

TEST(PasswordHash, OldDigestsStillMatchAndNothingElseDoes) {
  // Written out rather than computed, so that a change to the digest function fails here even if
  // hashing and matching still agree with each other.
  const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(store::legacy_password_digest("abc"), digest);
  EXPECT_TRUE(store::password_matches(digest, "abc"));
  EXPECT_FALSE(store::password_matches(digest, "abd"));
  // In turn: nothing stored, the password itself in plain text, the right digest in upper case,
  // and a string with the right prefix but no valid salt or hash.
  for (const std::string& stored :
       {std::string(), std::string("abc"),
        std::string("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"),
        std::string("$argon2id$v=19$m=65536,t=2,p=1$broken")})
    EXPECT_FALSE(store::password_matches(stored, "abc")) << stored;
  EXPECT_FALSE(store::password_matches("", ""));
}

// A string from elsewhere that asks for far more work per check than the stored ones matches
// nothing, so that it cannot hold up the sign-in; up to four times the usual work is accepted.
TEST(PasswordHash, AStringAskingForTooMuchWorkMatchesNothing) {
  // Hashes "abc" (length 3) at a chosen cost, with memory in bytes. The result is zero-terminated,
  // so the string ends where the hash does.
  const auto made = [](unsigned long long passes, std::size_t memory) {
    char out[crypto_pwhash_STRBYTES];
    EXPECT_EQ(crypto_pwhash_str(out, "abc", 3, passes, memory), 0);
    return std::string(out);
  };
  // Work is passes times memory, and the usual is 2 passes over this amount. So 3 passes give 3/2
  // = 1.5, 8 passes over half the memory give 4/2 = 2, and 9 passes give 9/2 = 4.5, past the limit
  // of four.
  const std::size_t usual = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  EXPECT_TRUE(store::password_matches(made(3, usual), "abc"));      // 1.5 times the usual work
  EXPECT_TRUE(store::password_matches(made(8, usual / 2), "abc"));  // twice
  EXPECT_FALSE(store::password_matches(made(9, usual), "abc"));     // 4.5 times
}

TEST_P(VerifyLogin, MatchesNameAndPasswordExactly) {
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
    // A role is present exactly when the login succeeds.
    EXPECT_EQ(r.role.has_value(), c.ok);
  }
  // A missing role compares unequal to any text, so this also fails if the login does.
  EXPECT_EQ(store::verify_login("admin", kAdminPassword).role, "admin");
  EXPECT_EQ(store::verify_login("teacher", testsupport::kTeacherPassword).role, "teacher");
}

// A digest stored by an older version signs in, and that sign-in replaces it by an Argon2id string.
TEST_P(VerifyLogin, AnOldDigestSignsInAndIsReplaced) {
  testsupport::init_test_db();
  const std::string digest = store::legacy_password_digest(kAdminPassword);
  testsupport::run_sql("UPDATE users SET password = '" + digest + "' WHERE username = 'admin'");
  // Taken before the sign-ins, to show at the end that only the admin row was rewritten.
  const std::string teacher = stored_hash("teacher");

  EXPECT_FALSE(store::verify_login("admin", "wrong").ok);
  EXPECT_EQ(stored_hash("admin"), digest);  // a failed attempt changes nothing
  EXPECT_EQ(store::verify_login("admin", kAdminPassword).role, "admin");
  const std::string upgraded = stored_hash("admin");
  EXPECT_EQ(upgraded.rfind("$argon2id$", 0), 0u) << upgraded;
  // This sign-in is checked against the new string. Since every hash gets a fresh salt, a needless
  // second rewrite would show up as a different value below.
  EXPECT_EQ(store::verify_login("admin", kAdminPassword).role, "admin");
  EXPECT_FALSE(store::verify_login("admin", "wrong").ok);
  EXPECT_EQ(stored_hash("admin"), upgraded);
  EXPECT_EQ(stored_hash("teacher"), teacher);
}

TEST_P(CreateUser, RefusesEmptyAndExistingNamesAsWrittenOrDifferingInBlanksOrCase) {
  testsupport::init_test_db();
  const std::string before = stored_hash("teacher");
  // An exact duplicate gets the short message; a name that matches only after trimming and
  // ignoring case is told which account it collides with.
  const struct {
    const char* name;
    const char* message;
  } refused[] = {
      {"teacher", "Username already exists."},
      {"", "Username cannot be empty."},
      {"   ", "Username cannot be empty."},
      {"admin ", "Username already exists as \"admin\"."},
      {"Admin", "Username already exists as \"admin\"."},
      {"\tTEACHER", "Username already exists as \"teacher\"."},
  };
  for (const auto& c : refused)
    EXPECT_EQ(store::create_user(c.name, "other", "admin"), (store::Outcome{false, c.message})) << c.name;
  EXPECT_EQ(stored_hash("teacher"), before);
  // The comparison includes order, so admin must be listed before teacher.
  EXPECT_EQ(store::get_all_users(),
            (std::vector<store::UserRow>{{"admin", "admin"}, {"teacher", "teacher"}}));

  EXPECT_EQ(store::create_user("Teacher2", "pw", "admin"), (store::Outcome{true, "User created."}));
  EXPECT_EQ(store::verify_login("Teacher2", "pw").role, "admin");
  EXPECT_EQ(stored_hash("Teacher2").rfind("$argon2id$", 0), 0u);
  // The message names the existing account as it is stored.
  EXPECT_EQ(store::create_user("teacher2 ", "pw", "admin").message,
            "Username already exists as \"Teacher2\".");
}

// The extra row is inserted by SQL because create_user refuses "Admin" beside "admin". Deleting an
// unknown name also reports success, so the outcome does not tell whether a row was there.
TEST_P(DeleteUser, ProtectsOnlyTheExactRootName) {
  testsupport::init_test_db();
  // Stored by an older version, which let such a name beside "admin".
  testsupport::run_sql("INSERT INTO users VALUES ('Admin', '', 'admin')");
  EXPECT_EQ(store::delete_user("admin"), (store::Outcome{false, "Cannot delete root admin."}));
  EXPECT_EQ(store::delete_user("Admin"), (store::Outcome{true, "User removed."}));
  EXPECT_EQ(store::delete_user("ghost"), (store::Outcome{true, "User removed."}));
  EXPECT_EQ(store::get_all_users(),
            (std::vector<store::UserRow>{{"admin", "admin"}, {"teacher", "teacher"}}));
}

TEST_P(UpdateUserPassword, ChangesTheHashAndReportsSuccessForUnknownNames) {
  testsupport::init_test_db();
  EXPECT_EQ(store::update_user_password("teacher", "new pass"), (store::Outcome{true, "Password updated."}));
  EXPECT_FALSE(store::verify_login("teacher", testsupport::kTeacherPassword).ok);
  EXPECT_TRUE(store::verify_login("teacher", "new pass").ok);
  // No account may appear for the unknown name, hence the count of two below.
  EXPECT_EQ(store::update_user_password("ghost", "x"), (store::Outcome{true, "Password updated."}));
  EXPECT_EQ(store::get_all_users().size(), 2u);
}

// The replacement table lacks the password and role columns, so creating a user fails for a reason
// other than a duplicate name. That must surface as store::Error, not as a refused Outcome.
TEST_P(CreateUser, OtherFailuresReachTheCaller) {
  testsupport::init_test_db();
  testsupport::run_sql("DROP TABLE users");
  testsupport::run_sql("CREATE TABLE users (username TEXT PRIMARY KEY)");
  EXPECT_THROW(store::create_user("late", "pw", "admin"), store::Error);
}

}  // namespace
