/*
 * Loads generated SQLite institutes into PostgreSQL databases and hands callers connection strings
 * for them. Every database starts from the server that server_uri settles once per process, either
 * one named by the environment or one started here and stopped at exit. server_institute generates
 * a file, copies its tables into a clone of a schema template and keeps the result for later
 * calls, while fresh_server_database clones a template under the caller's name each time.
 * choose_server writes the settings file through which the store picks a server. Failures in
 * connecting or in SQL sent through run surface as std::runtime_error.
 */
#include "bench/server_support/server.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/dates.h"
#include "store/connection.h"
#include "store/engine/engine.h"
#include "store/engine/server_schema.h"
#include "store/schema.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// The same first-run passwords as the generated files.
constexpr const char* kAdminPassword = "admin-secret";
constexpr const char* kTeacherPassword = "teacher-secret";

// Reads the command's output to its end before pclose, which waits for the command and gives its
// exit status. Trailing line ends are trimmed, so a printed line can be used as a value.
std::string run_capturing(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The throwaway server, stopped when the process ends.
class OwnServer {
 public:
  OwnServer() {
    std::string pattern = (fs::temp_directory_path() / "orvinta-bench-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
    std::fprintf(stderr, "starting a PostgreSQL server in %s ...\n", folder_.c_str());
    // The script's whole output, both streams together, becomes the URI, so on success it must
    // print the URI and nothing else.
    uri_ = run_capturing(std::string(ORVINTA_SOURCE_DIR) + "/scripts/test-server start '" + folder_.string() +
                         "' 2>&1");
  }
  // Runs only if the constructor finished. A failed stop is just reported, because an exception
  // must not leave a destructor.
  ~OwnServer() {
    const std::string stop =
        std::string(ORVINTA_SOURCE_DIR) + "/scripts/test-server stop '" + folder_.string() + "'";
    if (std::system(stop.c_str()) != 0)
      std::fprintf(stderr, "could not stop the server in %s\n", folder_.c_str());
  }
  // One object stands for one running server; a copy would stop it a second time.
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;
  const std::string& uri() const { return uri_; }

 private:
  fs::path folder_;
  std::string uri_;
};

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Connection connect_to(const std::string& uri) {
  // Owned before the status is checked, because libpq requires PQfinish even for a connection that
  // failed, and the throw below then releases it.
  Connection c(PQconnectdb(uri.c_str()), &PQfinish);
  if (PQstatus(c.get()) != CONNECTION_OK)
    throw std::runtime_error("cannot connect to " + uri + ": " + PQerrorMessage(c.get()));
  // Silences notices, such as the one DROP ... IF EXISTS gives when there is nothing to drop.
  PQclear(PQexec(c.get(), "SET client_min_messages = warning"));
  return c;
}

// Accepts a finished command or a set of rows and throws on any other status. That includes
// PGRES_COPY_IN, so a COPY cannot be started through here.
Result run(PGconn* c, const std::string& sql) {
  Result r(PQexec(c, sql.c_str()), &PQclear);
  const ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error(sql.substr(0, 80) + ": " + PQerrorMessage(c));
  return r;
}

bool database_exists(PGconn* admin, const std::string& name) {
  const char* values[] = {name.c_str()};
  // The name travels as a parameter, compared as plain text, so it needs no quoting here. A query
  // that fails gives the same false as a missing database.
  Result r(PQexecParams(admin, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values, nullptr,
                        nullptr, 0),
           &PQclear);
  return PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1;
}

// Quoting keeps the name's case and lets it hold otherwise special characters. The name goes in
// unchanged, so it must not contain a double quote itself.
std::string sql_name(const std::string& name) { return "\"" + name + "\""; }

// FORCE ends sessions still open on the old database, which would otherwise block the drop.
// PostgreSQL also refuses to clone a template that has other sessions, so nothing may stay
// connected to it. The two statements are sent separately because neither may run inside a
// transaction block.
void create_from(PGconn* admin, const std::string& name, const std::string& template_name) {
  run(admin, "DROP DATABASE IF EXISTS " + sql_name(name) + " WITH (FORCE)");
  run(admin, "CREATE DATABASE " + sql_name(name) + " TEMPLATE " + sql_name(template_name));
}

// Runs init_db with the store choosing `uri`, from a folder of its own.
void init_db_on(const std::string& uri) {
  const fs::path before = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "orvinta-bench-init-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  // The order matters: the settings file is written first, then the folder entered, then the
  // earlier choice forgotten, so that init_db finds this server when it chooses again.
  choose_server(pattern, uri);
  fs::current_path(pattern);
  store::engine::forget_choice();
  try {
    store::init_db({kAdminPassword, kTeacherPassword});
  } catch (...) {
    // The caller's folder and a fresh choice are restored on failure too; otherwise the process
    // would be left standing in a deleted folder.
    store::engine::forget_choice();
    fs::current_path(before);
    fs::remove_all(pattern);
    throw;
  }
  store::engine::forget_choice();
  fs::current_path(before);
  fs::remove_all(pattern);
}

// The two templates: the schema alone, and the schema with the first start's rows.
const std::string& template_database(bool seeded) {
  static const std::string names[2] = {"bench_template_schema", "bench_template_seeded"};
  static bool made[2] = {false, false};
  const std::string& name = names[seeded ? 1 : 0];
  // A template is rebuilt on its first use in each process, even if an earlier run left one, so
  // its schema is this build's. The flag is set only after everything succeeded, so a failed
  // attempt is repeated by the next call.
  if (made[seeded ? 1 : 0]) return name;
  Connection admin = connect_to(server_uri());
  run(admin.get(), "DROP DATABASE IF EXISTS " + sql_name(name) + " WITH (FORCE)");
  run(admin.get(), "CREATE DATABASE " + sql_name(name));
  const std::string uri = with_database(server_uri(), name);
  if (seeded) {
    init_db_on(uri);
  } else {
    // The connection lives only in this block, so it is gone before anyone clones the template.
    std::unique_ptr<store::engine::Connection> db = store::engine::open_server(uri);
    store::engine::create_server_schema(*db);
  }
  made[seeded ? 1 : 0] = true;
  return name;
}

// A cell in COPY's text form: backslash escapes, reals with every digit they need to read back.
void append_cell(std::string& out, sqlite3_stmt* q, int column) {
  // The type is that of the stored value, not of the column, since SQLite lets the two differ from
  // row to row. The null mark is written unescaped, while a text of backslash and N has its
  // backslash doubled, so the two stay distinct.
  switch (sqlite3_column_type(q, column)) {
    case SQLITE_NULL:
      out += "\\N";
      return;
    case SQLITE_FLOAT: {
      char buffer[40];
      // Seventeen significant digits bring any double back exactly: 0.1 is written as
      // 0.10000000000000001. The longest result is 24 characters, well within the buffer.
      std::snprintf(buffer, sizeof buffer, "%.17g", sqlite3_column_double(q, column));
      out += buffer;
      return;
    }
    default:
      break;
  }
  // Integers arrive here as well and are converted by sqlite3_column_text, so the length must be
  // asked for after it. An empty text adds nothing, which COPY reads as an empty string rather
  // than null.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q, column));
  const int length = sqlite3_column_bytes(q, column);
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

std::vector<std::string> file_tables(sqlite3* file) {
  std::vector<std::string> tables;
  sqlite3_stmt* q = nullptr;
  // Leaves out SQLite's own tables, such as sqlite_sequence, which have no place on the server.
  sqlite3_prepare_v2(
      file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
      -1, &q, nullptr);
  while (sqlite3_step(q) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  return tables;
}

// Columns come in table order, and copy_rows uses this one list for both the COPY and the SELECT,
// so each cell lands under its own name.
std::vector<std::string> file_columns(sqlite3* file, const std::string& table) {
  std::vector<std::string> columns;
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(file, ("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid").c_str(), -1,
                     &q, nullptr);
  while (sqlite3_step(q) == SQLITE_ROW)
    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  return columns;
}

// Every row of the file's tables into the server's, in storage order, in one transaction; the key
// sequences then moved past the keys copied, as an import leaves them.
void copy_rows(const fs::path& file_path, const std::string& uri) {
  sqlite3* file = nullptr;
  if (sqlite3_open_v2(file_path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + file_path.string());
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owned(file, &sqlite3_close);
  Connection server = connect_to(uri);
  PGconn* c = server.get();
  // If anything below throws, the connection closes without a COMMIT and the server discards the
  // rows copied so far.
  run(c, "BEGIN");
  for (const std::string& table : file_tables(file)) {
    if (!store::engine::server_table(table)) continue;
    const std::vector<std::string> columns = file_columns(file, table);
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + sql_name(column);
    // Rows already in the table would otherwise mix with the copied ones or clash with their keys.
    run(c, "TRUNCATE " + sql_name(table));
    // Sent directly rather than through run, because the expected status here is PGRES_COPY_IN.
    Result copy(PQexec(c, ("COPY " + sql_name(table) + " (" + list + ") FROM STDIN").c_str()), &PQclear);
    if (PQresultStatus(copy.get()) != PGRES_COPY_IN)
      throw std::runtime_error("COPY " + table + ": " + PQerrorMessage(c));
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(file, ("SELECT " + list + " FROM " + sql_name(table) + " ORDER BY rowid").c_str(),
                           -1, &q, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("reading ") + table + ": " + sqlite3_errmsg(file));
    std::string buffer;
    const int n = static_cast<int>(columns.size());
    while (sqlite3_step(q) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) {
        if (i) buffer += '\t';
        append_cell(buffer, q, i);
      }
      buffer += '\n';
      // Sends whenever a finished row takes the buffer past 1,048,576 bytes, so memory stays near
      // that size plus one row however large the table is.
      if (buffer.size() > (1 << 20)) {
        if (PQputCopyData(c, buffer.data(), static_cast<int>(buffer.size())) != 1)
          throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(c));
        buffer.clear();
      }
    }
    sqlite3_finalize(q);
    // Sends what is left below the limit; an empty table sends nothing and goes straight to the
    // end of the copy.
    if (!buffer.empty() && PQputCopyData(c, buffer.data(), static_cast<int>(buffer.size())) != 1)
      throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(c));
    if (PQputCopyEnd(c, nullptr) != 1) throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(c));
    // The server's verdict on the rows arrives only after the end mark. Results must then be read
    // until null, or the connection will not accept the next command.
    Result done(PQgetResult(c), &PQclear);
    if (PQresultStatus(done.get()) != PGRES_COMMAND_OK)
      throw std::runtime_error("COPY " + table + ": " + PQerrorMessage(c));
    while (PGresult* more = PQgetResult(c)) PQclear(more);
  }
  // Keys given by the server's sequences continue after the largest key copied.
  Result serials = run(c,
                       "SELECT table_name, column_name FROM information_schema.columns "
                       "WHERE table_schema = current_schema() AND column_default LIKE 'nextval(%'");
  // With false as the last argument, the next key is the value given: after a largest key of 2000
  // it is 2001, and for an empty table it is 1.
  for (int i = 0; i < PQntuples(serials.get()); ++i) {
    const std::string table = PQgetvalue(serials.get(), i, 0), column = PQgetvalue(serials.get(), i, 1);
    run(c, "SELECT setval(pg_get_serial_sequence('" + table + "', '" + column + "'), COALESCE(MAX(" +
               sql_name(column) + "), 0) + 1, false) FROM " + sql_name(table));
  }
  // The commit has to come before VACUUM, which PostgreSQL refuses inside a transaction block.
  run(c, "COMMIT");
  // As the server's own autovacuum would leave the tables after a while: planned on their statistics.
  run(c, "VACUUM ANALYZE");
}

}  // namespace

