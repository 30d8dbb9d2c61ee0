#include "app/startup.h"

#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cstdio>
#include <exception>
#include <string>

#include "app/first_run_dialog.h"
#include "store/schema.h"
#include "ui/main_window/attendance_app.h"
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

QIcon program_icon() {
  // Drawn here at the sizes window managers ask for, so no image plugin has to be present.
  QSvgRenderer svg(QStringLiteral(":/orvinta.svg"));
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void start_app(QMainWindow* root, const QString& role, const QString& user) {
  new AttendanceApp(root, role, user);
}

bool prepare_database_without_window() {
  // A database that cannot be opened or created is reported before any window asks for passwords.
  store::open_database_file();
  if (store::needs_first_run()) return true;
  store::init_db(store::FirstRunSettings{});
  return false;
}

Prepared prepare_database(std::future<bool>* head_start) {
  try {
    const bool first_run = head_start ? head_start->get() : prepare_database_without_window();
    if (first_run) {
      const std::optional<store::FirstRunSettings> settings = ask_first_run_settings();
      if (!settings) return Prepared::cancelled;
      store::init_db(*settings);
    }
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
  // The database needs no window: it is opened and checked while the toolkit connects to the display.
  // A failure is reported, as before, once the application object exists.
  std::future<bool> head_start = std::async(std::launch::async, prepare_database_without_window);
  OrvintaApplication app(count, args);
  // Every window of the program, the first-run window and the top-level window alike.
  app.setWindowIcon(program_icon());
  switch (prepare_database(&head_start)) {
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
