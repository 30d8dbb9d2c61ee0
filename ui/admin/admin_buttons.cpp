/*
 * Makes a white-on-colour push button by taking the shared button and giving it a style sheet of
 * its own, with the caller's padding and fixed greys for the disabled state.
 */
#include "ui/admin/admin_buttons.h"

#include <QFont>
#include <QPushButton>

#include "ui/shell/building_blocks.h"

QPushButton* padded_button(const QString& text, const QFont& font, const QString& background,
                           int vertical_padding) {
  QPushButton* button = make_button(text, font, QStringLiteral("white"), background);
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: white; background: %1; border: none; padding: %2px 12px; }"
                     "QPushButton:disabled { color: #d5dbdb; background: #95a5a6; }")
          .arg(background)
          .arg(vertical_padding));
  return button;
}
