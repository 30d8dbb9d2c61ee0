#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QMainWindow;
class QPushButton;

// The sign-in window, built as the central widget of the one top-level window.
class LoginScreen : public QWidget {
  Q_OBJECT
 public:
  // The signed-in account: its role and its user name as typed (without surrounding blanks).
  using SuccessHandler = std::function<void(QMainWindow* root, const QString& role, const QString& user)>;

  LoginScreen(QMainWindow* root, SuccessHandler on_success);

  void handle_login();

  QMainWindow* root;
  SuccessHandler on_success;
  QLineEdit* user_ent = nullptr;
  QLineEdit* pass_ent = nullptr;
  QPushButton* login_btn = nullptr;
};
