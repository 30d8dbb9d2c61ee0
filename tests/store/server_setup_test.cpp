/*
 * Checks how the choice between a database server and this PC's file is validated, stored and read
 * back. The first tests work on plain strings: the password file's text, the settings text and the
 * connection URI. The SavingTheChoice cases then run the whole path through real files, where the
 * password goes to libpq's password file and the URI without it to orvinta.ini. That fixture
 * redirects the home folder before anything is saved, and one case lets libpq itself read the
 * result and connect.
 */
#include "store/engine/server_setup.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using store::ServerSettings;

// Returns the whole file unchanged. A file that does not exist also gives an empty string, so
// cases about a missing file ask fs::exists instead.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The temporary stream closes it at the end of the statement, so
// the text is on file before the next call reads it.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Keeps only the permission bits: a regular file with st_mode 0100600 gives 0600. If stat fails,
// the test is marked as failed and the zeroed struct gives 0.
unsigned mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// Shortens the tables below. An empty port means the default one, and the TLS mode is "prefer"
// unless a case names another.
ServerSettings server(std::string host, std::string port, std::string database, std::string user,
                      std::string password, std::string tls = "prefer") {
  return {std::move(host), std::move(port),     std::move(database),
          std::move(user), std::move(password), std::move(tls)};
}

// The line for the same host, port, database and user replaces the old one and comes first (libpq
// takes the first line that matches, so a wildcard before it would win); every other line stays.
TEST(PasswordFile, OneLineForTheSameFourFirstWithEveryOtherLineKeptAndEscaped) {
  // The port is left empty here, yet the expected lines say 5432. The default has to be filled in
  // before comparing, or the old line with 5432 would not be recognised as the same server.
  const ServerSettings office = server("10.0.0.5", "", "institute", "desk", "s3cret");
  struct Case {
    const char* name;
    std::string existing;
    ServerSettings settings;
    std::string expected;
  } cases[] = {
      {"none yet", "", office, "10.0.0.5:5432:institute:desk:s3cret\n"},
      {"replaces its own line wherever it stands, keeps the rest in order",
       "# office\n*:*:*:desk:wildcard\n10.0.0.5:5432:institute:desk:old\nother:5432:db:u:pw", office,
       "10.0.0.5:5432:institute:desk:s3cret\n# office\n*:*:*:desk:wildcard\nother:5432:db:u:pw\n"},
      {"another port, database or user is another line",
       "10.0.0.5:5433:institute:desk:a\n10.0.0.5:5432:other:desk:b\n10.0.0.5:5432:institute:root:c\n", office,
       "10.0.0.5:5432:institute:desk:s3cret\n10.0.0.5:5433:institute:desk:a\n"
       "10.0.0.5:5432:other:desk:b\n10.0.0.5:5432:institute:root:c\n"},
      {"':' and '\\' escaped in every field", "", server("::1", "6543", "a:b", "d\\e", "p:w\\x"),
       "\\:\\:1:6543:a\\:b:d\\\\e:p\\:w\\\\x\n"},
      {"an escaped line for the same four is found and replaced", "\\:\\:1:6543:a\\:b:d\\\\e:old\n",
       server("::1", "6543", "a:b", "d\\e", "new"), "\\:\\:1:6543:a\\:b:d\\\\e:new\n"},
  };
  // The second case also ends its input without a line break; the result must still end with one.
  // In the escaped cases the host "::1" is written as "\:\:1", because a bare colon would end the
  // field.
  for (const Case& c : cases)
    EXPECT_EQ(store::password_file_with(c.existing, c.settings), c.expected) << c.name;
}

TEST(SettingsFile, TheServerKeyIsSetOrRemovedAndEveryOtherLineKept) {
  const std::string uri = "postgresql://desk@h:5432/db?sslmode=prefer";
  // A `uri` of nullopt asks for the key to be removed. The key counts only under [database], so
  // "server = not ours" under [print] stays, and both "=" and ":" are accepted after an old key.
  struct Case {
    const char* name;
    std::string existing;
    std::optional<std::string> uri;
    std::string expected;
  } cases[] = {
      {"new file", "", uri, "[database]\nserver = " + uri + "\n"},
      {"another section stays", "[print]\ncopies = 2\n", uri,
       "[print]\ncopies = 2\n\n[database]\nserver = " + uri + "\n"},
      {"old server replaced under its section, comments and other keys kept",
       "; office\n[database]\nother = 1\nserver=postgresql:///old\n[print]\nserver = not ours\n", uri,
       "; office\n[database]\nserver = " + uri + "\nother = 1\n[print]\nserver = not ours\n"},
      {"removed", "[database]\nserver : postgresql:///old\nother = 1\n", std::nullopt,
       "[database]\nother = 1\n"},
  };
  for (const Case& c : cases) {
    const std::string text = store::settings_with_server(c.existing, c.uri);
    EXPECT_EQ(text, c.expected) << c.name;
    // Reads the written text back with the function that finds the server at start-up. After a
    // removal it must give nullopt, the same value that asked for the removal.
    EXPECT_EQ(store::engine::server_in_settings(text), c.uri) << c.name;
  }
}

