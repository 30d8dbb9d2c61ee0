#pragma once

#include <QObject>

// What the theme gives every entry and list view when it is polished:
// - the theme's font, unless the widget was given a font of its own (a style-sheet font would
//   override a widget's own font, and class fonts of the application are dropped once a style
//   sheet is in force);
// - entries take text of any length: the toolkit's default cut at 32,767 characters would store a
//   longer paste cut short while the screen reports success.
class ThemePolish : public QObject {
  Q_OBJECT
 public:
  // Installs the one filter on the application; later calls do nothing.
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ThemePolish(QObject* parent);
};
