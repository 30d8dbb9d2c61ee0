#include "ui/dashboard/dashboard_style.h"

#include <QStringList>
#include <utility>

#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

namespace {

QString c(const char* colour) { return QLatin1String(colour); }

}  // namespace

QString tone_of(const char* colour) { return QLatin1String(palette::name_of(colour)); }

QString dashboard_style_rules() {
  using namespace palette;
  QStringList rules;
  // Indicator cards: the tone's colour as border, its tint as background.
  const std::pair<const char*, const char*> cards[] = {
      {bright_blue, blue_tint}, {mint, mint_tint}, {orange, orange_tint},
      {purple, purple_tint},    {teal, teal_tint},
  };
  for (const auto& [colour, tint] : cards)
    rules << QStringLiteral("QFrame#kpi_card[tone=\"%1\"] { background: %2; border: 1px solid %3; }")
                 .arg(tone_of(colour), c(tint), c(colour));
  // Quick-action tiles: the tone's colour as background; the hover border is painted by the tile.
  for (const char* colour : {bright_blue, violet, mint, orange})
    rules << QStringLiteral("QFrame#quick_action[tone=\"%1\"] { background: %2; border: none; }")
                 .arg(tone_of(colour), c(colour));
  rules << QStringLiteral("QFrame#defaulters_holder[card=\"true\"] { border-color: %1; }").arg(c(danger));
  // The Reports notebook: tabs 2 px in from the left and 5 px down, a tighter inner margin.
  rules << QStringLiteral("QTabWidget#reports_notebook::pane { background: %1; border: none; }")
               .arg(c(screen_background))
        << QStringLiteral("QTabWidget#reports_notebook::tab-bar { left: 2px; }")
        << QStringLiteral("QTabWidget#reports_notebook > QTabBar { margin-top: 5px; }")
        << QStringLiteral("QTabWidget#reports_notebook > QTabBar::tab { font: %1; padding: 8px 16px; }")
               .arg(css_font(TypeRole::label));
  return rules.join(QLatin1Char('\n'));
}
