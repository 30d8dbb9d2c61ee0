#pragma once
// Pieces the Attendance screen and its tabs share: the flat buttons and the entries of the dark
// bars, the status colours of lists and the stat card.

#include <QString>

class ListView;
class QBoxLayout;
class QLineEdit;
class QPushButton;

// A flat button with white label-type text on `background` (a palette value) and a hand cursor,
// `vertical_padding` px above and below its text and 12 px to the sides unless the screen's rules
// give `name` other paddings.
QPushButton* make_bar_button(const QString& name, const QString& text, const char* background,
                             int vertical_padding);

// An entry `chars` characters wide in the body type, 4 px taller above and below than its font
// asks.
QLineEdit* make_bar_entry(const QString& name, int chars, const QString& text = {});

// Gives the list the row colours of the statuses "P", "A" and "L"; rows tagged with their status
// take them, any other status leaves the row as the list draws it.
void tag_statuses(ListView* list);

// Appends one stat card to `row`: a white box with a 2 px border in `colour`, asking for 200 x 80
// px whatever it holds, sharing the row's width equally with its neighbours; the title in caption
// grey above the value in `colour`: primary, success, danger, warning or dark text of the palette
// (another palette colour colours the value only; any other colour gets the caption grey border and
// dark text).
void build_matrix_card(QBoxLayout* row, const QString& title, const QString& value, const QString& colour);
