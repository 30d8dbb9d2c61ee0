/*
 * Builds the form for the server connection and carries out its two actions. Both go the same way
 * at first: they return while a job is running, read the fields through settings(), and show what
 * store::settings_problem() finds in a warning before going further. A test then runs through the
 * background worker, and its answer comes back in a shared object to the label under the buttons.
 * Saving calls the store directly, emits saved() and closes the window, which also deletes it.
 * That label serves the opening hint, the test answers and failed saves alike.
 */
#include "ui/admin/server_window.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <utility>

#include "ui/admin/background_work.h"
#include "ui/admin/work_progress_dialog.h"
#include "ui/shell/building_blocks.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/palette.h"
#include "ui/shell/qt_text.h"
#include "ui/shell/type_scale.h"

namespace {

// What each of libpq's modes means for the office, beside its name.
QString tls_choice(const std::string& mode) {
  // The result joins name and meaning: "prefer" becomes "prefer (encrypted when the server can)".
  // A mode with no line here keeps the empty meaning and reads as the name with empty brackets, so
  // a mode added to store::tls_modes() needs its line too.
  const char* meaning = "";
  if (mode == "disable") meaning = "never encrypted";
  if (mode == "allow") meaning = "encrypted only when the server insists";
  if (mode == "prefer") meaning = "encrypted when the server can";
  if (mode == "require") meaning = "always encrypted";
  if (mode == "verify-ca") meaning = "encrypted, the certificate checked";
  if (mode == "verify-full") meaning = "encrypted, the certificate and the name checked";
  return QStringLiteral("%1 (%2)").arg(q(mode), QLatin1String(meaning));
}

// The entry is created without a parent; it gets one once the layout holding it becomes part of
// the card's layout.
QLineEdit* named_entry(const char* name, const std::string& text) {
  auto* entry = new QLineEdit(q(text));
  entry->setObjectName(QLatin1String(name));
  return entry;
}

}  // namespace

ServerWindow::ServerWindow(QWidget* owner, const store::ServerSettings& initial)
    : QWidget(owner, Qt::Window), work(new BackgroundWork(this)) {
  // Closing schedules the deletion of the window, also through the close() at the end of save().
  // It must therefore live on the heap, and a plain pointer to it goes stale after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("server_window"));
  setWindowTitle(QStringLiteral("Connect to a server"));
  paint_background(this, QStringLiteral("server_window"), QLatin1String(palette::screen_background));
  setMinimumWidth(520);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 20, 20, 20);
  outer->setSpacing(0);
  QFrame* box = make_card(QStringLiteral("server_box"));
  outer->addWidget(box, 1);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(25, 25, 25, 25);
  column->setSpacing(0);

  auto* heading = make_label(QStringLiteral("🗄 Connect to a server"), font_of(TypeRole::band_title),
                             QLatin1String(palette::dark_text));
  heading->setObjectName(QStringLiteral("server_heading"));
  column->addWidget(heading);
  column->addSpacing(5);
  auto* hint = make_label(QStringLiteral("The PostgreSQL server that every desk of the office shares."),
                          font_of(TypeRole::body), QLatin1String(palette::caption_grey));
  column->addWidget(hint);
  column->addSpacing(15);

  host_entry = named_entry("host_entry", initial.host);
  // An empty port is filled in as 5432, PostgreSQL's default, so settings() returns "5432" when
  // the field is left alone.
  port_entry = named_entry("port_entry", initial.port.empty() ? std::string("5432") : initial.port);
  // The highest port, 65535, has five digits. The limit counts characters and does not look at
  // what they are.
  port_entry->setMaxLength(5);
  // Room for five digits in the entry font of the theme.
  port_entry->setFixedWidth(90);
  database_entry = named_entry("database_entry", initial.database);
  user_entry = named_entry("user_entry", initial.user);
  // Nothing is taken over from initial here, so settings() carries an empty password until one is
  // typed.
  password_entry = named_entry("password_entry", {});
  password_entry->setEchoMode(QLineEdit::Password);
  password_entry->setProperty("secret", true);
  tls_combo = new QComboBox;
  tls_combo->setObjectName(QStringLiteral("tls_combo"));
  // The explained text is what the user sees; the bare mode goes along as the item's data, which
  // is what settings() reads and findData() searches.
  for (const std::string& mode : store::tls_modes()) tls_combo->addItem(tls_choice(mode), q(mode));
  // findData() gives -1 for a mode that is not in the list, and max() turns that into 0, the first
  // mode. With -1 the box would show no choice and settings() would return an empty mode.
  tls_combo->setCurrentIndex(std::max(0, tls_combo->findData(q(initial.tls_mode))));

  // Returns a layout that has no parent yet; the addLayout() call at each use takes ownership of
  // it and of placing its widgets.
  const auto labelled = [](const QString& text, QWidget* input) {
    auto* field = new QVBoxLayout;
    field->setSpacing(5);
    field->addWidget(field_label(text));
    field->addWidget(input);
    return field;
  };
  auto* address = new QHBoxLayout;
  address->setSpacing(10);
  // The stretch of 1 gives the host the spare width, while the port keeps its fixed one.
  address->addLayout(labelled(QStringLiteral("Host"), host_entry), 1);
  address->addLayout(labelled(QStringLiteral("Port"), port_entry));
  column->addLayout(address);
  column->addSpacing(12);
  column->addLayout(labelled(QStringLiteral("Database"), database_entry));
  column->addSpacing(12);
  auto* account = new QHBoxLayout;
  account->setSpacing(10);
  account->addLayout(labelled(QStringLiteral("User"), user_entry), 1);
  account->addLayout(labelled(QStringLiteral("Password"), password_entry), 1);
  column->addLayout(account);
  column->addSpacing(12);
  column->addLayout(labelled(QStringLiteral("TLS mode"), tls_combo));
  column->addSpacing(20);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  test_btn = padded_button(QStringLiteral("Test connection"), font_of(TypeRole::button),
                           QLatin1String(palette::primary), 8);
  test_btn->setObjectName(QStringLiteral("test_btn"));
  save_btn =
      padded_button(QStringLiteral("Save"), font_of(TypeRole::button), QLatin1String(palette::success), 8);
  save_btn->setObjectName(QStringLiteral("save_btn"));
  buttons->addWidget(test_btn, 1);
  buttons->addWidget(save_btn, 1);
  column->addLayout(buttons);
  column->addSpacing(12);

  server_answer = make_label({}, font_of(TypeRole::body), QLatin1String(palette::caption_grey));
  server_answer->setObjectName(QStringLiteral("server_answer"));
  server_answer->setWordWrap(true);
  server_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(server_answer);
  _show_answer(QStringLiteral("Saving keeps the choice for the next start; until then this desk stays "
                              "where it is."),
               palette::caption_grey);
  column->addStretch(1);

  connect(test_btn, &QPushButton::clicked, this, guarded(this, [this] { test_connection(); }));
  connect(save_btn, &QPushButton::clicked, this, guarded(this, [this] { save(); }));
}

