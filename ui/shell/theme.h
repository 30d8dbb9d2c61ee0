#pragma once
// The program's look for the widget kinds every screen uses: the Fusion style, one
// application style sheet and the fonts of entries and lists (a widget given its own font
// keeps it).

#include <QString>

// Sets it all on the running application. Done once the main window is built, never before,
// so the sign-in window keeps the default look.
void apply_theme();

QString theme_style_sheet();

// Row height of every list view.
inline constexpr int kListRowHeight = 35;