const std::string& server_uri() {
  static const std::string uri = [] {
    // A variable that is set but empty counts as unset. The server of the run's own is a static
    // reached only past this line, so none is started when one is given.
    if (const char* given = std::getenv("ORVINTA_BENCH_SERVER"); given && *given) return std::string(given);
    static OwnServer own;
    return own.uri();
  }();
  return uri;
}

std::string with_database(const std::string& uri, const std::string& database) {
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return uri + " dbname=" + database;
  const std::size_t path = uri.find('/', scheme + 3);
  const std::size_t query = uri.find('?', scheme + 3);
  // A slash after the question mark belongs to a parameter, such as a socket folder, so the
  // database is inserted before the question mark instead.
  if (path == std::string::npos || (query != std::string::npos && path > query)) {
    const std::size_t at = query == std::string::npos ? uri.size() : query;
    return uri.substr(0, at) + "/" + database + uri.substr(at);
  }
  const std::size_t end = query == std::string::npos ? uri.size() : query;
  return uri.substr(0, path + 1) + database + uri.substr(end);
}

std::string server_institute(const InstituteSize& size) {
  // The name carries the sizes and today's date, so calls with the same sizes on the same day
  // share one database, and a new day loads a new one.
  const std::string name = "institute_" + std::to_string(size.students) + "s_" +
                           std::to_string(size.courses) + "c_" + std::to_string(size.years_of_marks) + "y_" +
                           std::to_string(size.fee_entries) + "f_" + common::date_text(common::today_local());
  std::string database = name;
  std::replace(database.begin(), database.end(), '-', '_');
  Connection admin = connect_to(server_uri());
  if (!database_exists(admin.get(), database)) {
    std::string pattern = (fs::temp_directory_path() / "orvinta-bench-load-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    const fs::path file = fs::path(pattern) / store::kDatabaseFile;
    copy_of_institute(file.string(), size);
    // Loaded under another name and renamed, so that an interrupted run leaves no half database.
    const std::string partial = database + "_partial";
    std::fprintf(stderr, "loading the institute of %d students into the server ...\n", size.students);
    // Also drops a partial database left by an interrupted run.
    create_from(admin.get(), partial, template_database(false));
    copy_rows(file, with_database(server_uri(), partial));
    // A database can be renamed only while nobody is connected to it; copy_rows has closed its
    // connection by now, and admin is connected through server_uri, not to the partial one.
    run(admin.get(), "ALTER DATABASE " + sql_name(partial) + " RENAME TO " + sql_name(database));
    fs::remove_all(pattern);
  }
  // A database loaded by an earlier build gets this build's schema and functions, as a start gives them.
  const std::string uri = with_database(server_uri(), database);
  std::unique_ptr<store::engine::Connection> db = store::engine::open_server(uri);
  store::engine::create_server_schema(*db);
  return uri;
}

// A database already under this name is dropped with its sessions, so each call returns the
// template's contents untouched by earlier use.
std::string fresh_server_database(const std::string& name, bool seeded) {
  const std::string& from = template_database(seeded);
  Connection admin = connect_to(server_uri());
  create_from(admin.get(), name, from);
  return with_database(server_uri(), name);
}

void drop_server_database(const std::string& name) {
  Connection admin = connect_to(server_uri());
  run(admin.get(), "DROP DATABASE IF EXISTS " + sql_name(name) + " WITH (FORCE)");
}

void choose_server(const fs::path& folder, const std::string& uri) {
  // The folder must exist. An earlier settings file is overwritten, and the temporary stream
  // closes at the end of the statement, so the file can be read as soon as this returns.
  std::ofstream(folder / store::engine::kSettingsFile) << "[database]\nserver = " << uri << "\n";
}

std::string client_program(const std::string& name) {
  std::vector<fs::path> found;
  std::error_code ignored;
  // With the error code passed, a missing folder gives no entries instead of an exception, and the
  // bare name is returned for the caller's search path to resolve.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored))
    if (fs::exists(entry.path() / "bin" / name)) found.push_back(entry.path() / "bin" / name);
  // The newest version: a client older than the server refuses to dump it.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    // Two steps up from the program is the version folder. Versions compare as numbers, since as
    // text 9 would sort after 10; std::stoi throws if a folder name does not begin with a number.
    return std::stoi(a.parent_path().parent_path().filename().string()) <
           std::stoi(b.parent_path().parent_path().filename().string());
  });
  return found.empty() ? name : found.back().string();
}

}  // namespace bench
