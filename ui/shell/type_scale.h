#pragma once
// The program's named type scale: every font a screen sets is one of these roles. All are
// Helvetica at the point size the screens were drawn with.

#include <QFont>
#include <QString>

enum class TypeRole {
  tag,           // 7 bold: the brand's small second line
  small,         // 8: the sidebar's date line
  menu_caption,  // 8 bold: "MAIN MENU"
  caption,       // 9: captions under figures, greetings, "generated" lines
  small_button,  // 9 bold: small buttons, chart values
  body,          // 10: plain text and values in forms
  label,         // 10 bold: field labels, panel titles, tabs
  list,          // 11: list rows
  button,        // 11 bold: themed buttons, navigation texts
  entry,         // 12: entries and their labels
  heading,       // 12 bold: list headings, section headings, big buttons
  section,       // 13 bold: section captions of a body
  nav_icon,      // 14: navigation icons
  band_title,    // 14 bold: titles of tabs and thin header bands
  brand,         // 15 bold: the brand name
  subtitle,      // 16 bold: titles of child windows and dark header bands
  title,         // 18 bold: screen titles on dark, the clock
  icon,          // 20: header and card icons
  figure_small,  // 20 bold: the Reports overview's figures; the Staff Access title
  icon_large,    // 22: tile and Reports header icons
  figure,        // 22 bold: figures of cards
  screen_title,  // 24 bold: screen titles on white, matrix figures
  brand_icon,    // 26: the sidebar's brand icon
  login_icon,    // 44: the sign-in card's icon
};

QFont font_of(TypeRole role);

// Size and weight of a role, for the few places that need the numbers (style-sheet fonts).
struct TypeSpec {
  int points;
  bool bold;
};
TypeSpec type_spec(TypeRole role);
// The role as a style-sheet font value: bold 11pt "Helvetica".
QString css_font(TypeRole role);

// The monospaced family, for SQL text and document previews.
QFont courier(int points, bool bold = false);
