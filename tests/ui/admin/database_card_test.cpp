// The "🗄 DATABASE" card of Data Management, its "Connect to a server…" window and the sidebar's
// server line, on this PC's file and on the throwaway test server.

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "store/engine/engine.h"
#include "store/engine/server_setup.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fits.h"
#include "tests/support/screen_fixture.h"
#include "ui/admin/admin_widgets.h"
#include "ui/admin/data_management_screen.h"
#include "ui/admin/server_window.h"
#include "ui/admin/work_progress_dialog.h"
#include "ui/shell/eliding.h"
#include "ui/shell/palette.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ShownDialog;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A TCP port on this machine that takes connections into its queue and never answers them, until
// it is closed: a server that keeps the connection test waiting.
class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      ADD_FAILURE() << "no port to listen on";
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { close(); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Lets events run until `done` holds; a test failure after a minute.
template <class Done>
void wait_until(Done done, const char* what) {
  for (int waited = 0; !done(); waited += 10) {
    if (waited > 60000) {
      ADD_FAILURE() << "waited a minute for " << what;
      return;
    }
    QTest::qWait(10);
  }
}

class DatabaseCardTest : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    // libpq reads its password file; the test's own folder stands in for the home folder.
    home = fs::current_path() / "home";
    fs::create_directory(home);
    for (const char* name : {"HOME", "PGPASSFILE"})
      if (const char* value = std::getenv(name)) saved_environment.emplace_back(name, value);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("PGPASSFILE");
    ScreenFixture::SetUp();
  }

  void TearDown() override {
    ScreenFixture::TearDown();
    store::engine::forget_choice();
    ::unsetenv("PGPASSFILE");
    for (const auto& [name, value] : saved_environment) ::setenv(name.c_str(), value.c_str(), 1);
  }

  DataManagementScreen* open_screen() {
    screen = open<DataManagementScreen>();
    return screen;
  }

  QString text_of(const char* name) const { return find<QLabel>(name)->text(); }
  QString colour_of(const char* name) const {
    QLabel* label = find<QLabel>(name);
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText).name();
  }
  QPushButton* button(const char* name) const { return find<QPushButton>(name); }
  QLabel* server_label() const { return root->findChild<QLabel*>("server_label"); }

  ServerWindow* open_server_window() {
    click(button("connect_btn"));
    testsupport::settle();
    auto* window = root->findChild<ServerWindow*>("server_window");
    EXPECT_NE(window, nullptr);
    if (window) {
      EXPECT_TRUE(window->isVisible());
    }
    return window;
  }

  void fill(const store::ServerSettings& settings) {
    retype(find<QLineEdit>("host_entry"), QString::fromStdString(settings.host));
    retype(find<QLineEdit>("port_entry"), QString::fromStdString(settings.port));
    retype(find<QLineEdit>("database_entry"), QString::fromStdString(settings.database));
    retype(find<QLineEdit>("user_entry"), QString::fromStdString(settings.user));
    retype(find<QLineEdit>("password_entry"), QString::fromStdString(settings.password));
    auto* tls = find<QComboBox>("tls_combo");
    tls->setCurrentIndex(tls->findData(QString::fromStdString(settings.tls_mode)));
  }

  // Presses "Test connection" and waits for the answer.
  QString test_connection(ServerWindow* window) {
    click(button("test_btn"));
    wait_until([window] { return !window->busy(); }, "the connection test");
    testsupport::settle();
    return text_of("server_answer");
  }

  // The test server's socket folder, its one user and its maintenance database.
  static store::ServerSettings test_server(std::string tls = "prefer") {
    store::ServerSettings settings = store::settings_of(testsupport::test_server_uri("postgres"));
    settings.port = "5432";
    settings.tls_mode = std::move(tls);
    return settings;
  }

  fs::path home;
  std::vector<std::pair<std::string, std::string>> saved_environment;
  DataManagementScreen* screen = nullptr;
};

// The records on a database of their own on the test server, chosen through orvinta.ini.
class DatabaseCardOnServerTest : public DatabaseCardTest {
 protected:
  void SetUp() override {
    database = "orvinta_card" + std::to_string(::getpid());
    uri = testsupport::test_server_uri(database);
    ASSERT_FALSE(uri.empty());
    testsupport::open_test_server()->exec("CREATE DATABASE " + database);
    std::ofstream("orvinta.ini") << "[database]\nserver = " << uri << "\n";
    store::engine::forget_choice();
    DatabaseCardTest::SetUp();
  }

