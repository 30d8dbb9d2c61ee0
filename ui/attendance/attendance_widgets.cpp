#include "ui/attendance/attendance_widgets.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/shell/building_blocks.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"

QPushButton* make_bar_button(const QString& text, const QString& background, int pad_x, int pad_y) {
  auto* button = new QPushButton(text);
  button->setFont(helvetica(10, true));
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: %1; border: none; padding: %2px %3px; }")
          .arg(background)
          .arg(pad_y)
          .arg(pad_x));
  return button;
}

QLineEdit* make_bar_entry(const QString& name, int chars, const QString& text) {
  auto* entry = new QLineEdit(text);
  entry->setObjectName(name);
  entry->setFont(helvetica(10));
  entry->setFixedWidth(entry_width(entry, chars));
  entry->setFixedHeight(entry->sizeHint().height() + 8);
  return entry;
}

void tag_statuses(ListView* list) {
  list->tag_configure(QStringLiteral("P"), QColor(QLatin1String(palette::present_row)),
                      QColor(QLatin1String(palette::present_text)));
  list->tag_configure(QStringLiteral("A"), QColor(QLatin1String(palette::absent_row)),
                      QColor(QLatin1String(palette::absent_text)));
  list->tag_configure(QStringLiteral("L"), QColor(QLatin1String(palette::late_row)),
                      QColor(QLatin1String(palette::late_text)));
}

void build_matrix_card(QBoxLayout* row, const QString& title, const QString& value, const QString& colour) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("matrix_card"));
  card->setAttribute(Qt::WA_StyledBackground, true);
  card->setStyleSheet(
      QStringLiteral("QFrame#matrix_card { background: white; border: 2px solid %1; }").arg(colour));
  // Cards share the row equally whatever their texts ask; the height is the card's own.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  card->setMinimumWidth(0);
  card->setFixedHeight(80);
  auto* column = new QVBoxLayout(card);
  // The styled 2 px border already insets the contents.
  column->setContentsMargins(13, 8, 13, 0);
  column->setSpacing(0);
  auto* title_label = make_label(title, helvetica(10, true), QLatin1String(palette::caption_grey),
                                 QLatin1String(palette::white));
  title_label->setObjectName(QStringLiteral("card_title"));
  auto* value_label = make_label(value, helvetica(24, true), colour, QLatin1String(palette::white));
  value_label->setObjectName(QStringLiteral("card_value"));
  column->addWidget(title_label, 0, Qt::AlignLeft);
  column->addWidget(value_label, 0, Qt::AlignLeft);
  column->addStretch(1);
  row->addWidget(card, 1);
}
