#pragma once

#include <QWidget>

class QMainWindow;

// The main window, built in the top-level window after a successful sign-in.
class AttendanceApp : public QWidget {
  Q_OBJECT
 public:
  AttendanceApp(QMainWindow* root, const QString& role);

  QMainWindow* root;
  QString role;
};
