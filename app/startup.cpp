#include "app/startup.h"

#include <QMainWindow>
#include <cstdio>
#include <exception>
#include <string>

#include "app/first_run_dialog.h"
#include "store/schema.h"
#include "ui/shell/attendance_app.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/login_screen.h"

OrvintaApplication::OrvintaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool OrvintaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    report_unhandled(nullptr, QString::fromUtf8(e.what()));
  } catch (...) {
    report_unhandled(nullptr, QStringLiteral("Unknown failure"));
  }
  return false;
}

void start_app(QMainWindow* root, const QString& role) { new AttendanceApp(root, role); }

Prepared prepare_database() {
  try {
    // Before any window: a folder where the file cannot be created or written shows its error first,
    // not after the first-run passwords were typed.
    store::open_database_file();
    std::optional<store::FirstRunSettings> settings;
    if (store::needs_first_run()) {
      settings = ask_first_run_settings();
      if (!settings) return Prepared::cancelled;
    }
    store::init_db(settings.value_or(store::FirstRunSettings{}));
    return Prepared::ready;
  } catch (const std::exception& e) {
    const QString reason = QString::fromUtf8(e.what());
    std::fprintf(stderr, "Orvinta: the database could not be prepared: %s\n",
                 reason.toLocal8Bit().constData());
    dialogs().error(nullptr, QStringLiteral("Error"),
                    QStringLiteral("The database could not be prepared:\n%1").arg(reason));
    return Prepared::failed;
  }
}

int run_app(const char* program_name) {
  // The program takes no arguments: the toolkit is given only the program's name, so options such as
  // -style or -stylesheet on the command line cannot change it.
  std::string name = program_name ? program_name : "orvinta";
  char* args[] = {name.data(), nullptr};
  int count = 1;
  OrvintaApplication app(count, args);
  switch (prepare_database()) {
    case Prepared::ready:
      break;
    case Prepared::cancelled:
      return 0;
    case Prepared::failed:
      return 1;
  }

  QMainWindow root;
  root.setWindowTitle(QStringLiteral("Orvinta"));
  new LoginScreen(&root, start_app);
  root.show();
  return app.exec();
}
