#pragma once

#include <QHash>
#include <QObject>
#include <QString>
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
  // What `text` needs in the list's font. Widths are kept by the text's shape (the digits 1-9 as 0,
  // which is as wide as any of them in the program's fonts): 300,000 entries hold few shapes.
  int need_of(const QString& text);

  ListView* view_;
  QObject* viewport_ = nullptr;
  QHash<QString, int> needs_;
  QString shape_;  // need_of's buffer
  std::vector<int> widths_;
  std::vector<int> floors_;  // what the heading and the values need
  bool share_spare_;
};

// Widens the columns of `list` whose widest cell (from row `first_row` on) or heading needs more than
// the width they have, so no value is cut; never narrows one. The widest cell is found by its length
// in characters and then measured, so a long list costs one pass over its texts.
void widen_columns_to_content(ListView* list, const std::vector<int>& columns, int first_row = 0);
