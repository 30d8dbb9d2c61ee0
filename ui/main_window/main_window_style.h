#pragma once

#include <QString>

// The main window's rules of the application style sheet: the window, the sidebar and the
// navigation items' looks.
QString main_window_style_rules();
