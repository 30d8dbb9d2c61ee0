// Which store this process uses, and the connection each operation gets.

#include <ini.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <filesystem>
#include <mutex>

#include "store/connection.h"
#include "store/engine/engine.h"

namespace store::engine {
namespace {

// `read` tells a choice not yet made from one made with no server, since both leave `server`
// empty.
struct Choice {
  bool read = false;
  std::optional<std::string> server;
};

std::mutex g_mutex;
Choice g_choice;
// Bumped by forget_choice, so that every thread drops the server connection it holds.
std::atomic<unsigned> g_generation{0};

// A thread's own server connection with what it was opened for. connect() reuses it only while the
// uri, the generation and the process all still match.
struct ThreadServer {
  std::unique_ptr<Connection> connection;
  std::string uri;
  unsigned generation = 0;
  pid_t process = 0;
};
thread_local ThreadServer t_server;

// inih calls this for each setting. Others are passed over, the last `server` wins, and an empty
// value takes back an earlier one; returning 1 reports success to the parser.
int on_setting(void* user, const char* section, const char* name, const char* value) {
  auto* server = static_cast<std::optional<std::string>*>(user);
  if (std::string_view(section) == "database" && std::string_view(name) == "server") {
    if (*value)
      *server = value;
    else
      server->reset();
  }
  return 1;
}

// Reads the settings once and keeps the answer until forget_choice. When reading throws, `read`
// stays false, so the next call tries again.
std::optional<std::string> chosen_server() {
  std::lock_guard lock(g_mutex);
  if (!g_choice.read) {
    g_choice.server = configured_server();
    g_choice.read = true;
  }
  return g_choice.server;
}

}  // namespace

std::optional<std::string> configured_server(const std::string& settings_file) {
  std::optional<std::string> server;
  if (!std::filesystem::exists(settings_file)) return std::nullopt;
  // inih returns 0 on success, the number of the first bad line, or a negative value when the file
  // does not open.
  const int line = ini_parse(settings_file.c_str(), on_setting, &server);
  if (line < 0) throw Error("The settings file " + settings_file + " cannot be opened.");
  if (line > 0)
    throw Error("The settings file " + settings_file + " cannot be read at line " + std::to_string(line) +
                ".");
  return server;
}

std::optional<std::string> server_in_settings(const std::string& settings_text) {
  std::optional<std::string> server;
  const int line = ini_parse_string(settings_text.c_str(), on_setting, &server);
  if (line != 0)
    throw Error("The settings file " + std::string(kSettingsFile) + " cannot be read at line " +
                std::to_string(line) + ".");
  return server;
}

std::optional<std::string> chosen_server_uri() { return chosen_server(); }

Kind chosen_kind() { return chosen_server() ? Kind::server : Kind::file; }

// The calling thread loses its server connection here, so no server lease it got from connect()
// may be used afterwards; other threads replace theirs at their next connect().
void forget_choice() {
  {
    std::lock_guard lock(g_mutex);
    g_choice = {};
  }
  ++g_generation;
  if (t_server.connection && t_server.process != getpid()) static_cast<void>(t_server.connection.release());
  t_server = {};
}

// With no server, each call opens the file anew and hands that connection to the lease; with one,
// the lease only points at the connection t_server keeps for the thread.
Lease connect() {
  const std::optional<std::string> server = chosen_server();
  if (!server) return Lease(open_file(kDatabaseFile), nullptr);
  ThreadServer& mine = t_server;
  // Taken before opening, so a forget_choice that runs meanwhile leaves this connection with an
  // older number and the next call replaces it.
  const unsigned generation = g_generation.load();
  // A forked process shares its parent's socket: closing the connection here would end the parent's
  // session, so the child leaves it alone and opens its own.
  if (mine.connection && mine.process != getpid()) static_cast<void>(mine.connection.release());
  if (!mine.connection || mine.uri != *server || mine.generation != generation) {
    // Emptied first: if open_server throws, the thread holds no connection and the next call opens
    // one.
    mine.connection.reset();
    mine.process = getpid();
    mine.connection = open_server(*server);
    mine.uri = *server;
    mine.generation = generation;
  } else {
    revive_if_broken(*mine.connection);
  }
  return Lease(nullptr, mine.connection.get());
}

namespace {

// One prepared INSERT run per row.
class InsertSink final : public RowSink {
 public:
  InsertSink(Connection& db, const std::string& table, const std::vector<std::string>& columns)
      : insert_(db, sql_for(table, columns)), width_(columns.size()) {}
  void row(const std::vector<Value>& cells) override {
    if (cells.size() != width_)
      throw Failure(
          "a row of " + std::to_string(cells.size()) + " cells for " + std::to_string(width_) + " columns",
          false);
    for (std::size_t i = 0; i < cells.size(); ++i) insert_.bind(static_cast<int>(i) + 1, cells[i]);
    insert_.exec();
  }
  void finish() override {}

 private:
  // Columns id and name of table t give INSERT INTO t (id, name) VALUES (?, ?).
  static std::string sql_for(const std::string& table, const std::vector<std::string>& columns) {
    std::string sql = "INSERT INTO " + table + " (";
    std::string values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      sql += (i ? ", " : "") + columns[i];
      values += i ? ", ?" : "?";
    }
    return sql + ") VALUES (" + values + ")";
  }

  Statement insert_;
  std::size_t width_;
};

}  // namespace

std::unique_ptr<RowSink> Connection::insert_rows(const std::string& table,
                                                 const std::vector<std::string>& columns) {
  return std::make_unique<InsertSink>(*this, table, columns);
}

// A real loses its fraction (-3.9 gives -3), and text counts up to its first non-digit (12abc
// gives 12). Null, text with no leading number and text beyond 64 bits give 0.
std::int64_t Cells::whole() {
  const Value cell = value();
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return *whole;
  if (const auto* real = std::get_if<double>(&cell)) return static_cast<std::int64_t>(*real);
  if (const auto* text = std::get_if<std::string>(&cell)) {
    std::int64_t v = 0;
    std::from_chars(text->data(), text->data() + text->size(), v);
    return v;
  }
  return 0;
}

// Text is read as far as it forms a number, so 2.5kg gives 2.5; null gives 0.
double Cells::real() {
  const Value cell = value();
  if (const auto* real = std::get_if<double>(&cell)) return *real;
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return static_cast<double>(*whole);
  if (const auto* text = std::get_if<std::string>(&cell)) {
    double v = 0;
    std::from_chars(text->data(), text->data() + text->size(), v);
    return v;
  }
  return 0.0;
}

}  // namespace store::engine
