#include "ui/attendance/attendance_widgets.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/shell/building_blocks.h"
#include "ui/shell/list_view.h"
#include "ui/shell/palette.h"

void name_frame(QWidget* widget, const QString& name) {
  widget->setObjectName(name);
  widget->setAttribute(Qt::WA_StyledBackground, true);
}

QLabel* look_label(const QString& text, const QFont& font, const char* look) {
  auto* label = new QLabel(text);
  label->setFont(font);
  label->setProperty("look", QLatin1String(look));
  return label;
}

QPushButton* make_bar_button(const QString& name, const QString& text) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setProperty("look", QStringLiteral("bar"));
  button->setFont(helvetica(10, true));
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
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
  name_frame(card, QStringLiteral("matrix_card"));
  const QString tone = colour.mid(1).toLower();
  card->setProperty("tone", tone);
  // Cards share the row equally whatever their texts ask; the height is the card's own.
  card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  card->setFixedHeight(80);
  auto* column = new QVBoxLayout(card);
  // The 2 px border already insets the contents.
  column->setContentsMargins(13, 8, 13, 0);
  column->setSpacing(0);
  auto* title_label = new QLabel(title);
  title_label->setObjectName(QStringLiteral("card_title"));
  title_label->setFont(helvetica(10, true));
  auto* value_label = new QLabel(value);
  value_label->setObjectName(QStringLiteral("card_value"));
  value_label->setFont(helvetica(24, true));
  const bool known =
      tone == QLatin1String(palette::primary).mid(1) || tone == QLatin1String(palette::success).mid(1) ||
      tone == QLatin1String(palette::danger).mid(1) || tone == QLatin1String(palette::warning).mid(1) ||
      tone == QLatin1String(palette::dark_text).mid(1);
  if (!known) {
    // A colour the screen's style sheet has no rule for gets its own.
    card->setStyleSheet(
        QStringLiteral("#matrix_card { border-color: %1; } QLabel#card_value { color: %1; }").arg(colour));
  }
  column->addWidget(title_label, 0, Qt::AlignLeft);
  column->addWidget(value_label, 0, Qt::AlignLeft);
  column->addStretch(1);
  row->addWidget(card, 1);
}
