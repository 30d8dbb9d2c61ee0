#include "ui/shell/list_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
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

void ListView::fit_columns() {
  // Stretching columns share the spare width (or give up width, down to the minimum) in
  // equal parts; the remainder goes to the last of them.
  std::vector<int> stretching;
  int total = 0;
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
    total += columns_[static_cast<std::size_t>(i)].width;
    if (columns_[static_cast<std::size_t>(i)].stretch) stretching.push_back(i);
  }
  if (stretching.empty()) return;
  const int spare = viewport()->width() - total;
  const int share = spare / static_cast<int>(stretching.size());
  const int rest = spare - share * static_cast<int>(stretching.size());
  const int minimum = header()->minimumSectionSize();
  for (int i : stretching) {
    int width = columns_[static_cast<std::size_t>(i)].width + share;
    if (i == stretching.back()) width += rest;
    setColumnWidth(i, std::max(minimum, width));
  }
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
