// Choosing the store: describing it, trying a server, and keeping the choice for the next start.

#include "store/engine/server_setup.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "common/atomic_file.h"
#include "store/connection.h"

namespace store {
namespace {

namespace fs = std::filesystem;

// Used wherever the port field is blank, in the URI as well as in the password-file line, so both
// name the same port and libpq can match one to the other.
constexpr const char* kDefaultPort = "5432";

// Blank or all-whitespace text gives an empty string, which the checks below treat as a field not
// filled in. Inner spaces stay.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// A libpq URI's options by keyword; nothing when it cannot be read.
std::optional<std::vector<std::pair<std::string, std::string>>> uri_options(const std::string& uri) {
  // libpq allocates the error text and the option array separately, so each needs its own release.
  // The strings are copied into `found` before the array is freed.
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> found;
  // The array ends at an entry whose keyword is null. Options the URI does not give have no value
  // and are skipped, as are empty ones, so callers see "absent" and "empty" as the same thing.
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (o->val && *o->val) found.emplace_back(o->keyword, o->val);
  PQconninfoFree(options);
  return found;
}

// A missing keyword gives an empty string, never a failure; the callers test for that to apply
// their own fallbacks.
std::string option(const std::vector<std::pair<std::string, std::string>>& options, std::string_view name) {
  for (const auto& [keyword, value] : options)
    if (keyword == name) return value;
  return {};
}

// Everything but the unreserved characters, as a URI part must carry it; `keep` names more to leave.
std::string percent_encoded(std::string_view text, std::string_view keep = {}) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // The byte goes through unsigned char because isalnum must not be given a negative value, and
    // because the shifts below need 0 to 255. A space, 0x20, has high half 2 and low half 0 and
    // becomes %20.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 || c == '-' || c == '.' || c == '_' || c == '~' ||
        keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string port_or_default(const ServerSettings& settings) {
  const std::string port = trimmed(settings.port);
  return port.empty() ? kDefaultPort : port;
}

// The cast matters: where char is signed, the bytes of UTF-8 letters are negative and would count
// as below 0x20, so accented names would be refused.
bool has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The fields of one password-file line, unescaped; a comment or an empty line has none.
std::vector<std::string> line_fields(std::string_view line) {
  std::vector<std::string> fields;
  if (line.empty() || line.front() == '#') return fields;
  fields.emplace_back();
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash takes the next character literally, so an escaped colon does not split a field.
    // A backslash at the very end of the line stands for itself.
    if (line[i] == '\\' && i + 1 < line.size()) {
      fields.back() += line[++i];
    } else if (line[i] == ':' && fields.size() < 5) {
      fields.emplace_back();
    } else {
      fields.back() += line[i];
    }
  }
  return fields;
}

// The views point into `text`, which must outlive them. A final newline adds no empty line:
// "a\nb\n" gives two lines, as does "a\nb". A carriage return stays on its line, so rewriting a
// file keeps it.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Nothing means the file could not be opened; an empty file gives an empty string. Callers rely on
// the difference to stop rather than overwrite contents they failed to read.
std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The password file before its new text is written: a new one is made empty with mode 0600 and an
// existing one given mode 0600, so that the replacement, which keeps the mode, is never readable by
// others, not even for a moment. A link is left for the writer to refuse.
void make_private(const std::string& path) {
  // There is no O_TRUNC, so the existing passwords stay in place until the replacement. O_NOFOLLOW
  // makes the open fail with ELOOP when the last part of the path is a link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) return;
    throw std::system_error(errno, std::generic_category(), "cannot create " + path);
  }
  // The mode given to open applies only to a file it creates, so an existing one needs this call.
  // errno is copied first because close may change it.
  const int changed = ::fchmod(fd, 0600);
  const int error = errno;
  ::close(fd);
  if (changed != 0) throw std::system_error(error, std::generic_category(), "cannot protect " + path);
}

// The settings file is kept only while it says more than which store to use.
bool says_something(std::string_view text) {
  for (std::string_view line : lines_of(text)) {
    const std::string bare = trimmed(line);
    // Section headers, comments and blank lines do not count, so a file left with just an empty
    // [database] section says nothing.
    if (!bare.empty() && bare.front() != ';' && bare.front() != '#' && bare.front() != '[') return true;
  }
  return false;
}

