#pragma once
// Layout pieces shared by the screens and their child windows. They keep no state of the
// main window, so a child window can use them as well.

#include <QFont>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>

#include "ui/shell/type_scale.h"

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// --- Looks ---------------------------------------------------------------------------------

// Fonts: font_of(TypeRole) (type_scale.h).

// Gives the widget the palette colours `colour` (text) and `background` (empty: unchanged) through
// the application style sheet's fg/bg properties. A value the palette does not name still works
// through a rule of the widget's own, until its screen folder names it in palette.h.
void set_colours(QWidget* widget, const QString& colour, const QString& background = {});

// The room to each side of a notebook tab's title, and the smaller room while the tabs would not
// fit side by side otherwise.
inline constexpr int kTabSide = 20;
inline constexpr int kTightTabSide = 8;

// Re-applies the application style sheet to a widget whose style property changed.
void restyle(QWidget* widget);

// Names the widget and colours its own background through an id-scoped style rule, so the
// colour does not leak into child widgets.
void paint_background(QWidget* widget, const QString& name, const QString& colour);

// A label in `font`, text `colour` on `background` (an empty background leaves it transparent).
QLabel* make_label(const QString& text, const QFont& font, const QString& colour,
                   const QString& background = {});

// A plain push button with its own colours (themed buttons: make_themed_button), 6 px above and
// below its text and 12 px to the sides, or `vertical_padding` px above and below.
QPushButton* make_button(const QString& text, const QFont& font, const QString& colour,
                         const QString& background);
QPushButton* padded_button(const QString& text, const QFont& font, const QString& background,
                           int vertical_padding);

// A white card with a 1 px border in the thin grey, named `name`; the caller lays out its content.
QFrame* make_card(const QString& name);

// The label over an input in forms: black on white, label type, left-aligned.
QLabel* field_label(const QString& text);

// A solid strip `height` px high (accent lines, separators).
QFrame* make_line(const QString& colour, int height);

// The typed text without surrounding white space, as every screen trims it.
QString trimmed(const QString& text);
std::string trimmed_utf8(const QString& text);

// --- Screen skeleton -------------------------------------------------------------------------

struct HeaderLook {
  QString title;
  QFont font;
  QString title_colour = QStringLiteral("white");
  QString background = QStringLiteral("white");
  int height = 80;                   // fixed, whatever the content asks
  QMargins margins{30, 20, 30, 20};  // around the title row
};

struct ScreenHeader {
  QFrame* frame = nullptr;
  QLabel* title = nullptr;
  // The title, then a stretch: add right-side content (chips, clocks, buttons) with addWidget.
  QHBoxLayout* row = nullptr;
};

// A full-width header band appended to `column` (a screen's top-level layout).
ScreenHeader build_screen_header(QBoxLayout* column, const HeaderLook& look, const QString& name);

// A notebook appended to `column` with `margins` around it, taking the spare height.
QTabWidget* build_notebook(QBoxLayout* column, const QString& name, QMargins margins = {20, 20, 20, 20});

// Adds a tab page painted as a screen background. With `fill`, the page's content is built the
// first time the tab is shown, so a tab nobody opens costs nothing.
QWidget* add_tab(QTabWidget* notebook, const QString& title, const QString& name,
                 std::function<void(QWidget*)> fill = {});

// Adds a tab page whose only content, edge to edge, is `content`; returns `content`.
QWidget* fill_page(QWidget* page, QWidget* content);
template <class W>
W* add_tab(QTabWidget* notebook, const QString& title, const QString& name, W* content) {
  fill_page(add_tab(notebook, title, name), content);
  return content;
}

// --- Panels and fields -----------------------------------------------------------------------

enum class FieldKind { entry, combo };

// Lays a vertically scrollable area into `parent` (added to its layout, or to a new one) and
// returns the inner area to fill. The inner area is as wide as the visible part and as high
// as its content asks. The newest area becomes the mouse wheel's target for the whole
// program (see WheelTarget).
QWidget* setup_scrollable_frame(QWidget* parent);

// A white panel with a 1 px border in the thin grey and a title strip on `color`; returns the panel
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
