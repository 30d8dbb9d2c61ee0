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

// A one-line label that elides instead of cutting or widening its window.
class ElidingLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidingLabel(const QString& text = {}, QWidget* parent = nullptr);

  // Sets the whole text (hides QLabel::setText so the tooltip follows at once).
  void setText(const QString& text);
  // The text as drawn now: the whole text, or its shortened form.
  QString shown_text() const;
  bool is_elided() const { return shown_text() != text(); }

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int text_room() const;
  void follow_tooltip();
  bool tooltip_is_ours_ = false;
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
