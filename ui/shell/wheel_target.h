#pragma once

#include <QObject>
#include <QPointer>

class ScrollableFrame;

// The mouse wheel scrolls the most recently built scrollable area, whatever widget of
// whichever window of the program is under the pointer -- except over a list (any scrolling
// view other than a ScrollableFrame: item views, text views) that has rows out of sight in the
// wheel's direction: that list scrolls itself, and a turn past its end moves nothing else. One
// application-wide filter holds the area weakly: once it is destroyed the wheel does nothing
// until another is built. (A child window holding an area should be deleted on close, so the
// area goes with it.)
class WheelTarget : public QObject {
  Q_OBJECT
 public:
  // Makes `area` the target, installing the filter on first use.
  static void set(ScrollableFrame* area);
  static ScrollableFrame* current();

  // n = -(delta / 120), dropping the fraction toward zero: 120 is one unit up, -240 two down.
  static int units_for_delta(int delta) { return -(delta / 120); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WheelTarget(QObject* parent);
  static WheelTarget* instance();

  QPointer<ScrollableFrame> target_;
};
