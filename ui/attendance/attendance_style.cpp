#include "ui/attendance/attendance_style.h"

#include <QStringList>
#include <string_view>
#include <utility>

#include "ui/shell/palette.h"

namespace {

QString c(const char* colour) { return QLatin1String(colour); }

const char* value_of(std::string_view name) {
  for (const palette::Named& colour : palette::all)
    if (name == colour.name) return colour.value;
  return nullptr;
}

}  // namespace

QString attendance_style_rules() {
  using namespace palette;
  QStringList rules;
  // Header chips
  rules << QStringLiteral("QLabel[chip=\"true\"] { padding: 6px 12px; }");
  // Bar buttons whose sides are narrower than a plain button's
  rules << QStringLiteral("#load_btn { padding: 5px 10px; }")
        << QStringLiteral("#today_search_btn, #today_refresh_btn { padding: 4px 10px; }");
  // Stat cards: a 2 px border in the card's tone
  rules << QStringLiteral("#matrix_card { background: %1; border: 2px solid %2; }")
               .arg(c(white), c(caption_grey));
  // Only the tones the screen's cards use: every rule of the application's sheet is matched against
  // every widget of the program.
  for (const char* tone : {"primary", "success", "danger", "warning", "dark_text"})
    if (const char* value = value_of(tone))
      rules << QStringLiteral("#matrix_card[tone=\"%1\"] { border-color: %2; }").arg(c(tone), c(value));
  // Count cards of the individual report
  const std::pair<const char*, std::pair<const char*, const char*>> counts[] = {
      {"P", {present_text, present_row}}, {"A", {absent_text, absent_row}}, {"L", {late_text, late_row}}};
  for (const auto& [status, colours] : counts)
    rules << QStringLiteral("#report_card[tone=\"%1\"] { background: %3; border: 1px solid %2; }")
                 .arg(QLatin1String(status), c(colours.first), c(colours.second));
  // The theme's 10 px heading margins would cut day numbers from "10" up in 35 px columns.
  rules << QStringLiteral("#matrix_tree QHeaderView::section { padding-left: 0px; padding-right: 0px; }");
  return rules.join(QLatin1Char('\n'));
}
