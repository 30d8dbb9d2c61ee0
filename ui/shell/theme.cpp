/*
 * Turns the palette and the type scale into one style sheet text and puts it in force on the
 * application. theme_style_sheet() only builds text; apply_theme() changes the application,
 * setting the base style, the polish filter and then the sheet. Widgets are tied to the rules by
 * type, object name or property value, so precedence between rules rests on selector weight first
 * and on order second.
 */
#include "ui/shell/theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ui/shell/building_blocks.h"
#include "ui/shell/palette.h"
#include "ui/shell/theme_polish.h"
#include "ui/shell/type_scale.h"
#include "ui/shell/window_cap.h"

namespace {

// Makes a palette constant a QString for arg(), one character per byte, so the constants must stay
// within Latin-1.
QString c(const char* colour) { return QLatin1String(colour); }

}  // namespace

QString theme_style_sheet() {
  using namespace palette;
  // Order matters inside this list too: the hover and disabled rules of a themed button weigh the
  // same, so disabled must come later to win under the pointer. The tight tab rule changes just
  // the left and right padding; the 10px above and below still come from the general tab rule.
  QStringList rules;
  // Themed widget kinds
  rules << QStringLiteral("QLineEdit { background: %1; padding: 5px; border: 1px solid %2; }")
               .arg(c(white), c(border_grey))
        << QStringLiteral("QLineEdit:focus { border: 1px solid %1; }").arg(c(primary))
        << QStringLiteral("QLineEdit:disabled { background: %1; color: %2; }")
               .arg(c(tab_background), c(caption_grey))
        << QStringLiteral("QComboBox QLineEdit { padding: 0px; border: none; }")
        << QStringLiteral(
               "QPushButton[themed=\"true\"] { font: %1; background: %2; color: %3; padding: 8px; border: "
               "none; }")
               .arg(css_font(TypeRole::button), c(primary), c(white))
        << QStringLiteral("QPushButton[themed=\"true\"]:hover { background: %1; }").arg(c(primary_active))
        << QStringLiteral("QPushButton[themed=\"true\"]:disabled { background: %1; }")
               .arg(c(disabled_background))
        << QStringLiteral(
               "QTreeView { background: %1; border: none; selection-background-color: %2; selection-color: "
               "%1; }")
               .arg(c(white), c(primary))
        << QStringLiteral(
               "QHeaderView::section { font: %1; background: %2; color: %3; padding: 10px; border: none; "
               "border-right: 1px solid %4; border-bottom: 1px solid %4; }")
               .arg(css_font(TypeRole::heading), c(heading_background), c(dark_text), c(border_grey))
        << QStringLiteral("QTabWidget::pane { background: %1; border: none; }").arg(c(screen_background))
        << QStringLiteral(
               "QTabBar::tab { font: %1; background: %2; color: %3; padding: 10px %4px; border: none; }")
               .arg(css_font(TypeRole::label), c(tab_background), c(dark_text), QString::number(kTabSide))
        << QStringLiteral("QTabBar[tight=\"true\"]::tab { padding-left: %1px; padding-right: %1px; }")
               .arg(kTightTabSide)
        << QStringLiteral("QTabBar::tab:selected { background: %1; color: %2; }").arg(c(white), c(primary))
        << QStringLiteral("QWidget[screen_frame=\"true\"] { background: %1; }").arg(c(screen_background));
  // Shared blocks
  rules << QStringLiteral(
               "QScrollArea#scrollable_frame, QWidget#scroll_viewport, QWidget#scroll_inner { background: "
               "%1; }")
               .arg(c(screen_background))
        << QStringLiteral("*[panel_frame=\"true\"] { background: %1; border: 1px solid %2; }")
               .arg(c(white), c(border_grey))
        << QStringLiteral("*[panel_content=\"true\"], *[field_frame=\"true\"] { background: %1; }")
               .arg(c(white))
        << QStringLiteral("*[card=\"true\"] { background: %1; border: 1px solid %2; }")
               .arg(c(white), c(border_grey))
        << QStringLiteral("QLabel[look=\"panel_title\"] { padding: 5px 10px; }")
        << QStringLiteral("QPushButton[look=\"plain\"] { border: none; padding: 6px 12px; }")
        << QStringLiteral("QPushButton[look=\"plain\"]:disabled { color: %1; background: %2; }")
               .arg(c(disabled_text), c(disabled_background));
  // The extra attribute makes these outweigh the plain button's 6px 12px: pad 4 gives 4px 12px. A
  // pad outside 0 to 12 matches nothing here and keeps 6px.
  for (int pad = 0; pad <= 12; ++pad)
    rules << QStringLiteral("QPushButton[look=\"plain\"][pad=\"%1\"] { padding: %1px 12px; }").arg(pad);
  // Every palette colour by name, for text and for backgrounds. A later rule of the same weight
  // wins, so the colour rules come before anything that must override them (disabled looks above
  // carry more selectors and win anyway).
  QStringList colours;
  for (const Named& colour : all)
    colours << QStringLiteral("*[fg=\"%1\"] { color: %2; }").arg(c(colour.name), c(colour.value))
            << QStringLiteral("*[bg=\"%1\"] { background: %2; }").arg(c(colour.name), c(colour.value));
  // A widget with both bg and panel_frame matches two rules of one attribute each, and the panel's
  // white wins by coming later. On a line edit, bg beats the plain QLineEdit background despite
  // coming first, as an attribute outweighs a type.
  return (colours + rules).join(QLatin1Char('\n'));
}

// The filter sees only polish events sent after it is installed; a widget polished earlier keeps
// the font it had.
void apply_theme(const QStringList& folder_rules) {
  // Fusion is the flat built-in style; where a platform lacks it the default stays.
  if (QStyle* flat = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(flat);
  // Fonts of entries and lists come from a polish filter, so one given its own font keeps it.
  ThemePolish::install();
  install_window_cap();
  // This replaces the whole application sheet, so a second call must pass every folder rule again.
  // Folder rules come last and win ties with the shell's.
  qApp->setStyleSheet((QStringList{theme_style_sheet()} + folder_rules).join(QLatin1Char('\n')));
}
