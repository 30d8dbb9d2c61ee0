#pragma once
// Small look helpers every screen uses: fonts by family name and point size, and plain
// coloured backgrounds that do not leak into child widgets.

#include <QFont>
#include <QString>

class QWidget;

QFont helvetica(int points, bool bold = false);

// Names the widget and colours its own background through an id-scoped style rule.
void paint_background(QWidget* widget, const QString& name, const QString& colour);
