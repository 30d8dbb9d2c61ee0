// Makes the guide's pictures of the DATABASE card and the "Connect to a server…" window, on Qt's
// offscreen platform: a window that opens from a button has no place the screenshot script's clicks
// could find reliably. Run in a folder holding the sample institute; writes database_card.png and
// server_window.png into OUT.
// Usage: database_pictures OUT

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <cstdio>
#include <exception>
#include <memory>

#include "store/engine/server_setup.h"
#include "ui/admin/data_management_screen.h"
#include "ui/admin/server_window.h"
#include "ui/main_window/attendance_app.h"

namespace {

void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

bool save(QWidget* widget, const QString& path) {
  if (widget && widget->grab().save(path)) return true;
  std::fprintf(stderr, "database_pictures: %s could not be written\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: database_pictures OUT\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  try {
    // This run stays on the sample's file: the choice is read before the server is saved.
    store::current_store();
    // The office server saved for the next start (no password, so no password file is written).
    const store::ServerSettings office{"192.168.1.10", "5432", "institute", "orvinta", "", "require"};
    const store::Outcome saved = store::save_server_choice(office);
    if (!saved.ok) {
      std::fprintf(stderr, "database_pictures: %s\n", saved.message.c_str());
      return 1;
    }
    QMainWindow root;
    auto* app = new AttendanceApp(&root, QStringLiteral("admin"), QStringLiteral("admin"));
    root.show();
    app->open_screen<DataManagementScreen>();
    settle();
    // The size of the screenshot script's pictures.
    root.resize(1366, 768);
    settle();
    auto* card = root.findChild<QFrame*>(QStringLiteral("database_card"));
    if (!save(card, out + QStringLiteral("/database_card.png"))) return 1;

    root.findChild<QPushButton*>(QStringLiteral("connect_btn"))->click();
    settle();
    auto* window = root.findChild<ServerWindow*>(QStringLiteral("server_window"));
    if (!window) return 1;
    window->findChild<QLineEdit*>(QStringLiteral("password_entry"))->setText(QStringLiteral("office-pw"));
    window->findChild<QLineEdit*>(QStringLiteral("password_entry"))->clearFocus();
    settle();
    if (!save(window, out + QStringLiteral("/server_window.png"))) return 1;
    store::use_file_choice();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "database_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
