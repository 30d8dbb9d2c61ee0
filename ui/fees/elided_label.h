#pragma once

#include <QLabel>
#include <vector>

// A one-line value that never widens its column: too long for its width, it is cut with "…" and
// carries the whole text as its tooltip.
class FeeValueLabel : public QLabel {
  Q_OBJECT
 public:
  explicit FeeValueLabel(const QString& text, QWidget* parent = nullptr);

  void set_full_text(const QString& text);
  const QString& full_text() const { return full_text_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _elide();

  QString full_text_;
};

// Widens the columns of `list` whose widest cell (from row `first_row` on) or heading needs more than
// the width they have, so no value is cut; never narrows one. The widest cell is found by its length
// in characters and then measured, so a long list costs one pass over its texts.
class ListView;
void widen_columns_to_content(ListView* list, const std::vector<int>& columns, int first_row = 0);
