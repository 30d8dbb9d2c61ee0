/*
 * Builds the main window's share of the application style sheet as one text and returns it;
 * nothing is applied here. Each rule is a template whose %1 and %2 are filled with palette
 * colours. The navigation rules match on object name or class together with the dynamic property
 * look, so its values here must stay spelt as NavItem::set_look writes them.
 */
#include "ui/main_window/main_window_style.h"

#include <QStringList>

#include "ui/shell/palette.h"

namespace {

QString c(const char* colour) { return QLatin1String(colour); }

}  // namespace

QString main_window_style_rules() {
  using namespace palette;
  // The strip has no hovered rule because set_look leaves its property alone on hover: it keeps
  // the colour of the look it had before.
  QStringList rules;
  rules << QStringLiteral("QMainWindow { background: %1; }").arg(c(dark_base))
        << QStringLiteral("QFrame#sidebar { background: %1; }").arg(c(dark_base))
        << QStringLiteral("QFrame#main_content { background: %1; }").arg(c(content_background))
        << QStringLiteral("QFrame#sidebar_bottom { background: %1; }").arg(c(sidebar_bottom));
  // Navigation items, one rule per look and part (NavItem::set_look).
  rules << QStringLiteral(
               "NavItem[look=\"normal\"], QFrame#nav_inner[look=\"normal\"], "
               "QFrame#nav_indicator[look=\"normal\"]"
               " { background: %1; }")
               .arg(c(dark_base))
        << QStringLiteral("NavItem[look=\"hovered\"], QFrame#nav_inner[look=\"hovered\"] { background: %1; }")
               .arg(c(hovered_item))
        << QStringLiteral("NavItem[look=\"marked\"], QFrame#nav_inner[look=\"marked\"] { background: %1; }")
               .arg(c(marked_item))
        << QStringLiteral("QFrame#nav_indicator[look=\"marked\"] { background: %1; }").arg(c(accent))
        << QStringLiteral(
               "QLabel#nav_icon[look=\"normal\"], QLabel#nav_text[look=\"normal\"] { color: %1; background: "
               "%2; }")
               .arg(c(muted_on_dark), c(dark_base))
        << QStringLiteral(
               "QLabel#nav_icon[look=\"hovered\"], QLabel#nav_text[look=\"hovered\"] { color: %1; "
               "background: %2; }")
               .arg(c(muted_on_dark), c(hovered_item))
        << QStringLiteral("QLabel#nav_icon[look=\"marked\"] { color: %1; background: %2; }")
               .arg(c(accent), c(marked_item))
        << QStringLiteral("QLabel#nav_text[look=\"marked\"] { color: %1; background: %2; }")
               .arg(c(white), c(marked_item));
  // Every entry is a complete rule with its own braces, so a plain line break is enough to
  // separate them.
  return rules.join(QLatin1Char('\n'));
}
