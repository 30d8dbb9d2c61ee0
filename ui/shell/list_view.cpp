#include "ui/shell/list_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStringEncoder>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <exception>

#include "common/atomic_file.h"
#include "common/csv.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/eliding.h"
#include "ui/shell/event_guard.h"
#include "ui/shell/theme.h"
#include "ui/shell/type_scale.h"

namespace {

// Cells too narrow for their text end in "…" (the view's elide mode), and line breaks in a cell are
// drawn as one_line() shows them; hovering such a cell shows its whole text.
class WholeTextTips : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    auto* list = qobject_cast<ListView*>(view);
    if (event->type() != QEvent::ToolTip || !index.isValid() || !list)
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString whole = list->cell(index.row(), index.column());
    if (whole != index.data(Qt::DisplayRole).toString() || is_elided(option, index))
      QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
    else
      QToolTip::hideText();
    return true;
  }

  // Whether the cell at `option` cannot show its whole text.
  bool is_elided(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget);
    // The style keeps a margin inside the text rectangle.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    return cell.fontMetrics.horizontalAdvance(cell.text) > room.width() - 2 * margin;
  }
};

}  // namespace

ListView::ListView(QWidget* parent, std::vector<ListColumn> columns, ListSelection selection)
    : QTreeView(parent),
      columns_(std::move(columns)),
      model_(new RowModel(this)),
      copy_action_(new QAction(QStringLiteral("Copy"), this)),
      export_action_(new QAction(QStringLiteral("Export to CSV…"), this)) {
  QStringList headings;
  for (const ListColumn& column : columns_) headings << column.heading;
  model_->set_headings(headings);
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i)
    model_->set_alignment(i, columns_[static_cast<std::size_t>(i)].alignment);
  model_->set_row_height(kListRowHeight);
  setModel(model_);
  setItemDelegate(new WholeTextTips(this));

  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(selection == ListSelection::extended ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setMinimumSectionSize(20);
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i) setColumnWidth(i, columns_[i].width);
  longest_.resize(columns_.size());
  stretches_ = std::any_of(columns_.begin(), columns_.end(), [](const ListColumn& c) { return c.stretch; });
  if (stretches_) {
    const auto refit = [this](int first, int last) {
      note_rows(first, last);
      fit_columns();
    };
    connect(model_, &QAbstractItemModel::modelReset, this, [refit] { refit(-1, -1); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [refit] { refit(-1, -1); });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [refit](const QModelIndex&, int first, int last) { refit(first, last); });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [refit](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
              if (roles.isEmpty() || roles.contains(Qt::DisplayRole)) refit(from.row(), to.row());
            });
    // A screen widening one of the other columns leaves the stretching ones less room.
    connect(header(), &QHeaderView::sectionResized, this, [this](int section) {
      const auto at = static_cast<std::size_t>(section);
      if (at < columns_.size() && !columns_[at].stretch) fit_columns();
    });
  }
  fit_columns();

  connect(copy_action_, &QAction::triggered, this, guarded(this, [this] { copy_selection(); }));
  connect(export_action_, &QAction::triggered, this, guarded(this, [this] { export_to_csv(); }));
}

void ListView::tag_configure(const QString& tag, const QColor& background, const QColor& foreground) {
  model_->set_tag(tag, {background, foreground});
}

void ListView::set_rows(std::vector<ListRow> rows) { model_->set_rows(std::move(rows)); }
void ListView::clear_rows() { model_->clear_rows(); }
void ListView::append_row(ListRow row) { model_->append_row(std::move(row)); }

void ListView::set_visible_rows(int rows) {
  visible_rows_ = std::max(0, rows);
  updateGeometry();
}

QSize ListView::sizeHint() const {
  QSize hint = QTreeView::sizeHint();
  if (visible_rows_ > 0) {
    const int row_height = kListRowHeight;
    hint.setHeight(header()->sizeHint().height() + visible_rows_ * row_height + 2 * frameWidth());
  }
  return hint;
}

int ListView::row_count() const { return model_->row_count(); }
QString ListView::cell(int row, int column) const { return model_->cell(row, column); }

QStringList ListView::row_cells(int row) const {
  QStringList cells;
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column) cells << cell(row, column);
  return cells;
}

QString ListView::row_tag(int row) const {
  return row >= 0 && row < row_count() ? model_->row_at(row).tag : QString();
}

std::vector<int> ListView::selected_rows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

int ListView::topmost_selected_row() const {
  const std::vector<int> rows = selected_rows();
  return rows.empty() ? -1 : rows.front();
}

