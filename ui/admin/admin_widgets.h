#pragma once
// Small widgets of the administration screens.

#include <QLabel>
#include <QLineEdit>

// A one-line label that fits any width: a text too long for it is drawn elided in the middle,
// with the whole text as its tooltip. text() stays the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  void show_text(const QString& text);
  // Whether the text is drawn cut at the present width.
  bool elided() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update_tooltip();
};

// An entry that asks for `chars` average characters but gives way to its neighbours down to
// `min_chars` when the window is narrow.
class ShrinkingEntry : public QLineEdit {
  Q_OBJECT
 public:
  ShrinkingEntry(int chars, int min_chars, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int width_ = 0;
  int min_width_ = 0;
};
