#include "ui/admin/admin_widgets.h"

#include <QPainter>
#include <QStyle>

#include "ui/shell/building_blocks.h"

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

void ElidedLabel::show_text(const QString& text) {
  setText(text);
  update_tooltip();
}

bool ElidedLabel::elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

QSize ElidedLabel::minimumSizeHint() const {
  // Any width will do; the height is the text's.
  return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  if (!elided()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect area = contentsRect();
  style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                        fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  update_tooltip();
}

void ElidedLabel::update_tooltip() { setToolTip(elided() ? text() : QString()); }

ShrinkingEntry::ShrinkingEntry(int chars, int min_chars, QWidget* parent) : QLineEdit(parent) {
  // Measured from the entry's own hint, so neither is set before both are measured.
  const int width = entry_width(this, chars);
  min_width_ = entry_width(this, min_chars);
  width_ = width;
}

QSize ShrinkingEntry::sizeHint() const {
  const QSize base = QLineEdit::sizeHint();
  return width_ > 0 ? QSize(width_, base.height()) : base;
}

QSize ShrinkingEntry::minimumSizeHint() const {
  const QSize base = QLineEdit::minimumSizeHint();
  return min_width_ > 0 ? QSize(min_width_, base.height()) : base;
}
