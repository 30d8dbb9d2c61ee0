#include "app/startup.h"

#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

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

std::vector<QImage> program_icon_images() {
  // Drawn here at the sizes window managers ask for, so no image plugin has to be present.
  QSvgRenderer svg(QStringLiteral(":/orvinta.svg"));
  std::vector<QImage> images;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    images.push_back(std::move(image));
  }
  return images;
}

QIcon program_icon(const std::vector<QImage>& images) {
  QIcon icon;
  for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

QIcon program_icon() { return program_icon(program_icon_images()); }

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

Prepared prepare_database(std::future<bool>* head_start, const std::function<void()>& before_window) {
  try {
    const bool first_run = head_start ? head_start->get() : prepare_database_without_window();
    if (first_run) {
      if (before_window) before_window();
      const std::optional<store::FirstRunSettings> settings = ask_first_run_settings();
      if (!settings) return Prepared::cancelled;
      store::init_db(*settings);
    }
    return Prepared::ready;
  } catch (const std::exception& e) {
    const QString reason = QString::fromUtf8(e.what());
    std::fprintf(stderr, "Orvinta: the database could not be prepared: %s\n",
                 reason.toLocal8Bit().constData());
    if (before_window) before_window();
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
  // Every window of the program, the first-run window and the top-level window alike, carries the
  // icon; it is drawn on another thread meanwhile and set before the first window is shown.
  std::future<std::vector<QImage>> icon_images = std::async(std::launch::async, program_icon_images);
  const auto set_icon = [&] {
    if (icon_images.valid()) app.setWindowIcon(program_icon(icon_images.get()));
  };
  switch (prepare_database(&head_start, set_icon)) {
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
  set_icon();
  root.show();
  return app.exec();
}
