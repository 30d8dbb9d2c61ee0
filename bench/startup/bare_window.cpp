// The yardstick for start-up: a bare Qt Widgets program showing one window with one line of text
// in the sign-in window's font, started the same way the program is.

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("Sign in to your account"));
  label.setFont(QFont(QStringLiteral("Helvetica"), 12));
  label.setWindowTitle(QStringLiteral("bare window"));
  label.show();
  return app.exec();
}