std::string place_text(const ServerSettings& settings) {
  return trimmed(settings.host) + "/" + trimmed(settings.database);
}

}  // namespace

// The values libpq accepts for sslmode, from weakest to strictest. settings_problem checks against
// this list, and server_uri depends on that check.
const std::vector<std::string>& tls_modes() {
  static const std::vector<std::string> modes = {"disable", "allow",     "prefer",
                                                 "require", "verify-ca", "verify-full"};
  return modes;
}

// No URI means the local database file. A URI libpq cannot parse is still reported as a server,
// with host "?" and no database, so a broken choice is not shown as the local file.
StorePlace describe_store(const std::optional<std::string>& uri) {
  if (!uri) return {false, {}, {}, std::string("This PC: ") + kDatabaseFile};
  StorePlace place;
  place.on_server = true;
  if (const auto options = uri_options(*uri)) {
    place.host = option(*options, "host");
    if (place.host.empty()) place.host = option(*options, "hostaddr");
    if (place.host.empty()) place.host = "localhost";
    place.database = option(*options, "dbname");
    // libpq's own default: the database named after the user.
    if (place.database.empty()) place.database = option(*options, "user");
  } else {
    place.host = "?";
  }
  place.text = "Server: " + place.host + "/" + place.database;
  return place;
}

StorePlace current_store() { return describe_store(engine::chosen_server_uri()); }

StorePlace saved_store(const std::string& settings_file) {
  return describe_store(engine::configured_server(settings_file));
}

// Fills the form fields from a saved URI. The password is never taken from it, a missing port
// stays blank, and an unreadable URI gives default settings.
ServerSettings settings_of(const std::string& uri) {
  ServerSettings settings;
  const auto options = uri_options(uri);
  if (!options) return settings;
  settings.host = option(*options, "host");
  if (settings.host.empty()) settings.host = option(*options, "hostaddr");
  settings.port = option(*options, "port");
  settings.database = option(*options, "dbname");
  settings.user = option(*options, "user");
  const std::string mode = option(*options, "sslmode");
  settings.tls_mode = mode.empty() ? "prefer" : mode;
  return settings;
}

// Returns the first problem found, or nothing when the settings can be used.
// test_server_connection and save_server_choice both call it before doing anything else.
std::optional<std::string> settings_problem(const ServerSettings& settings) {
  if (trimmed(settings.host).empty()) return "Please enter the server's host.";
  if (trimmed(settings.database).empty()) return "Please enter the database.";
  if (trimmed(settings.user).empty()) return "Please enter the user.";
  const std::string port = trimmed(settings.port);
  if (!port.empty()) {
    // At most five digits are let through, so stoi can neither throw nor overflow; 99999 reaches
    // the range check and is refused there.
    const bool digits = port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535)
      return "The port must be a number from 1 to 65535.";
  }
  if (std::find(tls_modes().begin(), tls_modes().end(), settings.tls_mode) == tls_modes().end())
    return "Unknown TLS mode: " + settings.tls_mode + ".";
  // A line break in one of these would split the password-file entry, which is a single line.
  if (has_control(settings.host) || has_control(settings.database) || has_control(settings.user) ||
      has_control(settings.password))
    return "Host, database, user and password cannot hold line breaks or other control characters.";
  return std::nullopt;
}

// The password is left out, since it is kept in the password file. Expects settings that passed
// settings_problem: the TLS mode is appended without encoding.
std::string server_uri(const ServerSettings& settings) {
  const std::string host = trimmed(settings.host);
  // An IPv6 address goes in brackets; a socket folder or a name is encoded whole.
  const bool address6 = host.find(':') != std::string::npos && host.find('/') == std::string::npos;
  // Colons are kept inside the brackets, while a socket folder has its slashes encoded, /tmp
  // becoming %2Ftmp, so they are not read as the start of the database part.
  const std::string host_part = address6 ? "[" + percent_encoded(host, ":") + "]" : percent_encoded(host);
  return "postgresql://" + percent_encoded(trimmed(settings.user)) + "@" + host_part + ":" +
         port_or_default(settings) + "/" + percent_encoded(trimmed(settings.database)) +
         "?sslmode=" + settings.tls_mode;
}

