#pragma once

#include <QObject>

// Gives entries and list views the theme's font when they are polished, unless they were
// given a font of their own. (A style-sheet font would override a widget's own font, and
// class fonts of the application are dropped once a style sheet is in force.)
class ThemeFonts : public QObject {
  Q_OBJECT
 public:
  // Installs the one filter on the application; later calls do nothing.
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ThemeFonts(QObject* parent);
};
