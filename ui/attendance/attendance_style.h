#pragma once

#include <QString>

// The looks of the Attendance screen and its tabs as one style sheet, set on the screen before
// any of its widgets exists: a style sheet of its own on each of some hundred widgets would cost
// the screen more to show than its 66,000 matrix cells. Widgets pick their rule by name or by
// the "look", "chip" and "tone" properties.
QString attendance_style_sheet();
