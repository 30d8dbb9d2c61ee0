// The yardstick for start-up: a bare Qt Widgets program showing one window with one line of text
// in the sign-in window's font, started the same way the program is. With --no-text it shows an
// empty window instead, to tell what the text line itself costs.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <cstring>

int main(int argc, char** argv) {
  const bool no_text = argc > 1 && std::strcmp(argv[1], "--no-text") == 0;
  QApplication app(argc, argv);
  QWidget empty;
  QLabel label;
  QWidget& window = no_text ? empty : static_cast<QWidget&>(label);
  if (!no_text) {
    label.setFont(QFont(QStringLiteral("Helvetica"), 12));
    label.setText(QStringLiteral("Sign in to your account"));
  }
  window.setWindowTitle(QStringLiteral("bare window"));
  window.show();
  return app.exec();
}
