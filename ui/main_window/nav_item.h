#pragma once

#include <QFrame>

class QLabel;

// One navigation item of the sidebar: the item frame, its indicator strip, and an inner area
// holding the icon and text labels. All five widgets report the pointer entering and the left
// button pressed; hover_off comes only once the pointer has left the item as a whole. The main
// window decides what the item looks like; the colours of each look are rules of the
// application style sheet (main_window_style.cpp).
//
// The item takes the keyboard focus and, when the keyboard moved it there (Tab, Up, Down), shows
// it as a ring around its inner area; Return, Enter or Space opens it as a press would, Up and
// Down ask for the item above or below.
class NavItem : public QFrame {
  Q_OBJECT
 public:
  enum class Look { normal, hovered, marked };

  NavItem(const QString& icon, const QString& text, QWidget* parent = nullptr);

  void set_look(Look look);
  Look look() const { return look_; }
  QString text() const;

  QFrame* indicator = nullptr;
  QFrame* inner = nullptr;
  QLabel* icon_label = nullptr;
  QLabel* text_label = nullptr;

 signals:
  void hover_on();
  void hover_off();
  void pressed();
  // -1: the item above, +1: the item below.
  void step(int direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* focus_ring_ = nullptr;
  Look look_ = Look::normal;
  bool styled_ = false;
};
