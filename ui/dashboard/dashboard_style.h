#pragma once

#include <QString>

// The rules of the Dashboard and the Reports screen for the application style sheet: indicator
// cards and quick-action tiles by their "tone" (a palette name), the bordered list holders and
// the Reports notebook's own tab look.
QString dashboard_style_rules();

// The "tone" property of a card or tile in `colour` (a palette value): the colour's palette name.
QString tone_of(const char* colour);
