#pragma once
// Pieces the Attendance screen and its tabs share: named frames, labels and bar buttons whose
// looks come from the screen's one style sheet (attendance_style.h), the entries of the dark
// bars, the status colours of lists and the stat card.

#include <QString>

class ListView;
class QBoxLayout;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Names the widget and lets the style sheet's rule of that name paint its background.
void name_frame(QWidget* widget, const QString& name);

// A label in `font` coloured by the style sheet's rule for `look`.
QLabel* look_label(const QString& text, const QFont& font, const char* look);

// A flat button with white Helvetica 10 bold text and a hand cursor; its background and inner
// spacing are the style sheet's rule of `name`.
QPushButton* make_bar_button(const QString& name, const QString& text);

// An entry `chars` characters wide in Helvetica 10, 4 px taller above and below than its font asks.
QLineEdit* make_bar_entry(const QString& name, int chars, const QString& text = {});

// Gives the list the row colours of the statuses "P", "A" and "L"; rows tagged with their status
// take them, any other status leaves the row as the list draws it.
void tag_statuses(ListView* list);

// Appends one stat card to `row`: a white box with a 2 px border in `colour`, asking for 200 x 80
// px whatever it holds, sharing the row's width equally with its neighbours; the title in caption
// grey above the value in `colour`.
void build_matrix_card(QBoxLayout* row, const QString& title, const QString& value, const QString& colour);
