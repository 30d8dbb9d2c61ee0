#pragma once

#include <QString>

// The Students folder's rules of the application style sheet: the looks its widgets need beyond
// the shell's colour properties (the photo box's frame).
QString students_style_rules();