// Blocks until the server answers or the attempt fails. Nothing is saved, and the connection
// closes on return. libpq waits without limit when connect_timeout is zero or negative.
ConnectionAnswer test_server_connection(const ServerSettings& settings, int timeout_seconds) {
  if (const auto problem = settings_problem(settings)) return {false, *problem};
  // These strings must stay named variables: the array below holds only pointers into them.
  const std::string host = trimmed(settings.host), port = port_or_default(settings),
                    database = trimmed(settings.database), user = trimmed(settings.user),
                    timeout = std::to_string(timeout_seconds);
  // Matched by position with `values`, so an entry added to one needs its partner in the other;
  // the null keyword ends the list.
  const char* keywords[] = {"host",     "port", "dbname", "user", "sslmode", "connect_timeout",
                            "password", nullptr};
  const char* values[] = {host.c_str(),
                          port.c_str(),
                          database.c_str(),
                          user.c_str(),
                          settings.tls_mode.c_str(),
                          timeout.c_str(),
                          settings.password.empty() ? nullptr : settings.password.c_str(),
                          nullptr};
  // The final 0 keeps libpq from expanding dbname as a connection string. A null password lets it
  // look in its usual places, such as the password file.
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdbParams(keywords, values, 0), &PQfinish);
  if (!conn) return {false, "Connection failed: out of memory."};
  if (PQstatus(conn.get()) != CONNECTION_OK)
    return {false, "Connection failed: " + trimmed(PQerrorMessage(conn.get()))};

  const char* version = PQparameterStatus(conn.get(), "server_version");
  std::string text = std::string("Connected to PostgreSQL ") + (version ? version : "(version unknown)") +
                     (PQsslInUse(conn.get()) ? ", encrypted (TLS)." : ", not encrypted.");
  // to_regclass gives null for an unknown table instead of an error. If the query itself fails,
  // the answer is still a success, just without the sentence about records.
  std::unique_ptr<PGresult, decltype(&PQclear)> found(
      PQexec(conn.get(), "SELECT to_regclass('users') IS NOT NULL"), &PQclear);
  if (PQresultStatus(found.get()) == PGRES_TUPLES_OK && PQntuples(found.get()) == 1)
    text += std::strcmp(PQgetvalue(found.get(), 0, 0), "t") == 0
                ? " The database holds Orvinta's records."
                : " The database holds no Orvinta records yet: the first start on it makes the tables.";
  return {true, text};
}

// Follows libpq's own order, PGPASSFILE first and then .pgpass in the home folder, so that the
// file written is the one libpq reads. Empty when no home folder is known.
std::string password_file_path() {
  if (const char* chosen = std::getenv("PGPASSFILE"); chosen && *chosen) return chosen;
  std::string home;
  if (const char* set = std::getenv("HOME"); set && *set) {
    home = set;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
    home = entry->pw_dir;
  }
  if (home.empty()) return {};
  return (fs::path(home) / ".pgpass").string();
}

