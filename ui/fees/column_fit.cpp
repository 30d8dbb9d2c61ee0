#include "ui/fees/column_fit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>
#include <utility>

#include "ui/shell/list_view.h"
#include "ui/shell/type_scale.h"

ColumnFit::ColumnFit(ListView* view, std::vector<int> widths, bool share_spare)
    : QObject(view), view_(view), widths_(std::move(widths)), share_spare_(share_spare) {
  forget_values();
  viewport_ = view_->viewport();
  viewport_->installEventFilter(this);
}

void ColumnFit::forget_values() {
  const QStringList headings = view_->row_model()->headings();
  const QFontMetrics heading_metrics(font_of(TypeRole::heading));
  floors_.assign(widths_.size(), 0);
  for (std::size_t c = 0; c < widths_.size(); ++c) {
    const int heading =
        c < static_cast<std::size_t>(headings.size())
            ? heading_metrics.horizontalAdvance(headings[static_cast<qsizetype>(c)]) + kHeadingMargin
            : 0;
    floors_[c] = heading;
  }
}

int ColumnFit::need_of(const QString& text) {
  // The shape is written into one buffer kept from call to call: a new text per cell would be
  // hundreds of thousands of allocations in a long list, where few shapes are new.
  const qsizetype size = text.size();
  shape_.resize(size);
  QChar* out = shape_.data();
  const QChar* in = text.constData();
  for (qsizetype at = 0; at < size; ++at) out[at] = in[at] >= u'1' && in[at] <= u'9' ? QChar(u'0') : in[at];
  auto known = needs_.constFind(shape_);
  if (known != needs_.constEnd()) return *known;
  const int need = QFontMetrics(view_->font()).horizontalAdvance(shape_) + kCellMargin;
  // A copy of its own in the table, so the buffer stays unshared and is not copied on the next write.
  needs_.insert(QString(shape_.constData(), size), need);
  return need;
}

void ColumnFit::measure(int first, int end) {
  view_->ensurePolished();
  const RowModel* model = view_->row_model();
  end = std::min(end, model->row_count());
  for (int row = first; row < end; ++row) {
    const QStringList& cells = model->row_at(row).cells;
    const std::size_t columns = std::min(floors_.size(), static_cast<std::size_t>(cells.size()));
    for (std::size_t c = 0; c < columns; ++c)
      floors_[c] = std::max(floors_[c], need_of(cells[static_cast<qsizetype>(c)]));
  }
  apply();
}

void ColumnFit::apply() {
  const int columns = static_cast<int>(floors_.size());
  std::vector<int> wanted(floors_.size());
  long long least = 0;
  long long most = 0;
  for (std::size_t c = 0; c < floors_.size(); ++c) {
    wanted[c] = std::max(widths_[c], floors_[c]);
    least += floors_[c];
    most += wanted[c];
  }
  const long long room = view_->viewport()->width();
  std::vector<int> widths = wanted;
  if (room < most && most > least) {
    // Each column gives up the same part of what it has beyond its texts' need.
    // Counted cumulatively, so the parts add up to exactly what must be given.
    const long long give = std::min(most - room, most - least);
    long long slack_before = 0;
    for (std::size_t c = 0; c < floors_.size(); ++c) {
      const long long slack_after = slack_before + (wanted[c] - floors_[c]);
      widths[c] = wanted[c] - static_cast<int>(slack_after * give / (most - least) -
                                               slack_before * give / (most - least));
      slack_before = slack_after;
    }
  } else if (share_spare_ && room > most && columns > 0) {
    const int spare = static_cast<int>(room - most);
    const int share = spare / columns;
    for (int c = 0; c < columns; ++c) widths[static_cast<std::size_t>(c)] += share;
    widths.back() += spare - share * columns;
  }
  for (int c = 0; c < columns; ++c)
    if (view_->columnWidth(c) != widths[static_cast<std::size_t>(c)])
      view_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
  // The viewport's own pointer, not view_->viewport(): events also come while the view is destroyed.
  if (event->type() == QEvent::Resize && watched == viewport_) apply();
  return QObject::eventFilter(watched, event);
}

void widen_columns_to_content(ListView* list, const std::vector<int>& columns, int first_row) {
  // Room for the cell's own margins and the sort-less header's padding.
  constexpr int kPadding = 24;
  list->ensurePolished();
  const QFontMetrics cells(list->font());
  // The headings are drawn in the heading role by the application sheet, whatever the header's font.
  const QFontMetrics headings(font_of(TypeRole::heading));
  const int rows = list->row_count();
  for (int column : columns) {
    QString widest;
    for (int row = first_row; row < rows; ++row) {
      const QString text = list->cell(row, column);
      if (text.size() > widest.size()) widest = text;
    }
    const int needed = std::max(cells.horizontalAdvance(widest),
                                headings.horizontalAdvance(list->row_model()->headings().value(column))) +
                       kPadding;
    if (needed > list->columnWidth(column)) list->setColumnWidth(column, needed);
  }
}
