#pragma once

#include <QString>

// The Staff Access and Data Management rules of the application style sheet: the preview's code
// colours, the preview heading's padding and the password character.
QString admin_style_rules();
