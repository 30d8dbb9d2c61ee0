#pragma once
// Choosing where the records live: this PC's file or a server. The choice is kept in orvinta.ini
// (a URI without the password) and the password in libpq's password file; it takes effect at the
// next start, when the store reads orvinta.ini at its first connection.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/engine/engine.h"
#include "store/types.h"

namespace store {

// What the "Connect to a server" dialog asks for. An empty port means libpq's 5432.
struct ServerSettings {
  std::string host;
  std::string port;
  std::string database;
  std::string user;
  std::string password;
  std::string tls_mode = "prefer";  // libpq's sslmode
};

// libpq's TLS modes, from none to a checked certificate and host name.
const std::vector<std::string>& tls_modes();

// Where records live, as the Data Management screen names it.
struct StorePlace {
  bool on_server = false;
  std::string host;      // the server's host (or socket folder); empty for the file
  std::string database;  // the server's database; empty for the file
  std::string text;      // "This PC: brellin.db" or "Server: {host}/{database}"
};

// The place a libpq URI names; nothing means this PC's file.
StorePlace describe_store(const std::optional<std::string>& uri);
// Where this process's records live: the choice it read at its first connection.
StorePlace current_store();
// What orvinta.ini names now, which the next start uses.
StorePlace saved_store(const std::string& settings_file = engine::kSettingsFile);
// The fields of a URI, to fill the dialog; a password in it is left out.
ServerSettings settings_of(const std::string& uri);

// Why the settings cannot be used, in the words the dialog shows, or nothing.
std::optional<std::string> settings_problem(const ServerSettings& settings);
// The URI kept in orvinta.ini: host, port, database, user and sslmode, percent-encoded, never the
// password.
std::string server_uri(const ServerSettings& settings);

struct ConnectionAnswer {
  bool ok = false;
  // On success the server's version and whether the line is encrypted; otherwise libpq's reason.
  std::string text;
};
// Opens one connection with these settings and closes it again. Waits at most `timeout_seconds`
// for an unreachable host. Without a password libpq looks in its password file, as the store would.
ConnectionAnswer test_server_connection(const ServerSettings& settings, int timeout_seconds = 10);

// libpq's password file: $PGPASSFILE when set, else .pgpass in the home folder.
std::string password_file_path();
// One field of a password-file line: ':' and '\' escaped with '\'.
std::string password_file_field(std::string_view text);
// The password file's text with one line for these settings' host:port:database:user, first so that
// no wildcard line before it wins, and every other line for the same four removed; the rest is kept.
std::string password_file_with(std::string_view existing, const ServerSettings& settings);
// orvinta.ini's text with [database] server set to `uri`, or removed when nothing; every other line
// is kept.
std::string settings_with_server(std::string_view existing, const std::optional<std::string>& uri);

// Saves the server for the next start: the password (when one is given) into the password file,
// mode 0600, then the URI into orvinta.ini. Both files are replaced whole or not at all.
Outcome save_server_choice(const ServerSettings& settings,
                           const std::string& settings_file = engine::kSettingsFile);
// Removes the server from orvinta.ini (the file itself when nothing else is left in it), so that the
// next start uses brellin.db. The password file is left as it is.
Outcome use_file_choice(const std::string& settings_file = engine::kSettingsFile);

}  // namespace store
