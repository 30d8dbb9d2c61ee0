#include "ui/fees/elided_label.h"

#include <QFontMetrics>
#include <algorithm>
#include <vector>

#include "ui/shell/list_view.h"
#include "ui/shell/type_scale.h"

namespace {
// Room for the cell's own margins and the sort-less header's padding.
constexpr int kCellPadding = 24;
}  // namespace

FeeValueLabel::FeeValueLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  set_full_text(text);
}

void FeeValueLabel::set_full_text(const QString& text) {
  full_text_ = text;
  updateGeometry();
  _elide();
}

QSize FeeValueLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(full_text_) + 2 * margin() + indent() + 2, QLabel::sizeHint().height()};
}

QSize FeeValueLabel::minimumSizeHint() const {
  // Wide enough for a few characters and the ellipsis; the layout gives more when there is room.
  const QFontMetrics metrics(font());
  const int few = metrics.horizontalAdvance(full_text_.left(4) + QStringLiteral("…"));
  return {std::min(sizeHint().width(), few), QLabel::minimumSizeHint().height()};
}

void FeeValueLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  _elide();
}

void FeeValueLabel::_elide() {
  const QFontMetrics metrics(font());
  const int room = contentsRect().width() - 2 * margin();
  const bool fits = metrics.horizontalAdvance(full_text_) <= room;
  QLabel::setText(fits ? full_text_ : metrics.elidedText(full_text_, Qt::ElideRight, room));
  setToolTip(fits ? QString() : full_text_);
}

void widen_columns_to_content(ListView* list, const std::vector<int>& columns, int first_row) {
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
                       kCellPadding;
    if (needed > list->columnWidth(column)) list->setColumnWidth(column, needed);
  }
}
