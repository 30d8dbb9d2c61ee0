#pragma once

#include <QWidget>
#include <chrono>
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

  // Calls `answer` once `wait` has passed, the window painting and taking events meanwhile. A
  // single-shot timer of this window; tests put their own clock here.
  using Delay = std::function<void(std::chrono::milliseconds wait, std::function<void()> answer)>;
  Delay delay;

 private:
  void answer();

  // After this many failed attempts in a row, each further attempt waits before it is answered.
  static constexpr int kFreeFailures = 5;
  int failures_in_row_ = 0;
  bool waiting_ = false;
};
