#include "ui/shell/eliding.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

const QString kEllipsis = QStringLiteral("…");

// Keeps the tooltip the whole text while the text is cut, and leaves a tooltip of the caller's own
// alone.
void follow(QWidget* widget, bool elided, const QString& whole, bool& ours) {
  if (elided) {
    if (widget->toolTip().isEmpty() || ours) {
      widget->setToolTip(whole);
      ours = true;
    }
  } else if (ours) {
    widget->setToolTip(QString());
    ours = false;
  }
}

}  // namespace

QString elided_text(const QString& text, const QFont& font, int width, Qt::TextElideMode mode) {
  return QFontMetrics(font).elidedText(text, mode, std::max(width, 0));
}

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

void ElidingLabel::setText(const QString& text) {
  QLabel::setText(text);
  follow_tooltip();
}

int ElidingLabel::text_room() const {
  const int m = margin();
  int room = contentsRect().width() - 2 * m;
  if (indent() > 0 && (alignment() & (Qt::AlignLeft | Qt::AlignRight))) room -= indent();
  return room;
}

QString ElidingLabel::shown_text() const {
  if (fontMetrics().horizontalAdvance(text()) <= text_room()) return text();
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(text_room(), 0));
}

QSize ElidingLabel::minimumSizeHint() const {
  const QSize whole = QLabel::minimumSizeHint();
  const QMargins margins = contentsMargins();
  const int width =
      fontMetrics().horizontalAdvance(kEllipsis) + 2 * margin() + margins.left() + margins.right();
  return {std::min(whole.width(), width), whole.height()};
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
  const QString shown = shown_text();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  // The frame and background as QLabel draws them (QLabel's own paint would draw the whole text
  // too), then the shortened text where it would be.
  QFrame::paintEvent(event);  // NOLINT(bugprone-parent-virtual-call)
  QPainter painter(this);
  const int m = margin();
  const QRect room = contentsRect().adjusted(m, m, -m, -m);
  style()->drawItemText(&painter, room,
                        static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                        isEnabled(), shown, foregroundRole());
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  follow_tooltip();
}

void ElidingLabel::follow_tooltip() { follow(this, is_elided(), text(), tooltip_is_ours_); }

ElidingButton::ElidingButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  // A push button's own policy never lets a layout make it narrower than its whole text.
  setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

void ElidingButton::setText(const QString& text) {
  QPushButton::setText(text);
  follow_tooltip();
}

QString ElidingButton::shown_text() const {
  QStyleOptionButton option;
  initStyleOption(&option);
  int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
  if (!icon().isNull()) room -= iconSize().width() + 4;
  if (fontMetrics().horizontalAdvance(text()) <= room) return text();
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
}

QSize ElidingButton::minimumSizeHint() const {
  const QSize whole = QPushButton::sizeHint();
  const int cut = fontMetrics().horizontalAdvance(text()) - fontMetrics().horizontalAdvance(kEllipsis);
  return {std::max(whole.width() - std::max(cut, 0), 1), whole.height()};
}

void ElidingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = shown_text();
  painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidingButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  follow_tooltip();
}

void ElidingButton::follow_tooltip() { follow(this, is_elided(), text(), tooltip_is_ours_); }
