/*
 * Builds fonts and colours widget backgrounds for the screens.
 */
#include "ui/shell/looks.h"

#include <QWidget>

QFont helvetica(int points, bool bold) {
  QFont font(QStringLiteral("Helvetica"), points);
  font.setBold(bold);
  return font;
}

void paint_background(QWidget* widget, const QString& name, const QString& colour) {
  widget->setObjectName(name);
  widget->setAttribute(Qt::WA_StyledBackground, true);
  // Replaces any sheet the widget already had; the rule stops matching if the object name changes
  // later.
  widget->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(name, colour));
}
