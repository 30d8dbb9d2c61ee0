#include "ui/attendance/attendance_style.h"

#include <QStringList>

#include "ui/shell/palette.h"

namespace {

QString c(const char* colour) { return QLatin1String(colour); }

}  // namespace

QString attendance_style_sheet() {
  using namespace palette;
  QStringList rules;
  // Frames
  rules << QStringLiteral(
               "#matrix_tab, #today_tab, #range_tab, #report_tab, #summary_tab, #analytics_tab, "
               "#matrix_view, #today_presence_view, #individual_report_view, #report_stats_frame "
               "{ background: %1; }")
               .arg(c(content_background))
        << QStringLiteral(
               "#history_range_view, #monthly_summary_view, #matrix_holder, #today_holder "
               "{ background: white; }")
        << QStringLiteral(
               "#visual_analytics_view, #matrix_cards, #analytics_cards, #analytics_charts "
               "{ background: %1; }")
               .arg(c(screen_background))
        << QStringLiteral("#matrix_toolbar, #today_bar, #report_bar { background: %1; }").arg(c(navy))
        << QStringLiteral("#matrix_divider { background: #2d3d5a; }")
        << QStringLiteral("#report_holder { background: white; border: 1px solid %1; }").arg(c(border_grey));
  // Labels
  rules
      << QStringLiteral("QLabel[look=\"header_title\"] { color: white; background: %1; }").arg(c(dark_base))
      << QStringLiteral("QLabel[look=\"header_date\"] { color: %1; background: %2; }")
             .arg(c(dim_on_dark), c(dark_base))
      << QStringLiteral("QLabel[look=\"on_navy\"] { color: white; background: %1; }").arg(c(navy))
      << QStringLiteral("QLabel[look=\"accent_on_navy\"] { color: %1; background: %2; }")
             .arg(c(accent), c(navy))
      << QStringLiteral("QLabel[look=\"P_on_navy\"] { color: %1; background: %2; }").arg(c(success), c(navy))
      << QStringLiteral("QLabel[look=\"A_on_navy\"] { color: %1; background: %2; }").arg(c(danger), c(navy))
      << QStringLiteral("QLabel[look=\"L_on_navy\"] { color: %1; background: %2; }").arg(c(warning), c(navy))
      << QStringLiteral("QLabel[look=\"on_white\"] { color: %1; background: white; }").arg(c(dark_text));
  // Header chips
  rules << QStringLiteral("QLabel[chip] { color: white; padding: 6px 12px; }")
        << QStringLiteral("QLabel[chip=\"P\"] { background: %1; }").arg(c(success))
        << QStringLiteral("QLabel[chip=\"A\"] { background: %1; }").arg(c(danger))
        << QStringLiteral("QLabel[chip=\"L\"] { background: %1; }").arg(c(warning));
  // Flat buttons of the dark bars
  rules << QStringLiteral("QPushButton[look=\"bar\"] { color: white; border: none; }")
        << QStringLiteral("#present_btn { background: %1; padding: 5px 12px; }").arg(c(success))
        << QStringLiteral("#absent_btn { background: %1; padding: 5px 12px; }").arg(c(danger))
        << QStringLiteral("#late_btn { background: %1; padding: 5px 12px; }").arg(c(warning))
        << QStringLiteral("#load_btn { background: #0984e3; padding: 5px 10px; }")
        << QStringLiteral("#today_search_btn { background: #0984e3; padding: 4px 10px; }")
        << QStringLiteral("#today_refresh_btn { background: #6c5ce7; padding: 4px 10px; }")
        << QStringLiteral("#view_report_btn { background: #0984e3; padding: 5px 12px; }");
  // Stat cards, one tone per colour they are given
  rules << QStringLiteral("#matrix_card { background: white; border: 2px solid %1; }").arg(c(caption_grey))
        << QStringLiteral("#matrix_card QLabel#card_title { color: %1; background: white; }")
               .arg(c(caption_grey));
  for (const char* colour : {primary, success, danger, warning, dark_text}) {
    const QString tone = c(colour).mid(1);
    rules << QStringLiteral("#matrix_card[tone=\"%1\"] { border-color: #%1; }").arg(tone)
          << QStringLiteral("#matrix_card[tone=\"%1\"] QLabel#card_value { color: #%1; background: white; }")
                 .arg(tone);
  }
  // Count cards of the individual report
  const std::pair<const char*, std::pair<const char*, const char*>> counts[] = {
      {"P", {present_text, present_row}}, {"A", {absent_text, absent_row}}, {"L", {late_text, late_row}}};
  for (const auto& [status, colours] : counts)
    rules << QStringLiteral("#report_card[tone=\"%1\"] { background: %3; border: 1px solid %2; }")
                 .arg(QLatin1String(status), c(colours.first), c(colours.second))
          << QStringLiteral("#report_card[tone=\"%1\"] QLabel { color: %2; background: %3; }")
                 .arg(QLatin1String(status), c(colours.first), c(colours.second));
  // The theme's 10 px heading margins would cut day numbers from "10" up in 35 px columns.
  rules << QStringLiteral("#matrix_tree QHeaderView::section { padding-left: 0px; padding-right: 0px; }");
  return rules.join(QLatin1Char('\n'));
}