void ListView::select_rows(const std::vector<int>& rows) {
  std::vector<int> wanted;
  for (int row : rows)
    if (row >= 0 && row < row_count()) wanted.push_back(row);
  // A single-selection list keeps only the last row asked for, as a click would.
  if (selectionMode() == QAbstractItemView::SingleSelection && wanted.size() > 1)
    wanted.erase(wanted.begin(), wanted.end() - 1);
  QItemSelection selection;
  const int last_column = std::max(0, model_->columnCount() - 1);
  for (int row : wanted) selection.select(model_->index(row, 0), model_->index(row, last_column));
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ListView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  fit_columns();
}

void ListView::note_rows(int first, int last) {
  if (first < 0) {
    for (QString& text : longest_) text.clear();
    first = 0;
    last = model_->row_count() - 1;
  }
  // Lengths in characters only, so a long list costs one pass; the longest is measured when laid out.
  // A cell replaced by a shorter text may leave its column a little wider than it needs until the
  // next reload.
  last = std::min(last, model_->row_count() - 1);
  for (int row = first; row <= last; ++row) {
    const QStringList& cells = model_->row_at(row).cells;
    const std::size_t count = std::min(columns_.size(), static_cast<std::size_t>(cells.size()));
    for (std::size_t c = 0; c < count; ++c) {
      const QString& text = cells[static_cast<qsizetype>(c)];
      if (columns_[c].stretch && text.size() > longest_[c].size()) longest_[c] = text;
    }
  }
}

void ListView::fit_columns() {
  // Stretching columns share the spare width (or give up width) in equal parts, the remainder to
  // the last of them. Where that would cut a heading or a column's longest value while another
  // column has more than its own texts need, the short column takes the difference from the others,
  // each giving in proportion to what it has to spare. When the room cannot hold every text, the
  // columns whose texts are short stay whole and the others share what is left equally (never
  // narrower than their heading).
  std::vector<std::size_t> stretching;
  int fixed = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].stretch)
      stretching.push_back(i);
    else
      fixed += columnWidth(static_cast<int>(i));  // as the screen may have widened it
  }
  if (stretching.empty()) return;
  ensurePolished();
  const QFontMetrics cells(font());
  // The headings are drawn in the heading role by the application sheet, whatever the header's font.
  const QFontMetrics headings(font_of(TypeRole::heading));
  const std::size_t count = stretching.size();
  std::vector<long long> base(count);
  std::vector<long long> heading(count);
  std::vector<long long> need(count);
  long long base_sum = 0;
  long long heading_sum = 0;
  long long need_sum = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const ListColumn& column = columns_[stretching[j]];
    const QString& longest = longest_[stretching[j]];
    const int value = longest.isEmpty() ? 0 : cells.horizontalAdvance(one_line(longest)) + kCellMargin;
    base[j] = column.width;
    heading[j] = headings.horizontalAdvance(column.heading) + kHeadingMargin;
    need[j] = std::max<long long>(heading[j], value);
    base_sum += base[j];
    heading_sum += heading[j];
    need_sum += need[j];
  }
  const long long room = viewport()->width() - fixed;
  std::vector<long long> widths(count);
  if (need_sum <= room) {
    const long long spare = room - base_sum;
    const long long share = spare / static_cast<long long>(count);
    long long short_by = 0;
    long long to_spare = 0;
    for (std::size_t j = 0; j < count; ++j) {
      widths[j] = base[j] + share + (j + 1 == count ? spare - share * static_cast<long long>(count) : 0);
      if (widths[j] < need[j])
        short_by += need[j] - widths[j];
      else
        to_spare += widths[j] - need[j];
    }
    // The widths add up to the room, which holds every need, so to_spare >= short_by. The parts
    // given are counted cumulatively, so they add up to exactly short_by.
    if (short_by > 0) {
      long long before = 0;
      for (std::size_t j = 0; j < count; ++j) {
        if (widths[j] < need[j]) {
          widths[j] = need[j];
          continue;
        }
        const long long after = before + (widths[j] - need[j]);
        widths[j] -= after * short_by / to_spare - before * short_by / to_spare;
        before = after;
      }
    }
  } else if (heading_sum >= room) {
    widths = heading;  // the list scrolls sideways rather than cut a heading
  } else {
    // The highest level such that every column at min(need, max(heading, level)) fits the room;
    // the pixels left over go one each to columns held at the level.
    const auto at_level = [&](long long level, std::size_t j) {
      return std::clamp(level, heading[j], need[j]);
    };
    const auto sum_at = [&](long long level) {
      long long sum = 0;
      for (std::size_t j = 0; j < count; ++j) sum += at_level(level, j);
      return sum;
    };
    long long low = 0;                                             // fits: the headings alone do
    long long high = *std::max_element(need.begin(), need.end());  // does not: every need
    while (high - low > 1) {
      const long long middle = low + (high - low) / 2;
      (sum_at(middle) <= room ? low : high) = middle;
    }
    long long left = room - sum_at(low);
    for (std::size_t j = 0; j < count; ++j) {
      widths[j] = at_level(low, j);
      if (left > 0 && heading[j] <= low && need[j] > low) {
        ++widths[j];
        --left;
      }
    }
  }
  const int minimum = header()->minimumSectionSize();
  for (std::size_t j = 0; j < count; ++j)
    setColumnWidth(static_cast<int>(stretching[j]), std::max(minimum, static_cast<int>(widths[j])));
}

