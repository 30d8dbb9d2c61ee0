#pragma once

#include <QScrollArea>

// The vertically scrollable area of setup_scrollable_frame(): its inner area is as wide as
// the visible part and as high as its content asks. It scrolls only through its scroll bar
// and through WheelTarget, never by a wheel event of its own or of its scroll bar.
class ScrollableFrame : public QScrollArea {
  Q_OBJECT
 public:
  explicit ScrollableFrame(QWidget* parent = nullptr);

  QWidget* inner() const { return widget(); }
  // Scrolls by `units` tenths of the visible height (negative: up).
  void scroll_units(int units);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void fit_inner();
};
