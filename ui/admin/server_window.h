#pragma once

#include <QWidget>

#include "store/engine/server_setup.h"

class BackgroundWork;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Connect to a server…": the server's host, port, database, user, password and TLS mode.
// "Test connection" tries them on a worker thread and shows what the server answered; "Save" keeps
// them for the next start (the password in libpq's password file, never in orvinta.ini).
class ServerWindow : public QWidget {
  Q_OBJECT
 public:
  // A window of `owner`, filled with `initial` (the password stays empty).
  ServerWindow(QWidget* owner, const store::ServerSettings& initial);
  ~ServerWindow() override;

  // The settings as typed, trimmed except for the password.
  store::ServerSettings settings() const;
  void test_connection();
  void save();
  bool busy() const;

 signals:
  // The choice was written; it takes effect at the next start.
  void saved();

 private:
  void _show_answer(const QString& text, const char* colour);

  QLineEdit* host_entry = nullptr;
  QLineEdit* port_entry = nullptr;
  QLineEdit* database_entry = nullptr;
  QLineEdit* user_entry = nullptr;
  QLineEdit* password_entry = nullptr;
  QComboBox* tls_combo = nullptr;
  QPushButton* test_btn = nullptr;
  QPushButton* save_btn = nullptr;
  QLabel* server_answer = nullptr;
  BackgroundWork* work = nullptr;
};
