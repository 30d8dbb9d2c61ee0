#include "ui/admin/admin_widgets.h"

#include "ui/shell/building_blocks.h"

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
