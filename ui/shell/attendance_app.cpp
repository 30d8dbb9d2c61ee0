#include "ui/shell/attendance_app.h"

#include <QMainWindow>

AttendanceApp::AttendanceApp(QMainWindow* root_window, const QString& account_role)
    : QWidget(root_window), root(root_window), role(account_role) {
  setObjectName(QStringLiteral("attendance_app"));
  // The sign-in window fixed the size; the main window may be resized.
  root->setMinimumSize(0, 0);
  root->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  root->setWindowTitle(QStringLiteral("Orvinta — Premium v3.0"));
  root->setCentralWidget(this);
}
