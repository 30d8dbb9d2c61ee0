#pragma once
// Pieces the Attendance screen and its tabs share: the coloured bar buttons, the entries of the
// dark bars, the status colours of lists and the stat card.

#include <QString>

class ListView;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// A flat button with white Helvetica 10 bold text on `background`, `pad_x` px inner spacing left
// and right and `pad_y` px above and below, and a hand cursor.
QPushButton* make_bar_button(const QString& text, const QString& background, int pad_x, int pad_y);

// An entry `chars` characters wide in Helvetica 10, 4 px taller above and below than its font asks.
QLineEdit* make_bar_entry(const QString& name, int chars, const QString& text = {});

// Gives the list the row colours of the statuses "P", "A" and "L"; rows tagged with their status
// take them, any other status leaves the row as the list draws it.
void tag_statuses(ListView* list);

// Appends one stat card to `row`: a white box with a 2 px border in `colour`, asking for 200 x 80
// px whatever it holds, sharing the row's width equally with its neighbours; the title in caption
// grey above the value in `colour`.
void build_matrix_card(QBoxLayout* row, const QString& title, const QString& value, const QString& colour);
