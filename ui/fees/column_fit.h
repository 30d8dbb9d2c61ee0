#pragma once

#include <QObject>
#include <vector>

class ListView;

// Keeps a list's columns at least as wide as their heading and every value measured so far, so no
// value is cut. Room permitting, a column keeps its own width; with `share_spare`, the columns also
// share the view's spare width in equal parts (the last takes the remainder), as stretching columns
// do. In a narrower view the columns give up their own width down to what their texts need, in
// proportion; when even that does not fit, the list scrolls sideways instead of cutting values.
class ColumnFit : public QObject {
 public:
  ColumnFit(ListView* view, std::vector<int> widths, bool share_spare);

  // After a reload: only the headings and the columns' own widths count again.
  void forget_values();
  // Widens the columns' floors for rows [first, end) of the view's model, then lays them out.
  void measure(int first, int end);
  void apply();

  // Pixels a cell's text needs beside its width, and a heading beside its text.
  static constexpr int kCellMargin = 10;
  static constexpr int kHeadingMargin = 24;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ListView* view_;
  std::vector<int> widths_;
  std::vector<int> floors_;  // what the heading and the values need
  bool share_spare_;
};
