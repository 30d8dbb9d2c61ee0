#pragma once

#include <QFrame>

class QLabel;

// A coloured tile of the Dashboard's quick actions: icon over label, white on the tile's colour.
// A left press anywhere on it activates it. It wears a 2 px white border exactly while the pointer
// is over its own surface: moving onto the icon or the label takes the border away again.
class QuickActionTile : public QFrame {
  Q_OBJECT
 public:
  // `color` is a palette value; the tile carries its name as its "tone".
  QuickActionTile(const QString& icon, const QString& label, const char* color, QWidget* parent = nullptr);

  bool bordered() const { return bordered_; }

 signals:
  void activated();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void set_bordered(bool on);

  QLabel* icon_label_ = nullptr;
  QLabel* text_label_ = nullptr;
  bool bordered_ = false;
};
