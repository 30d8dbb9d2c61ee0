#pragma once

#include <QTreeView>
#include <vector>

#include "ui/shell/row_model.h"

struct ListColumn {
  QString heading;
  int width = 100;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  // Stretching columns share the view's spare width; the others keep `width`.
  bool stretch = false;
};

enum class ListSelection { single, extended };

// The list view with headings used by every list of the program: a flat QTreeView (headings
// only, no root decoration, uniform row heights) over its own RowModel.
class ListView : public QTreeView {
  Q_OBJECT
 public:
  ListView(QWidget* parent, std::vector<ListColumn> columns, ListSelection selection = ListSelection::single);

  RowModel* row_model() const { return model_; }

  // Names a set of row colours; rows carrying `tag` are drawn with them.
  void tag_configure(const QString& tag, const QColor& background, const QColor& foreground);

  // Empties the list, then inserts `rows` (one model reset).
  void set_rows(std::vector<ListRow> rows);
  void clear_rows();
  void append_row(ListRow row);
  void set_cell(int row, int column, const QString& text) { model_->set_cell(row, column, text); }

  // Height asked for: the heading plus `rows` rows.
  void set_visible_rows(int rows);

  int row_count() const;
  QString cell(int row, int column) const;
  QStringList row_cells(int row) const;
  QString row_tag(int row) const;

  // Smallest selected row index, -1 when nothing is selected.
  int topmost_selected_row() const;
  // Every selected row index, ascending.
  std::vector<int> selected_rows() const;
  // Replaces the selection with `rows` (out-of-range indexes are skipped).
  void select_rows(const std::vector<int>& rows);

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit_columns();

  std::vector<ListColumn> columns_;
  RowModel* model_;
  int visible_rows_ = 0;
};