// What the dialog typed comes back from the URI libpq reads, the password never in it.
TEST(ServerUri, FieldsSurviveTheUriAndThePlaceIsNamedFromIt) {
  // The fields hold characters with a meaning of their own in a URI, such as "/", "@", ":", "?"
  // and "&". Unless they are escaped, "db?x=1&y" would come back as a database named "db" with
  // parameters.
  struct Case {
    ServerSettings typed;
    std::string place;
  } cases[] = {
      {server("192.168.1.10", "", "institute", "orvinta", "pw", "require"), "Server: 192.168.1.10/institute"},
      {server("/run/postgres sockets", "5433", "my db", "o'brien@desk", "p@ss:word", "disable"),
       "Server: /run/postgres sockets/my db"},
      {server("fe80::1", "5432", "db?x=1&y", "u/v", "", "verify-full"), "Server: fe80::1/db?x=1&y"},
  };
  for (const Case& c : cases) {
    const std::string uri = store::server_uri(c.typed);
    // An empty password has to be skipped, because find("") reports position 0 for any string and
    // the check would fail.
    if (!c.typed.password.empty()) {
      EXPECT_EQ(uri.find(c.typed.password), std::string::npos) << uri;
    }
    const ServerSettings back = store::settings_of(uri);
    EXPECT_EQ(back.host, c.typed.host) << uri;
    // The port is the one field that may come back different: an empty one returns as the
    // written-out default.
    EXPECT_EQ(back.port, c.typed.port.empty() ? "5432" : c.typed.port) << uri;
    EXPECT_EQ(back.database, c.typed.database) << uri;
    EXPECT_EQ(back.user, c.typed.user) << uri;
    EXPECT_EQ(back.tls_mode, c.typed.tls_mode) << uri;
    EXPECT_TRUE(back.password.empty());
    EXPECT_EQ(store::describe_store(uri).text, c.place) << uri;
  }
  EXPECT_EQ(store::describe_store(std::nullopt).text, "This PC: brellin.db");
  // The URI names no database, so the user's name stands in for it, which is libpq's own rule.
  EXPECT_EQ(store::describe_store("postgresql://desk@server").text, "Server: server/desk");
}

TEST(ServerSettings, WhatCannotBeSavedIsNamed) {
  struct Case {
    ServerSettings typed;
    const char* problem;
  } cases[] = {
      {server("  ", "", "db", "u", ""), "Please enter the server's host."},
      {server("h", "", "", "u", ""), "Please enter the database."},
      {server("h", "", "db", "", ""), "Please enter the user."},
      {server("h", "0", "db", "u", ""), "The port must be a number from 1 to 65535."},
      {server("h", "65536", "db", "u", ""), "The port must be a number from 1 to 65535."},
      {server("h", "54x", "db", "u", ""), "The port must be a number from 1 to 65535."},
      {server("h", "", "db", "u", "", "always"), "Unknown TLS mode: always."},
      {server("h", "", "db", "u", "two\nlines"),
       "Host, database, user and password cannot hold line breaks or other control characters."},
  };
  // The accepted edge values: an empty port, the highest port 65535 and an empty password.
  for (const ServerSettings& fine : {server("h", "", "db", "u", ""), server("h", "65535", "db", "u", "x")})
    EXPECT_EQ(store::settings_problem(fine), std::nullopt);
  for (const Case& c : cases) {
    EXPECT_EQ(store::settings_problem(c.typed), c.problem);
    // Saving applies the same check by itself, so a caller that skips settings_problem still
    // cannot store bad values. The missing orvinta.ini below shows that nothing was written to the
    // settings.
    EXPECT_FALSE(store::save_server_choice(c.typed).ok);
  }
  EXPECT_FALSE(fs::exists("orvinta.ini"));
}

