#pragma once
// Texts that may not fit: a label or button given less width than its text ends the text in "…"
// and shows the whole text as its tooltip. text() stays the whole text, and the size it asks for
// is the whole text's, so at a larger window it shows in full again; only its minimum is small.

#include <QLabel>
#include <QPushButton>

class QFont;

// `text` shortened with "…" to at most `width` pixels in `font` (the whole text when it fits).
QString elided_text(const QString& text, const QFont& font, int width,
                    Qt::TextElideMode mode = Qt::ElideRight);

// `text` on one line, as one-line places (labels, list rows, questions) show it: each line break
// (LF, CR LF, CR, NEL, U+2028, U+2029) as "↵", every other control character as a space. A name
// typed or pasted with line breaks would otherwise make a row or a question box tall.
QString one_line(const QString& text);

// Longest name or number a question or window title quotes whole: a pasted page of text would
// make a box taller, or a title longer, than any screen.
inline constexpr qsizetype kQuotedLength = 60;

// one_line(text), or its first characters and "…" when longer than kQuotedLength (never half a
// surrogate pair).
QString quoted(const QString& text);

// A one-line label that elides instead of cutting or widening its window. Line breaks in the text
// are drawn as one_line() shows them.
class ElidingLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidingLabel(const QString& text = {}, QWidget* parent = nullptr);

  // Sets the whole text (hides QLabel::setText so the tooltip follows at once).
  void setText(const QString& text);
  // The text as drawn now: the whole text, or its shortened form.
  QString shown_text() const;
  bool is_elided() const { return shown_text() != text(); }
  // Where the "…" goes: at the end (the default), or in the middle for paths, whose end matters.
  void set_elide_mode(Qt::TextElideMode mode);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int text_room() const;
  // QLabel's hint for the text as drawn: a text with line breaks is measured on one line.
  QSize one_line_hint(QSize hint) const;
  void follow_tooltip();
  bool tooltip_is_ours_ = false;
  Qt::TextElideMode mode_ = Qt::ElideRight;
};

// A push button whose text elides the same way.
class ElidingButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ElidingButton(const QString& text = {}, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString shown_text() const;
  bool is_elided() const { return shown_text() != text(); }

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow_tooltip();
  bool tooltip_is_ours_ = false;
};
