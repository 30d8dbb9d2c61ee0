#pragma once
// The plain coloured buttons of the administration screens, each with its own inner margin.

#include <QString>

class QFont;
class QPushButton;

// White text in `font` on `background`, `vertical_padding` px above and below the text.
QPushButton* padded_button(const QString& text, const QFont& font, const QString& background,
                           int vertical_padding);
