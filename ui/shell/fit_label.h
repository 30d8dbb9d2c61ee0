#pragma once

#include <QFont>
#include <QLabel>

// A one-line label that never cuts its text: when the text is wider than the label it is drawn in
// a smaller size of the label's font, down to kSmallest of it, and below that elided, with the
// whole text as the tooltip. It asks for no width of its own, so cards holding it can share a row
// equally at any window size.
class FitLabel : public QLabel {
  Q_OBJECT
 public:
  explicit FitLabel(const QString& text, QWidget* parent = nullptr);

  static constexpr double kSmallest = 0.45;

  // What is drawn at the present width: the text (or its elided form) and the font.
  QString shown_text() const;
  QFont shown_font() const;

  // Replaces the text (QLabel::setText is not virtual) and its tooltip.
  void set_text(const QString& text);

  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Fit {
    QFont font;
    QString text;
  };
  Fit fit() const;
  void refresh_tooltip();
};

// A FitLabel in `font`, text `colour` on `background` (palette values), as make_label gives a label.
FitLabel* make_fit_label(const QString& text, const QFont& font, const QString& colour,
                         const QString& background);