ServerWindow::~ServerWindow() {
  // A connection test still running ends before the label it reports to goes.
  delete work;
}

bool ServerWindow::busy() const { return work->busy(); }

// Reads the widgets afresh on each call and returns a copy, so a running test is not affected by
// later typing.
store::ServerSettings ServerWindow::settings() const {
  store::ServerSettings typed;
  typed.host = trimmed_utf8(host_entry->text());
  typed.port = trimmed_utf8(port_entry->text());
  typed.database = trimmed_utf8(database_entry->text());
  typed.user = trimmed_utf8(user_entry->text());
  // Taken exactly as typed, because blanks at either end may be part of a password.
  typed.password = password_entry->text().toStdString();
  // The item's data gives "require", where its text would give "require (always encrypted)".
  typed.tls_mode = tls_combo->currentData().toString().toStdString();
  return typed;
}

// Each call replaces both the text and the colour of the message before it, so a red failure does
// not tint a later success.
void ServerWindow::_show_answer(const QString& text, const char* colour) {
  server_answer->setText(text);
  set_colours(server_answer, QLatin1String(colour));
  restyle(server_answer);
}

void ServerWindow::test_connection() {
  // While a job runs the call does nothing: no second test is queued.
  if (busy()) return;
  const store::ServerSettings typed = settings();
  if (const auto problem = store::settings_problem(typed)) {
    dialogs().warning(this, QStringLiteral("Warning"), q(*problem));
    return;
  }
  // An unreachable host keeps libpq waiting for seconds: the window keeps painting meanwhile.
  auto answer = std::make_shared<store::ConnectionAnswer>();
  // The first lambda fills *answer and the second reads it for the label. Both hold a share, so
  // the object lives as long as either lambda does. The first works on its own copy of the
  // settings and touches no widget; the label is changed in the second alone.
  work->start(
      QStringLiteral("Connecting to %1 …").arg(q(typed.host)),
      [answer, typed](const BackgroundWork::Report&) { *answer = store::test_server_connection(typed); },
      [this, answer] { _show_answer(q(answer->text), answer->ok ? palette::success : palette::danger); });
  // Nothing to count while it waits: the bar moves to and fro.
  if (WorkProgressDialog* progress = work->progress_dialog()) progress->setRange(0, 0);
}

// A successful test is no condition for saving: settings that pass the check go to the store even
// if they were never tried, or were edited after the last test.
void ServerWindow::save() {
  if (busy()) return;
  const store::ServerSettings typed = settings();
  if (const auto problem = store::settings_problem(typed)) {
    dialogs().warning(this, QStringLiteral("Warning"), q(*problem));
    return;
  }
  const store::Outcome outcome = store::save_server_choice(typed);
  // On failure the message also stays in the label, and the window remains open with the entries
  // intact, so they can be corrected and saved again.
  if (!show_outcome(this, outcome, QStringLiteral("Success"))) {
    _show_answer(q(outcome.message), palette::danger);
    return;
  }
  // Emitted before close(), while the window and its fields still exist for whoever is connected.
  emit saved();
  close();
}
