#include "ui/shell/row_model.h"

#include <QBrush>
#include <QCoreApplication>
#include <QSize>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

#include "ui/shell/delay.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"

RowModel::RowModel(QObject* parent) : QAbstractTableModel(parent) {}

RowModel::~RowModel() {
  let_go(std::move(rows_));
  let_go(std::move(pending_));
}

namespace {

constexpr std::size_t kFreedPerTurn = 10000;

// Rows of replaced lists still to be freed, oldest first.
struct Leftovers {
  std::deque<std::vector<ListRow>> parcels;
  bool due = false;  // a turn to free a slice is scheduled
};

Leftovers& leftovers() {
  static Leftovers held;
  return held;
}

void free_a_slice();

// A real timer, not a zero-time call, so that the paint requests already posted come first. Not
// the delay() of the screens either: freeing memory is no step a test takes.
void free_later() {
  Leftovers& held = leftovers();
  if (held.due) return;
  held.due = true;
  QTimer::singleShot(kAfterFirstPaintMs, QCoreApplication::instance(), [] { free_a_slice(); });
}

void free_a_slice() {
  Leftovers& held = leftovers();
  held.due = false;
  std::size_t left = kFreedPerTurn;
  while (left > 0 && !held.parcels.empty()) {
    std::vector<ListRow>& rows = held.parcels.front();
    const std::size_t count = std::min(left, rows.size());
    rows.erase(rows.end() - static_cast<std::ptrdiff_t>(count), rows.end());
    left -= count;
    if (rows.empty()) held.parcels.pop_front();
  }
  if (!held.parcels.empty()) free_later();
}

}  // namespace

void RowModel::let_go(std::vector<ListRow>&& rows) {
  // Below this freeing costs less than handing over.
  constexpr std::size_t kFreedHere = 20000;
  // From this on a worker's frees, fighting the window's thread for the allocator's lock while the
  // next screen is built, would hold its first paint back by a tenth of a second: freed here instead,
  // in slices after the paint. Below it the worker costs the window less than the slices.
  constexpr std::size_t kFreedInSlices = 100000;
  std::vector<ListRow> held = std::move(rows);
  if (held.size() < kFreedHere || !QCoreApplication::instance()) return;
  if (held.size() < kFreedInSlices) {
    // The cells' texts are shared by count (an atomic one), so a copy still held elsewhere stays valid.
    auto parcel = std::make_shared<std::vector<ListRow>>(std::move(held));
    QThreadPool::globalInstance()->start([parcel]() mutable { parcel.reset(); });
    return;
  }
  leftovers().parcels.push_back(std::move(held));
  free_later();
}

std::size_t RowModel::rows_left_to_free() {
  std::size_t left = 0;
  for (const std::vector<ListRow>& rows : leftovers().parcels) left += rows.size();
  return left;
}

void RowModel::set_headings(const QStringList& headings) {
  beginResetModel();
  headings_ = headings;
  alignments_.resize(static_cast<std::size_t>(headings.size()), Qt::AlignLeft | Qt::AlignVCenter);
  endResetModel();
}

void RowModel::set_alignment(int column, Qt::Alignment alignment) {
  if (column < 0 || column >= static_cast<int>(alignments_.size())) return;
  alignments_[static_cast<std::size_t>(column)] = alignment;
  if (!rows_.empty())
    emit dataChanged(index(0, column), index(row_count() - 1, column), {Qt::TextAlignmentRole});
}

void RowModel::set_tag(const QString& name, const RowTag& colours) {
  tags_.insert(name, colours);
  if (!rows_.empty() && !headings_.isEmpty())
    emit dataChanged(index(0, 0), index(row_count() - 1, columnCount() - 1),
                     {Qt::BackgroundRole, Qt::ForegroundRole});
}

void RowModel::set_row_height(int pixels) {
  row_height_ = std::max(0, pixels);
  if (!rows_.empty() && !headings_.isEmpty())
    emit dataChanged(index(0, 0), index(row_count() - 1, columnCount() - 1), {Qt::SizeHintRole});
}

