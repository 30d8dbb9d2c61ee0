#pragma once

#include <QString>

// The rules the Attendance screen adds to the application style sheet: paddings of its chips and
// bar buttons, the borders of its stat and count cards (by their "tone" property) and the matrix's
// narrow headings.
QString attendance_style_rules();
