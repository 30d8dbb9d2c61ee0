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
//
// Long lists fill in slices: set_rows_in_slices() shows the first rows at once and appends the
// rest a slice at a time between paints (through delay(0, ...), so tests fill them with
// pass_time(0)), and emits filled() once every row is in. Until then row_count() is what has been
// appended so far; anything that needs the whole list (a count, a total, an export) either waits
// for filled() or calls finish_filling(), which appends the rest at once. Any other change of the
// rows (set_rows, clear_rows, another set_rows_in_slices) drops the slices still waiting;
// append_row first finishes them, so the appended row stays last.
class RowModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit RowModel(QObject* parent = nullptr);
  // A large list's rows are freed on a worker or after the next paint (see let_go).
  ~RowModel() override;
  // How many rows of replaced lists still wait for their slice (the benchmarks count freeing them as
  // the work of the side that replaced them).
  static std::size_t rows_left_to_free();

  void set_headings(const QStringList& headings);
  QStringList headings() const { return headings_; }
  void set_alignment(int column, Qt::Alignment alignment);
  void set_tag(const QString& name, const RowTag& colours);
  // Height of every row in pixels; 0 leaves it to the view.
  void set_row_height(int pixels);

  // Empties the model, then inserts `rows`.
  void set_rows(std::vector<ListRow> rows);
  // Empties the model, inserts the first `first` of `rows` at once and appends the others
  // `slice` rows at a time, one slice per turn of the event loop. filled() follows the last slice
  // (at once when everything fits the first part).
  void set_rows_in_slices(std::vector<ListRow> rows, int first = kFirstRows, int slice = kSliceRows);
  // True while slices still wait to be appended.
  bool is_filling() const { return !pending_.empty(); }
  // Appends every row still waiting, now (and emits filled()).
  void finish_filling();
  // Rows shown at once: more than a maximised window's list shows.
  static constexpr int kFirstRows = 60;
  // Rows per slice: a few milliseconds of work, so the window keeps painting and taking input.
  static constexpr int kSliceRows = 400;
  void clear_rows();
  void append_row(ListRow row);
  // Appends `rows` after the last row in one insertion (a list filled page by page).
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

 signals:
  // Every row given to set_rows_in_slices() is in the model.
  void filled();

 private:
  void append_slice(std::size_t generation);
  void drop_pending();
  // Frees rows no longer shown. Hundreds of thousands of cells take a tenth of a second to free,
  // which would come between a click and the next screen's first paint: tens of thousands of rows
  // go to a worker thread (the application waits for it at exit), hundreds of thousands are freed on
  // this thread after the paint, 10,000 rows per turn of the event loop (a worker's millions of
  // frees would fight the window's thread for the allocator's lock while the next screen is built),
  // and a small set is freed here.
  static void let_go(std::vector<ListRow>&& rows);

  QStringList headings_;
  std::vector<Qt::Alignment> alignments_;
  QHash<QString, RowTag> tags_;
  std::vector<ListRow> rows_;
  int row_height_ = 0;
  // Rows still to append, from pending_next_ on; generation_ tells a slice of an older fill
  // that it is no longer wanted.
  std::vector<ListRow> pending_;
  std::size_t pending_next_ = 0;
  int slice_ = kSliceRows;
  std::size_t generation_ = 0;
};
