/*
 * Builds the pieces the attendance tabs place in their own layouts: flat bar buttons, fixed-size
 * entries, status row colours and stat cards. Each widget gets an object name, because the rules
 * in attendance_style.cpp select widgets by name and, for cards, by the "tone" property. The
 * button and entry builders leave placing to the caller, while build_matrix_card adds its card to
 * the given row itself.
 */
#include "ui/attendance/attendance_widgets.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/shell/building_blocks.h"
#include "ui/shell/fit_label.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"

QPushButton* make_bar_button(const QString& name, const QString& text, const char* background,
                             int vertical_padding) {
  auto* button = padded_button(text, font_of(TypeRole::label), QLatin1String(background), vertical_padding);
  button->setObjectName(name);
  button->setFlat(true);
  return button;
}

QLineEdit* make_bar_entry(const QString& name, int chars, const QString& text) {
  auto* entry = new QLineEdit(text);
  entry->setObjectName(name);
  // Set before the sizes, since the size hint used for the height follows the font.
  entry->setFont(font_of(TypeRole::body));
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
  QFrame* card = make_card(QStringLiteral("matrix_card"));
  // Null when the palette has no name for the colour. The property is set while the card is still
  // being built, because a style rule that selects on a property is not applied again by itself
  // when the property changes on a widget already styled.
  const char* tone = palette::name_of(colour.toStdString());
  if (tone) card->setProperty("tone", QLatin1String(tone));
  // Cards share the row equally whatever their texts ask; the height is the card's own.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  card->setFixedHeight(80);
  auto* column = new QVBoxLayout(card);
  // The 2 px border already insets the contents.
  column->setContentsMargins(13, 8, 13, 0);
  column->setSpacing(0);
  auto* title_label = make_label(title, font_of(TypeRole::label), QLatin1String(palette::caption_grey),
                                 QLatin1String(palette::white));
  title_label->setObjectName(QStringLiteral("card_title"));
  // A figure too wide for a narrow card is drawn smaller rather than cut.
  auto* value_label =
      make_fit_label(value, font_of(TypeRole::screen_title),
                     tone ? colour : QLatin1String(palette::dark_text), QLatin1String(palette::white));
  value_label->setObjectName(QStringLiteral("card_value"));
  column->addWidget(title_label, 0, Qt::AlignLeft);
  column->addWidget(value_label, 0, Qt::AlignLeft);
  column->addStretch(1);
  // Equal stretch and the ignored width hint together give the cards equal shares of the row.
  row->addWidget(card, 1);
}
