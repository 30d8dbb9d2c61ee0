#pragma once
// Small widgets of the administration screens.

#include <QLineEdit>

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