namespace {

constexpr char kExportNameProperty[] = "export_name";

QString clipboard_cell(QString cell) {
  for (QChar& c : cell)
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  return cell;
}

}  // namespace

QString ListView::export_name() const {
  QString own = property(kExportNameProperty).toString();
  if (!own.isEmpty()) return own;
  const QString suffix = QStringLiteral("_screen");
  for (const QObject* up = parent(); up; up = up->parent()) {
    const QString name = up->objectName();
    if (name.endsWith(suffix) && name.size() > suffix.size()) return name.chopped(suffix.size());
  }
  return QStringLiteral("list");
}

void ListView::set_export_name(const QString& name) { setProperty(kExportNameProperty, name); }

QString ListView::suggested_csv_name(const QString& name, const common::CivilDate& day) {
  QString stamp = QString::fromStdString(common::date_text(day));
  stamp.remove(u'-');
  return name + u'_' + stamp + QStringLiteral(".csv");
}

QString ListView::selection_text() const {
  const std::vector<int> rows = selected_rows();
  if (rows.empty()) return {};
  const int columns = model_->columnCount();
  QStringList lines;
  QStringList cells;
  for (const QString& heading : model_->headings()) cells << clipboard_cell(heading);
  lines << cells.join(u'\t');
  for (int row : rows) {
    cells.clear();
    for (int column = 0; column < columns; ++column) cells << clipboard_cell(model_->cell(row, column));
    lines << cells.join(u'\t');
  }
  return lines.join(u'\n') + u'\n';
}

std::string ListView::csv_text() const {
  const int rows = model_->row_count();
  const int columns = model_->columnCount();
  common::CsvText csv;
  // About what the rows take, so that a long list is not copied as it grows.
  csv.reserve(static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(columns) * 16);
  // Each cell is converted into one reused buffer rather than a new byte array per cell.
  QStringEncoder utf8(QStringEncoder::Utf8);
  std::string cell;
  auto add = [&](const QString& text) {
    cell.resize(static_cast<std::size_t>(utf8.requiredSpace(text.size())));
    const char* end = utf8.appendToBuffer(cell.data(), text);
    csv.field(std::string_view(cell.data(), static_cast<std::size_t>(end - cell.data())));
  };
  for (const QString& heading : model_->headings()) add(heading);
  csv.end_record();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) add(model_->cell(row, column));
    csv.end_record();
  }
  return csv.take();
}

void ListView::copy_selection() {
  const QString text = selection_text();
  if (text.isEmpty()) return;
  QGuiApplication::clipboard()->setText(text);
}

void ListView::export_to_csv() {
  // The file holds the whole list, even while it is still filling.
  model_->finish_filling();
  const QString path =
      dialogs().save_file(this, QStringLiteral("Export to CSV"), QStringLiteral("CSV Files (*.csv)"),
                          QStringLiteral("csv"), suggested_csv_name(export_name(), common::today_local()));
  if (path.isEmpty()) return;
  try {
    common::replace_file(QFile::encodeName(path).toStdString(), csv_text());
  } catch (const std::exception& failure) {
    dialogs().error(this, QStringLiteral("Error"),
                    QStringLiteral("Export failed: ") + QString::fromUtf8(failure.what()));
    return;
  }
  dialogs().info(this, QStringLiteral("Success"),
                 QStringLiteral("Exported %1 rows to %2").arg(model_->row_count()).arg(path));
}

void ListView::contextMenuEvent(QContextMenuEvent* event) {
  copy_action_->setEnabled(!selected_rows().empty());
  QMenu menu(this);
  menu.addAction(copy_action_);
  menu.addAction(export_action_);
  menu.exec(event->globalPos());
  event->accept();
}
