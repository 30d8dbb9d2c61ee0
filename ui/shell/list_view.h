#pragma once

#include <QTreeView>
#include <string>
#include <utility>
#include <vector>

#include "common/dates.h"

#include "ui/shell/row_model.h"

struct ListColumn {
  QString heading;
  int width = 100;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  // Stretching columns share the view's spare width; the others keep `width`. A stretching column
  // whose heading or longest value would be cut takes width from the others' room to spare.
  bool stretch = false;
};

enum class ListSelection { single, extended };

// The list view with headings used by every list of the program: a flat QTreeView (headings
// only, no root decoration, uniform row heights) over its own RowModel. A cell drawn shortened
// ("…", or line breaks on one line) shows its whole text as a tooltip.
//
// Its context menu offers "Copy" (the selected rows, for pasting into a spreadsheet) and "Export to
// CSV…" (every row, through a save dialog suggesting "{screen}_{YYYYMMDD}.csv"). The screen part of
// that name is export_name().
class ListView : public QTreeView {
  Q_OBJECT
 public:
  ListView(QWidget* parent, std::vector<ListColumn> columns, ListSelection selection = ListSelection::single);

  RowModel* row_model() const { return model_; }

  // Names a set of row colours; rows carrying `tag` are drawn with them.
  void tag_configure(const QString& tag, const QColor& background, const QColor& foreground);

  // Empties the list, then inserts `rows` (one model reset).
  void set_rows(std::vector<ListRow> rows);
  // The first screenful at once, the rest in slices between paints; row_model()->filled() once
  // all are in (RowModel::set_rows_in_slices). Export to CSV always writes every row.
  void set_rows_in_slices(std::vector<ListRow> rows, int first = RowModel::kFirstRows,
                          int slice = RowModel::kSliceRows) {
    model_->set_rows_in_slices(std::move(rows), first, slice);
  }
  bool is_filling() const { return model_->is_filling(); }
  void finish_filling() { model_->finish_filling(); }
  void clear_rows();
  void append_row(ListRow row);
  void append_rows(std::vector<ListRow> rows) { model_->append_rows(std::move(rows)); }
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

  // Pixels a cell's text needs beside its width, and a heading beside its text (the sheet's padding).
  static constexpr int kCellMargin = 10;
  static constexpr int kHeadingMargin = 24;

  // The name a CSV of this list is suggested under: the list's "export_name" property when set
  // (set_export_name), otherwise the objectName of the screen around it without "_screen"
  // ("students_screen" gives "students"), otherwise "list".
  QString export_name() const;
  void set_export_name(const QString& name);
  // "{name}_{YYYYMMDD}.csv"
  static QString suggested_csv_name(const QString& name, const common::CivilDate& day);

  // The selected rows in list order, headings first: cells separated by tabs, each line ended by a
  // line feed. A tab or line break inside a cell becomes a space, so that every row stays one row.
  QString selection_text() const;
  // Every row of the list as CSV (common::CsvText), headings first.
  std::string csv_text() const;

  // The context menu's entries: "Copy" (enabled while rows are selected) and "Export to CSV…".
  QAction* copy_action() const { return copy_action_; }
  QAction* export_action() const { return export_action_; }
  // Puts selection_text() on the clipboard; nothing without a selection.
  void copy_selection();
  // Asks for a file (a cancel does nothing) and writes csv_text() to it whole or not at all; a
  // failure is shown in an "Error" box and leaves an existing file as it was.
  void export_to_csv();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void fit_columns();
  // Keeps longest_ up to date for rows [first, last] (all rows when first < 0).
  void note_rows(int first, int last);

  std::vector<ListColumn> columns_;
  // The stretching columns' longest cell text (in characters) among the rows shown.
  std::vector<QString> longest_;
  bool stretches_ = false;
  RowModel* model_;
  int visible_rows_ = 0;
  QAction* copy_action_;
  QAction* export_action_;
};
