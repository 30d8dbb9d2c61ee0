/*
 * Cuts text to a pixel width, flattens it to one line, and paints a label and a button with the
 * cut form. Both widgets leave the whole text in their Qt base class and work out the shown text
 * afresh from the current width. After a text change or a resize they call follow(), which sets or
 * clears the tooltip; a flag in the widget records whether that tooltip came from here.
 */
#include "ui/shell/eliding.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {

const QString kEllipsis = QStringLiteral("…");

// Keeps the tooltip the whole text while the text is cut, and leaves a tooltip of the caller's own
// alone.
void follow(QWidget* widget, bool elided, const QString& whole, bool& ours) {
  if (elided) {
    // An empty tooltip is free to claim. Once `ours` is set, later calls replace it, so it keeps
    // up when the text changes while still cut.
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
  return QFontMetrics(font).elidedText(one_line(text), mode, std::max(width, 0));
}

namespace {

bool is_line_break(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool is_control(char16_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

}  // namespace

QString one_line(const QString& text) {
  const auto odd = [](QChar c) { return is_control(c.unicode()) || is_line_break(c.unicode()); };
  if (std::none_of(text.cbegin(), text.cend(), odd)) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // Line breaks are tested first because LF, CR and NEL also count as controls and would become
    // spaces.
    if (is_line_break(c)) {
      out += QChar(0x21b5);  // ↵
      // Skips the LF of a CR LF pair, so the pair gives one arrow, not two.
      if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    } else {
      out += is_control(c) ? QChar(u' ') : text.at(i);
    }
  }
  return out;
}

QString quoted(const QString& text) {
  QString line = one_line(text);
  if (line.size() <= kQuotedLength) return line;
  // One place is kept for the "…": 61 units give 59 plus the mark, 60 in all, or 58 plus the mark
  // when the 59th is a high surrogate.
  qsizetype keep = kQuotedLength - 1;
  if (line.at(keep - 1).isHighSurrogate()) --keep;
  return line.left(keep) + QStringLiteral("…");
}

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Plain text keeps markup literal, so the width measured is that of the characters drawn.
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  follow_tooltip();
}

void ElidingLabel::setText(const QString& text) {
  QLabel::setText(text);
  follow_tooltip();
}

int ElidingLabel::text_room() const {
  const int m = margin();
  int room = contentsRect().width() - 2 * m;
  // With width 100, margin 2 and indent 10, left-aligned text gets 100 - 4 - 10 = 86 pixels. The
  // result can be negative in a tiny label, so shown_text() clamps it.
  if (indent() > 0 && (alignment() & (Qt::AlignLeft | Qt::AlignRight))) room -= indent();
  return room;
}

QString ElidingLabel::shown_text() const {
  QString line = one_line(text());
  // The flattened line is returned even when it fits, so a text with line breaks counts as elided
  // and gets its tooltip.
  if (fontMetrics().horizontalAdvance(line) <= text_room()) return line;
  return fontMetrics().elidedText(line, mode_, std::max(text_room(), 0));
}

void ElidingLabel::set_elide_mode(Qt::TextElideMode mode) {
  mode_ = mode;
  update();
  follow_tooltip();
}

QSize ElidingLabel::one_line_hint(QSize hint) const {
  const QString line = one_line(text());
  if (line == text()) return hint;
  const QMargins margins = contentsMargins();
  const int frame_width = margins.left() + margins.right() + 2 * margin();
  const int frame_height = margins.top() + margins.bottom() + 2 * margin();
  return {fontMetrics().horizontalAdvance(line) + frame_width, fontMetrics().height() + frame_height};
}

QSize ElidingLabel::sizeHint() const { return one_line_hint(QLabel::sizeHint()); }

QSize ElidingLabel::minimumSizeHint() const {
  const QSize whole = one_line_hint(QLabel::minimumSizeHint());
  const QMargins margins = contentsMargins();
  const int width =
      fontMetrics().horizontalAdvance(kEllipsis) + 2 * margin() + margins.left() + margins.right();
  // A text narrower than "…" asks only for its own width.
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
  // With a 120 pixel hint, 80 of text and 10 of "…", 70 can go and the minimum is 50. Text
  // narrower than "…" gives a negative cut, taken as 0.
  const int cut = fontMetrics().horizontalAdvance(text()) - fontMetrics().horizontalAdvance(kEllipsis);
  return {std::max(whole.width() - std::max(cut, 0), 1), whole.height()};
}

void ElidingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Only the style option gets the cut text; text() stays whole.
  option.text = shown_text();
  painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidingButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  follow_tooltip();
}

void ElidingButton::follow_tooltip() { follow(this, is_elided(), text(), tooltip_is_ours_); }
