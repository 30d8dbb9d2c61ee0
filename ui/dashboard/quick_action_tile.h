#pragma once

#include <QFrame>

class QLabel;

// A coloured tile of the Dashboard's quick actions: icon over label, white on the tile's colour.
// A left press anywhere on it activates it. It wears a 2 px white border exactly while the pointer
// is over its own surface: moving onto the icon or the label takes the border away again.
class QuickActionTile : public QFrame {
  Q_OBJECT
 public:
  QuickActionTile(const QString& icon, const QString& label, const QString& color, QWidget* parent = nullptr);

  bool bordered() const { return bordered_; }

  QString color;
  QLabel* icon_label = nullptr;
  QLabel* text_label = nullptr;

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

  bool bordered_ = false;
};
