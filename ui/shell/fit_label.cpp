/*
 * Draws a label's text at the largest tried size that fits its width. fit() picks the font and
 * text without changing the label's own, and painting, the tooltip and the shown_ accessors each
 * call it again, so they agree at any given width.
 */
#include "ui/shell/fit_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <cmath>

#include "ui/shell/building_blocks.h"

FitLabel::FitLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
}

FitLabel::Fit FitLabel::fit() const {
  const int room = contentsRect().width();
  QFont font = this->font();
  // With no width to fill, the whole text counts as fitting, so refresh_tooltip() sets none.
  if (room <= 0 || QFontMetrics(font).horizontalAdvance(text()) <= room) return {font, text()};
  // Step down half a point at a time: few steps, and sizes the font has hinting for.
  const double full = font.pointSizeF();
  for (double size = full - 0.5; size >= full * kSmallest; size -= 0.5) {
    font.setPointSizeF(size);
    if (QFontMetrics(font).horizontalAdvance(text()) <= room) return {font, text()};
  }
  // Rounds the limit up to a half point, the last size tried for whole-point fonts: 11 points
  // gives 4.95, so 5.0.
  font.setPointSizeF(std::ceil(full * kSmallest * 2.0) / 2.0);
  return {font, QFontMetrics(font).elidedText(text(), Qt::ElideRight, room)};
}

QString FitLabel::shown_text() const { return fit().text; }

QFont FitLabel::shown_font() const { return fit().font; }

QSize FitLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void FitLabel::set_text(const QString& text) {
  setText(text);
  refresh_tooltip();
}

void FitLabel::refresh_tooltip() { setToolTip(fit().text == text() ? QString() : text()); }

void FitLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refresh_tooltip();
}

void FitLabel::paintEvent(QPaintEvent* event) {
  const Fit shown = fit();
  // The font is compared too, since text that only shrank is still whole.
  if (shown.text == text() && shown.font == font()) {
    QLabel::paintEvent(event);
    return;
  }
  // The frame and background as a label draws them, then the fitted text in the label's colour.
  QPainter painter(this);
  drawFrame(&painter);
  painter.setFont(shown.font);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                        shown.text, foregroundRole());
}

FitLabel* make_fit_label(const QString& text, const QFont& font, const QString& colour,
                         const QString& background) {
  // Created without a parent: the caller must give it one or delete it.
  auto* label = new FitLabel(text);
  label->setFont(font);
  set_colours(label, colour, background);
  return label;
}