  void TearDown() override {
    DatabaseCardTest::TearDown();
    if (!uri.empty())
      testsupport::open_test_server()->exec("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
  }

  std::string database;
  std::string uri;
};

TEST_F(DatabaseCardTest, OnTheFileTheCardNamesThisPCAndTheSidebarNoServer) {
  open_screen();
  EXPECT_EQ(text_of("store_where"), "This PC: brellin.db");
  EXPECT_EQ(text_of("store_next"), "A new choice takes effect at the next start.");
  EXPECT_EQ(button("connect_btn")->text(), "Connect to a server…");
  EXPECT_EQ(button("use_file_btn")->text(), "Use this PC's file");
  // Already on the file with nothing else saved: nothing to go back to.
  EXPECT_FALSE(button("use_file_btn")->isEnabled());
  EXPECT_EQ(server_label(), nullptr);
}

// The running test server answers with its version; a closed port's refusal is shown as libpq
// words it, in the failure colour.
TEST_F(DatabaseCardTest, TestConnectionShowsWhatTheServerAnswered) {
  open_screen();
  ServerWindow* window = open_server_window();
  ASSERT_NE(window, nullptr);
  click(button("connect_btn"));
  testsupport::settle();
  EXPECT_EQ(root->findChildren<ServerWindow*>().size(), 1) << "a second press shows the same window";
  fill(test_server());
  const QString answer = test_connection(window);
  EXPECT_TRUE(answer.startsWith("Connected to PostgreSQL ")) << answer.toStdString();
  EXPECT_TRUE(answer.contains(", not encrypted. The database holds Orvinta's records.") ||
              answer.contains(", not encrypted. The database holds no Orvinta records yet"))
      << answer.toStdString();
  EXPECT_EQ(colour_of("server_answer"), palette::success);

  int closed_port = 0;
  {
    SilentPort taken;
    closed_port = taken.port();
  }
  store::ServerSettings nobody = test_server("disable");
  nobody.host = "127.0.0.1";
  nobody.port = std::to_string(closed_port);
  fill(nobody);
  const QString refused = test_connection(window);
  EXPECT_TRUE(refused.startsWith("Connection failed: ")) << refused.toStdString();
  EXPECT_TRUE(refused.contains("127.0.0.1")) << refused.toStdString();
  EXPECT_TRUE(refused.contains(QString::number(closed_port))) << refused.toStdString();
  EXPECT_EQ(colour_of("server_answer"), palette::danger);

  // Fields that cannot name a server are refused before anything is tried.
  retype(find<QLineEdit>("port_entry"), "99999");
  click(button("test_btn"));
  EXPECT_FALSE(window->busy());
  EXPECT_EQ(
      boxes->shown,
      (std::vector<ShownDialog>{{"warning", "Warning", "The port must be a number from 1 to 65535.", {}}}));
}

// A server that takes the connection and never answers keeps libpq waiting: the window goes on
// working behind the progress dialog and the busy pointer until the answer comes.
TEST_F(DatabaseCardTest, AServerThatDoesNotAnswerNeverHoldsTheWindow) {
  open_screen();
  ServerWindow* window = open_server_window();
  ASSERT_NE(window, nullptr);
  SilentPort silent;
  store::ServerSettings waiting = test_server("disable");
  waiting.host = "127.0.0.1";
  waiting.port = std::to_string(silent.port());
  fill(waiting);
  click(button("test_btn"));
  auto* progress = window->findChild<WorkProgressDialog*>("progress_dialog");
  ASSERT_NE(progress, nullptr);
  wait_until([progress] { return progress->isVisible(); }, "the progress dialog");
  EXPECT_EQ(progress->labelText(), "Connecting to 127.0.0.1 …");
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
  // Events keep being handled while the worker waits.
  for (int i = 0; i < 20; ++i) {
    testsupport::settle();
    QTest::qWait(10);
  }
  EXPECT_TRUE(window->busy());

  silent.close();
  wait_until([window] { return !window->busy(); }, "the connection test");
  testsupport::settle();
  EXPECT_FALSE(progress->isVisible());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(text_of("server_answer").startsWith("Connection failed: "))
      << text_of("server_answer").toStdString();
}

// Save writes the URI without the password into orvinta.ini and the password, escaped, into the
// password file with mode 0600; the card then says what the next start uses, and the window opens
// again on what was saved.
TEST_F(DatabaseCardTest, SaveKeepsTheServerForTheNextStartAndThePasswordApart) {
  open_screen();
  const std::string pgpass = (fs::current_path() / "secrets" / "pgpass").string();
  fs::create_directory(fs::current_path() / "secrets");
  ::setenv("PGPASSFILE", pgpass.c_str(), 1);

  ServerWindow* window = open_server_window();
  ASSERT_NE(window, nullptr);
  fill({"db.office.lan", "", "", "desk", "pa:ss\\word", "require"});
  click(button("save_btn"));
  EXPECT_EQ(boxes->shown,
            (std::vector<ShownDialog>{{"warning", "Warning", "Please enter the database.", {}}}))
      << "an empty port is 5432, an empty database is refused";
  EXPECT_FALSE(fs::exists("orvinta.ini"));
  boxes->shown.clear();

  retype(find<QLineEdit>("database_entry"), "institute");
  click(button("save_btn"));
  testsupport::settle();
  EXPECT_EQ(boxes->shown,
            (std::vector<ShownDialog>{
                {"info",
                 "Success",
                 QString::fromStdString("The server db.office.lan/institute is saved. Its "
                                        "password is kept in " +
                                        pgpass + ". The choice takes effect at the next start."),
                 {}}}));
  EXPECT_EQ(root->findChild<ServerWindow*>("server_window"), nullptr) << "the window closes once saved";

  const std::string settings = read_file("orvinta.ini");
  EXPECT_EQ(settings,
            "[database]\nserver = postgresql://desk@db.office.lan:5432/institute?sslmode=require\n");
  EXPECT_EQ(read_file(pgpass), "db.office.lan:5432:institute:desk:pa\\:ss\\\\word\n");
  struct stat info {};
  ASSERT_EQ(::stat(pgpass.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(fs::is_empty(home)) << "the home folder is not touched when PGPASSFILE names the file";

  // This desk still works on its file until the next start, which the card says.
  EXPECT_EQ(text_of("store_where"), "This PC: brellin.db");
  EXPECT_EQ(text_of("store_next"), "At the next start: Server: db.office.lan/institute");
  EXPECT_EQ(colour_of("store_next"), palette::orange);
  EXPECT_TRUE(button("use_file_btn")->isEnabled());
  EXPECT_EQ(server_label(), nullptr);

  window = open_server_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(find<QLineEdit>("host_entry")->text(), "db.office.lan");
  EXPECT_EQ(find<QLineEdit>("port_entry")->text(), "5432");
  EXPECT_EQ(find<QLineEdit>("user_entry")->text(), "desk");
  EXPECT_TRUE(find<QLineEdit>("password_entry")->text().isEmpty());
  EXPECT_EQ(find<QComboBox>("tls_combo")->currentData().toString(), "require");
}

// On a server: the card and the sidebar name it; "Use this PC's file" asks, removes the server
// from orvinta.ini and says the file is used from the next start. At the smallest window a long
// host is elided, never widening the screen.
TEST_F(DatabaseCardOnServerTest, TheCardAndTheSidebarNameTheServerAndTheFileCanBeChosenAgain) {
  const std::string host = store::settings_of(uri).host;
  open_screen();
  EXPECT_EQ(text_of("store_where"), QString::fromStdString("Server: " + host + "/" + database));
  EXPECT_EQ(text_of("store_next"), "A new choice takes effect at the next start.");
  ASSERT_NE(server_label(), nullptr);
  EXPECT_EQ(server_label()->text(), QString::fromStdString("🖧 " + host));
  EXPECT_TRUE(server_label()->isVisible());
  EXPECT_EQ(root->findChild<QLabel*>("role_label")->text(), "👑  Admin · admin");

  root->resize(1100, 680);
  testsupport::settle();
  EXPECT_EQ(root->size(), QSize(1100, 680));
  testsupport::expect_texts_fit(screen);
  EXPECT_TRUE(find<ElidingLabel>("store_where")->is_elided()) << "the socket folder is long";

  boxes->answers = {false};
  click(button("use_file_btn"));
  EXPECT_TRUE(fs::exists("orvinta.ini")) << "answering no changes nothing";
  boxes->shown.clear();

  boxes->answers = {true};
  click(button("use_file_btn"));
  EXPECT_EQ(boxes->shown,
            (std::vector<ShownDialog>{
                {"ask_yes_no",
                 "Confirm",
                 QString::fromStdString(
                     "Use this PC's file brellin.db from the next start?\n\nThe records on "
                     "Server: " +
                     host + "/" + database + " stay on the server; this desk no longer shows them."),
                 {}},
                {"info",
                 "Success",
                 "This PC's file brellin.db is chosen. The choice takes effect at the next start.",
                 {}}}));
  EXPECT_FALSE(fs::exists("orvinta.ini"));
  EXPECT_EQ(text_of("store_where"), QString::fromStdString("Server: " + host + "/" + database));
  EXPECT_EQ(text_of("store_next"), "At the next start: This PC: brellin.db");
  EXPECT_FALSE(button("use_file_btn")->isEnabled());
}

}  // namespace
