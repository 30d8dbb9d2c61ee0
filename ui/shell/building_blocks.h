#pragma once
// Layout pieces shared by the screens and their child windows. They keep no state of the
// main window, so a child window can use them as well.

#include <QStringList>
#include <utility>

class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

enum class FieldKind { entry, combo };

// Lays a vertically scrollable area into `parent` (added to its layout, or to a new one) and
// returns the inner area to fill. The inner area is as wide as the visible part and as high
// as its content asks. The newest area becomes the mouse wheel's target for the whole
// program (see WheelTarget).
QWidget* setup_scrollable_frame(QWidget* parent);

// A white panel with a 1 px #d2d6de border and a title strip on `color`; returns the panel
// frame (not yet placed) and its content area. The content area keeps a 15 px margin of its
// own, so the layout put on it needs none.
std::pair<QFrame*, QWidget*> build_panel(QWidget* parent, const QString& title, const QString& color);

// A labelled input on white; returns the field frame (not yet placed) and the input: a
// QLineEdit 22 characters wide (entry) or a read-only QComboBox 20 characters wide offering
// `values` and starting on the first one, or empty when there are none (combo).
std::pair<QFrame*, QWidget*> render_field(QWidget* parent, const QString& label_text,
                                          FieldKind kind = FieldKind::entry, const QStringList& values = {});

// A push button that takes the theme's button look (blue, white bold text, darker on hover).
// Plain QPushButtons keep the colours their screen gives them.
QPushButton* make_themed_button(const QString& text, QWidget* parent = nullptr);

// Width in pixels of `chars` average characters of the widget's current font.
int text_width(const QWidget* widget, int chars);

// Width of an entry whose text area holds `chars` average characters: the theme's padding and the
// frame come on top.
int entry_width(QLineEdit* entry, int chars);
