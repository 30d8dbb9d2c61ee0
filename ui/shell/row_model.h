#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <vector>

// One row of a list: its cells in column order and an optional tag naming its colours.
struct ListRow {
  QStringList cells;
  QString tag;  // empty: the row keeps the list's own colours
};

// Colours of a tag; an invalid colour leaves that part as the list draws it.
struct RowTag {
  QColor background;
  QColor foreground;
};

// The row model under every list of the program: flat rows of text cells, per-column
// alignment and per-row colour tags. A reload replaces all rows in one model reset, which
// keeps large lists fast.
class RowModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit RowModel(QObject* parent = nullptr);

  void set_headings(const QStringList& headings);
  QStringList headings() const { return headings_; }
  void set_alignment(int column, Qt::Alignment alignment);
  void set_tag(const QString& name, const RowTag& colours);
  // Height of every row in pixels; 0 leaves it to the view.
  void set_row_height(int pixels);

  // Empties the model, then inserts `rows`.
  void set_rows(std::vector<ListRow> rows);
  void clear_rows();
  void append_row(ListRow row);
  // Appends `rows` below the others in one insertion (a list filled in slices).
  void append_rows(std::vector<ListRow> rows);
  // Replaces one cell's text in place (only that cell is redrawn); a cell the row lacks is added.
  void set_cell(int row, int column, const QString& text);

  int row_count() const { return static_cast<int>(rows_.size()); }
  const ListRow& row_at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  // Empty text for a cell the row does not have.
  QString cell(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  QStringList headings_;
  std::vector<Qt::Alignment> alignments_;
  QHash<QString, RowTag> tags_;
  std::vector<ListRow> rows_;
  int row_height_ = 0;
};