// Escapes the two characters that have a meaning in the file, the reverse of line_fields: `a:b\c`
// is written as `a\:b\\c`.
std::string password_file_field(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// The new entry goes first because libpq takes the first line that matches; below an older
// wildcard line it would never be used. Other lines, comments included, keep their order.
std::string password_file_with(std::string_view existing, const ServerSettings& settings) {
  const std::vector<std::string> key = {trimmed(settings.host), port_or_default(settings),
                                        trimmed(settings.database), trimmed(settings.user)};
  std::string out;
  for (const std::string& field : key) out += password_file_field(field) + ":";
  out += password_file_field(settings.password) + "\n";
  for (std::string_view line : lines_of(existing)) {
    const std::vector<std::string> fields = line_fields(line);
    // Only a line with the same four literal fields after unescaping is dropped. A `*` is compared
    // as plain text, so wildcard lines stay.
    if (fields.size() >= 4 && std::equal(key.begin(), key.end(), fields.begin())) continue;
    out += line;
    out += '\n';
  }
  return out;
}

// Puts the server line directly under the first [database] header and drops older server lines
// from every such section; without a URI it only drops them. "[database]\nserver = old\nx = 1"
// with a new URI becomes the header, the new line, then x.
std::string settings_with_server(std::string_view existing, const std::optional<std::string>& uri) {
  std::string out;
  bool in_database = false, placed = false;
  for (std::string_view line : lines_of(existing)) {
    const std::string bare = trimmed(line);
    if (!bare.empty() && bare.front() == '[') {
      const std::size_t close = bare.find(']');
      // Each header decides this afresh, so a `server` key in another section is left alone. A
      // header without a closing bracket ends the database section.
      in_database = close != std::string::npos && trimmed(bare.substr(1, close - 1)) == "database";
      out += line;
      out += '\n';
      if (in_database && uri && !placed) {
        out += "server = " + *uri + "\n";
        placed = true;
      }
      continue;
    }
    if (in_database && !bare.empty() && bare.front() != ';' && bare.front() != '#') {
      const std::size_t end = bare.find_first_of("=:");
      if (end != std::string::npos && trimmed(bare.substr(0, end)) == "server") continue;
    }
    out += line;
    out += '\n';
  }
  // No [database] header was found, so the section is added at the end, after a blank line if
  // there is other text.
  if (uri && !placed) {
    if (!out.empty()) out += '\n';
    out += "[database]\nserver = " + *uri + "\n";
  }
  return out;
}

// The new settings text is built and checked before anything is written. The password is then
// stored ahead of the settings file, so a failure there leaves the previous choice in force.
Outcome save_server_choice(const ServerSettings& settings, const std::string& settings_file) {
  if (const auto problem = settings_problem(settings)) return {false, *problem};
  const std::string uri = server_uri(settings);
  std::string new_settings;
  try {
    std::string existing;
    // symlink_status looks at the link itself, so a dangling link counts as existing and ends in a
    // read failure instead of passing for a missing file.
    if (fs::exists(fs::symlink_status(settings_file))) {
      const auto read = read_whole(settings_file);
      if (!read) return {false, "The choice could not be saved: cannot read " + settings_file + "."};
      existing = *read;
    }
    new_settings = settings_with_server(existing, uri);
    // What the next start will read: the same server, and a file it can read.
    if (engine::server_in_settings(new_settings) != uri)
      return {false, std::string("The settings file ") + engine::kSettingsFile +
                         " has a second [database] server line that cannot be replaced."};
  } catch (const std::exception& e) {
    return {false, std::string("The choice could not be saved: ") + e.what() +
                       " Correct or remove that file first."};
  }

  std::string where_password;
  // A blank password leaves the password file untouched, including any entry already there for
  // this server.
  if (!settings.password.empty()) {
    const std::string path = password_file_path();
    if (path.empty()) return {false, "The password could not be saved: no home folder is known."};
    try {
      std::string existing;
      if (fs::exists(fs::symlink_status(path))) {
        const auto read = read_whole(path);
        if (!read) return {false, "The password could not be saved: cannot read " + path + "."};
        existing = *read;
      }
      make_private(path);
      common::replace_file(path, password_file_with(existing, settings));
    } catch (const std::exception& e) {
      // The failure names the file, never what was to be written into it.
      return {false, std::string("The password could not be saved: ") + e.what()};
    }
    where_password = " Its password is kept in " + path + ".";
  }

  try {
    // The choice changes only here. If this fails, the password entry written above remains, but
    // the settings still name the earlier store.
    common::replace_file(settings_file, new_settings);
  } catch (const std::exception& e) {
    return {false, std::string("The choice could not be saved: ") + e.what()};
  }
  return {true, "The server " + place_text(settings) + " is saved." + where_password +
                    " The choice takes effect at the next start."};
}

// Removes the server line, since the local file is the store when no server is named. A missing
// settings file already means that and counts as success. Passwords stay in the password file.
Outcome use_file_choice(const std::string& settings_file) {
  const std::string done = std::string("This PC's file ") + kDatabaseFile +
                           " is chosen. The choice takes effect at the next start.";
  try {
    if (!fs::exists(fs::symlink_status(settings_file))) return {true, done};
    const auto existing = read_whole(settings_file);
    if (!existing) return {false, "The choice could not be saved: cannot read " + settings_file + "."};
    const std::string rest = settings_with_server(*existing, std::nullopt);
    // Other settings are worth keeping, so the file is rewritten; otherwise it is deleted, along
    // with any comments it held.
    if (says_something(rest))
      common::replace_file(settings_file, rest);
    else
      fs::remove(settings_file);
  } catch (const std::exception& e) {
    return {false, std::string("The choice could not be saved: ") + e.what()};
  }
  return {true, done};
}

}  // namespace store