// Gives each case a home folder of its own below the current one. With PGPASSFILE unset, passwords
// are saved to .pgpass in that folder and not in the home of whoever runs the tests.
class SavingTheChoice : public testing::Test {
 protected:
  void SetUp() override {
    home = fs::current_path() / "home";
    fs::create_directory(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("PGPASSFILE");
  }
  fs::path home;
};

// The password goes to the password file with mode 0600, even when an older one was readable by
// others, the URI without it to orvinta.ini, and the next start reads that URI.
TEST_F(SavingTheChoice, PasswordIntoThePrivateFileAndTheUriIntoTheSettings) {
  const std::string pgpass = (home / ".pgpass").string();
  // An entry for another server, which must survive the save. The looser mode set on the next line
  // must not.
  write_file(pgpass, "other:5432:db:u:keep\n");
  ::chmod(pgpass.c_str(), 0644);
  const ServerSettings office = server("10.0.0.5", "", "institute", "desk", "top-secret");
  const store::Outcome saved = store::save_server_choice(office);
  ASSERT_TRUE(saved.ok) << saved.message;
  EXPECT_EQ(saved.message, "The server 10.0.0.5/institute is saved. Its password is kept in " + pgpass +
                               ". The choice takes effect at the next start.");
  // The new line stands before the one that was already there, with the default port written out.
  EXPECT_EQ(read_file(pgpass), "10.0.0.5:5432:institute:desk:top-secret\nother:5432:db:u:keep\n");
  EXPECT_EQ(mode_of(pgpass), 0600u);
  const std::string settings = read_file("orvinta.ini");
  EXPECT_EQ(settings.find("top-secret"), std::string::npos) << settings;
  // configured_server reads orvinta.ini again, so this compares what is in the file with the URI
  // built from the typed fields.
  EXPECT_EQ(store::engine::configured_server(), store::server_uri(office));
  EXPECT_EQ(store::saved_store().text, "Server: 10.0.0.5/institute");

  // $PGPASSFILE wins over the home folder, and a new file there is private from its first byte.
  const std::string chosen = (fs::current_path() / "chosen.pgpass").string();
  ::setenv("PGPASSFILE", chosen.c_str(), 1);
  ASSERT_TRUE(store::save_server_choice(server("db.office", "5433", "institute", "desk", "other")).ok);
  EXPECT_EQ(read_file(chosen), "db.office:5433:institute:desk:other\n");
  EXPECT_EQ(mode_of(chosen), 0600u);
  // The first file is unchanged: with PGPASSFILE set, only the file it names is written.
  EXPECT_EQ(read_file(pgpass), "10.0.0.5:5432:institute:desk:top-secret\nother:5432:db:u:keep\n");

  // Without a password the password file is left as it is.
  ASSERT_TRUE(store::save_server_choice(server("db.office", "5433", "institute", "desk", "")).ok);
  EXPECT_EQ(read_file(chosen), "db.office:5433:institute:desk:other\n");
}

// libpq itself finds the saved password for the server (the test server trusts its socket, but libpq
// still reads the file and keeps what it found), escapes and all, and the URI leads to that server.
TEST_F(SavingTheChoice, LibpqReadsTheSavedPasswordAndTheSavedUriReachesTheServer) {
  ServerSettings test_server = store::settings_of(testsupport::test_server_uri("postgres"));
  // The host has to be known, because the saved password line is found by it and an empty one
  // would be refused by the save.
  ASSERT_FALSE(test_server.host.empty());
  // The value in memory is p:w\x y#1. It holds both characters the password file escapes, and a
  // space and a "#" that have to pass through as they are.
  test_server.password = "p:w\\x y#1";
  ASSERT_TRUE(store::save_server_choice(test_server).ok);
  const std::optional<std::string> uri = store::engine::configured_server();
  ASSERT_TRUE(uri);
  // libpq wants PQfinish even for a connection that failed. The deleter covers that path too, when
  // the assertion below leaves the test early.
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(uri->c_str()), &PQfinish);
  ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
  // The URI carries no password, so this shows that libpq matched the saved line by host, port,
  // database and user and removed the escapes.
  EXPECT_STREQ(PQpass(conn.get()), "p:w\\x y#1");
}

TEST_F(SavingTheChoice, UsingThisPCsFileRemovesTheServerAndTheFileWhenNothingElseIsInIt) {
  ASSERT_TRUE(store::save_server_choice(server("h", "", "db", "u", "")).ok);
  ASSERT_TRUE(store::use_file_choice().ok);
  EXPECT_FALSE(fs::exists("orvinta.ini"));
  EXPECT_EQ(store::saved_store().text, "This PC: brellin.db");
  EXPECT_TRUE(store::use_file_choice().ok);  // nothing to remove

  write_file("orvinta.ini", "[print]\ncopies = 2\n[database]\nserver = postgresql://u@h/db\n");
  ASSERT_TRUE(store::use_file_choice().ok);
  // The print section keeps the file alive. Only the server line goes; the [database] heading
  // stays, now without a key.
  EXPECT_EQ(read_file("orvinta.ini"), "[print]\ncopies = 2\n[database]\n");
}

// A settings file the next start could not read is not made worse: nothing is written.
TEST_F(SavingTheChoice, AnUnreadableSettingsFileIsLeftAsItIs) {
  write_file("orvinta.ini", "[database\nserver = x\n");
  const store::Outcome saved = store::save_server_choice(server("h", "", "db", "u", "pw"));
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.message,
            "The choice could not be saved: The settings file orvinta.ini cannot be read at line 1. "
            "Correct or remove that file first.");
  EXPECT_EQ(read_file("orvinta.ini"), "[database\nserver = x\n");
  // The password is not stored either. The settings file must therefore be checked before the
  // password file is touched, or a refused choice would leave its password behind.
  EXPECT_FALSE(fs::exists(home / ".pgpass"));
}

}  // namespace
