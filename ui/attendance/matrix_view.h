#pragma once

#include <vector>

#include "ui/shell/list_view.h"

// The attendance matrix: a list whose first columns (number and name) stay in place while the
// days scroll sideways beneath them. The fixed columns are a second view over the same rows and
// the same selection, laid over the matrix's left edge and scrolled up and down with it.
class MatrixView : public ListView {
  Q_OBJECT
 public:
  MatrixView(std::vector<ListColumn> columns, int fixed_columns);

  // The view holding the fixed columns ("matrix_names").
  QTreeView* names_view() const { return names_; }
  // Width of the fixed columns.
  int fixed_width() const;

  // Scrolls the days so that `column` shows beside the fixed columns, with the days before it,
  // and keeps it in view while the matrix is laid out or resized, until the user scrolls sideways.
  void bring_into_view(int column);

  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void place_names();
  void reveal(int column, bool snug);

  QTreeView* names_;
  int fixed_columns_;
  int pending_column_ = -1;
};
