#pragma once

#include <QFrame>

class QLabel;

// A coloured tile of the Dashboard's quick actions: icon over label, white on the tile's colour.
// A left press anywhere on it activates it. It wears a 2 px white border exactly while the pointer
// is over its own surface: moving onto the icon or the label takes the border away again. It takes
// the keyboard focus, shows it as a dotted white ring inside its edge when it came by the keyboard
// (Tab, Shift+Tab), and Return, Enter or Space activate it.
class QuickActionTile : public QFrame {
  Q_OBJECT
 public:
  // `color` is a palette value; the tile carries its name as its "tone".
  QuickActionTile(const QString& icon, const QString& label, const char* color, QWidget* parent = nullptr);

  bool bordered() const { return bordered_; }
  // Whether the focus ring is drawn.
  bool ringed() const { return ringed_; }

 signals:
  void activated();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void set_bordered(bool on);

  QLabel* icon_label_ = nullptr;
  QLabel* text_label_ = nullptr;
  bool bordered_ = false;
  bool ringed_ = false;
};
