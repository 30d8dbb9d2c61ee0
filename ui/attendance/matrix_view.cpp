#include "ui/attendance/matrix_view.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

MatrixView::MatrixView(std::vector<ListColumn> columns, int fixed_columns)
    : ListView(nullptr, columns, ListSelection::extended),
      names_(new QTreeView(this)),
      fixed_columns_(fixed_columns) {
  // Sideways by pixels, so a day is never half hidden under the names for want of a whole step.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  names_->setObjectName(QStringLiteral("matrix_names"));
  names_->setModel(model());
  names_->setSelectionModel(selectionModel());
  names_->setRootIsDecorated(false);
  names_->setUniformRowHeights(true);
  names_->setItemsExpandable(false);
  names_->setAllColumnsShowFocus(true);
  names_->setSelectionBehavior(QAbstractItemView::SelectRows);
  names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  names_->setVerticalScrollMode(verticalScrollMode());
  names_->setFocusPolicy(Qt::NoFocus);
  names_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  names_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  names_->header()->setStretchLastSection(false);
  names_->header()->setSectionsMovable(false);
  names_->header()->setSectionResizeMode(QHeaderView::Fixed);
  names_->header()->setDefaultAlignment(Qt::AlignCenter);
  for (int column = 0; column < model()->columnCount(); ++column) {
    if (column < fixed_columns_)
      names_->setColumnWidth(column, columnWidth(column));
    else
      names_->setColumnHidden(column, true);
  }
  viewport()->stackUnder(names_);

  // Up and down together, whichever of the two is scrolled.
  connect(names_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, names_->verticalScrollBar(), &QScrollBar::setValue);
  connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (column >= fixed_columns_) return;
    names_->setColumnWidth(column, width);
    place_names();
  });
  // The column asked for stays in view as the window settles, until the user scrolls sideways.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { pending_column_ = -1; });
  place_names();
}

int MatrixView::fixed_width() const {
  int width = 0;
  for (int column = 0; column < fixed_columns_; ++column) width += columnWidth(column);
  return width;
}

void MatrixView::place_names() {
  names_->setGeometry(frameWidth(), frameWidth(), fixed_width(), viewport()->height() + header()->height());
}

void MatrixView::bring_into_view(int column) {
  pending_column_ = column;
  reveal(column, true);
}

void MatrixView::reveal(int column, bool snug) {
  const int shown = viewport()->width();
  if (!isVisible() || shown <= fixed_width()) return;
  executeDelayedItemsLayout();
  updateGeometries();
  QScrollBar* bar = horizontalScrollBar();
  const int left = header()->sectionPosition(column);
  const int right = left + columnWidth(column);
  // Snug: the column at the right edge with as many days before it as fit, whatever was shown.
  int value = snug ? 0 : bar->value();
  if (right - value > shown) value = right - shown;                // past the right edge
  if (left - value < fixed_width()) value = left - fixed_width();  // under the names
  bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

void MatrixView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (index.isValid() && index.column() < fixed_columns_) {
    // A name is always in view: only the rows move, the days stay where they are.
    const int days_at = horizontalScrollBar()->value();
    ListView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(days_at);
    return;
  }
  ListView::scrollTo(index, hint);
  // A day the keyboard or a click moves to comes out from under the names.
  if (index.isValid()) reveal(index.column(), false);
}

void MatrixView::resizeEvent(QResizeEvent* event) {
  ListView::resizeEvent(event);
  place_names();
  if (pending_column_ >= 0) reveal(pending_column_, true);
}

void MatrixView::showEvent(QShowEvent* event) {
  ListView::showEvent(event);
  place_names();
  if (pending_column_ >= 0) reveal(pending_column_, true);
}