void RowModel::set_rows(std::vector<ListRow> rows) {
  drop_pending();
  beginResetModel();
  std::vector<ListRow> old = std::exchange(rows_, std::move(rows));
  endResetModel();
  let_go(std::move(old));
}

void RowModel::set_rows_in_slices(std::vector<ListRow> rows, int first, int slice) {
  const std::size_t shown_now = std::min(rows.size(), static_cast<std::size_t>(std::max(first, 0)));
  if (shown_now == rows.size()) {
    set_rows(std::move(rows));
    emit filled();
    return;
  }
  std::vector<ListRow> rest(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(shown_now)),
                            std::make_move_iterator(rows.end()));
  rows.resize(shown_now);
  set_rows(std::move(rows));
  pending_ = std::move(rest);
  pending_next_ = 0;
  slice_ = std::max(slice, 1);
  const std::size_t generation = generation_;
  delay(0, this, [this, generation] { append_slice(generation); });
}

void RowModel::append_slice(std::size_t generation) {
  if (generation != generation_ || pending_.empty()) return;
  // Nothing here is expected to throw; should it, the rows appended so far stay and the rest is
  // dropped rather than retried on every turn of the loop.
  const bool appended = run_guarded(nullptr, [this] {
    const std::size_t count = std::min(pending_.size() - pending_next_, static_cast<std::size_t>(slice_));
    const int at = row_count();
    beginInsertRows(QModelIndex(), at, at + static_cast<int>(count) - 1);
    auto from = pending_.begin() + static_cast<std::ptrdiff_t>(pending_next_);
    rows_.insert(rows_.end(), std::make_move_iterator(from),
                 std::make_move_iterator(from + static_cast<std::ptrdiff_t>(count)));
    pending_next_ += count;
    endInsertRows();
  });
  if (appended && pending_next_ < pending_.size()) {
    delay(0, this, [this, generation] { append_slice(generation); });
    return;
  }
  drop_pending();
  if (appended) emit filled();
}

void RowModel::finish_filling() {
  if (pending_.empty()) return;
  slice_ = std::numeric_limits<int>::max();
  append_slice(generation_);
}

void RowModel::drop_pending() {
  ++generation_;
  let_go(std::move(pending_));
  pending_ = {};
  pending_next_ = 0;
}

void RowModel::clear_rows() { set_rows({}); }

void RowModel::append_row(ListRow row) {
  finish_filling();
  const int at = row_count();
  beginInsertRows(QModelIndex(), at, at);
  rows_.push_back(std::move(row));
  endInsertRows();
}

void RowModel::append_rows(std::vector<ListRow> rows) {
  if (rows.empty()) return;
  const int at = row_count();
  beginInsertRows(QModelIndex(), at, at + static_cast<int>(rows.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  endInsertRows();
}

void RowModel::set_cell(int row, int column, const QString& text) {
  if (row < 0 || row >= row_count() || column < 0) return;
  QStringList& cells = rows_[static_cast<std::size_t>(row)].cells;
  while (cells.size() <= column) cells << QString();
  cells[column] = text;
  const QModelIndex changed = index(row, column);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

QString RowModel::cell(int row, int column) const {
  if (row < 0 || row >= row_count()) return {};
  const QStringList& cells = rows_[static_cast<std::size_t>(row)].cells;
  return column >= 0 && column < cells.size() ? cells[column] : QString();
}

int RowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : row_count(); }

int RowModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  switch (role) {
    case Qt::DisplayRole:
      // One line per row, whatever a cell holds; cell() keeps the text as stored.
      return one_line(cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(alignments_[static_cast<std::size_t>(index.column())]);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
      const QString& tag = rows_[static_cast<std::size_t>(index.row())].tag;
      if (tag.isEmpty()) return {};
      const auto found = tags_.constFind(tag);
      if (found == tags_.constEnd()) return {};
      const QColor& colour = role == Qt::BackgroundRole ? found->background : found->foreground;
      return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    case Qt::SizeHintRole:
      return row_height_ > 0 ? QVariant(QSize(0, row_height_)) : QVariant();
    default:
      return {};
  }
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= headings_.size()) return {};
  if (role == Qt::DisplayRole) return headings_[section];
  return {};
}
