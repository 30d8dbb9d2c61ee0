/*
 * One switch maps text roles to a point size and weight; font_of() makes a QFont from it and
 * css_font() a style sheet value, so a size changed there reaches both kinds of use. courier()
 * stands apart and takes its size from the caller.
 */
#include "ui/shell/type_scale.h"

TypeSpec type_spec(TypeRole role) {
  switch (role) {
    case TypeRole::tag:
      return {7, true};
    case TypeRole::small:
      return {8, false};
    case TypeRole::menu_caption:
      return {8, true};
    case TypeRole::caption:
      return {9, false};
    case TypeRole::small_button:
      return {9, true};
    case TypeRole::body:
      return {10, false};
    case TypeRole::label:
      return {10, true};
    case TypeRole::list:
      return {11, false};
    case TypeRole::button:
      return {11, true};
    case TypeRole::entry:
      return {12, false};
    case TypeRole::heading:
      return {12, true};
    case TypeRole::section:
      return {13, true};
    case TypeRole::nav_icon:
      return {14, false};
    case TypeRole::band_title:
      return {14, true};
    case TypeRole::brand:
      return {15, true};
    case TypeRole::subtitle:
      return {16, true};
    case TypeRole::title:
      return {18, true};
    case TypeRole::icon:
      return {20, false};
    case TypeRole::figure_small:
      return {20, true};
    case TypeRole::icon_large:
      return {22, false};
    case TypeRole::figure:
      return {22, true};
    case TypeRole::screen_title:
      return {24, true};
    case TypeRole::brand_icon:
      return {26, false};
    case TypeRole::login_icon:
      return {44, false};
  }
  // Reached by a value no case lists, such as a cast integer, which then gets the same look as
  // body.
  return {10, false};
}

QFont font_of(TypeRole role) {
  const TypeSpec size = type_spec(role);
  QFont font(QStringLiteral("Helvetica"), size.points);
  font.setBold(size.bold);
  return font;
}

QFont courier(int points, bool bold) {
  QFont font(QStringLiteral("Courier"), points);
  // Where Courier is not installed, the hint steers font matching towards a typewriter face.
  font.setStyleHint(QFont::TypeWriter);
  font.setBold(bold);
  return font;
}

// The button role, 11 points and bold, gives bold 11pt "Helvetica"; a role that is not bold starts
// at the size.
QString css_font(TypeRole role) {
  const TypeSpec size = type_spec(role);
  return QStringLiteral("%1%2pt \"Helvetica\"")
      .arg(size.bold ? QStringLiteral("bold ") : QString())
      .arg(size.points);
}
