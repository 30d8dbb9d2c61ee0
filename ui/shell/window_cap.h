#pragma once
// No window of the program grows past the screen it is on: a window whose content would make it
// larger than the available area (a pasted name thousands of characters long, a question about
// one) is held to that area, its content squeezed rather than pushed off-screen.

#include <QRect>

class QWidget;

// The part of the window's screen that windows may take (the screen less panels and docks).
QRect available_area(const QWidget* widget);

// Fits the window of `widget` into the available area, frame included: a larger window is made
// smaller (its content may no longer hold it at a larger size) and moved fully on-screen. A
// window that already fits stays as it is.
void cap_to_screen(QWidget* widget);

// Caps every window and dialog of the program (the main window caps itself) when it is shown
// and whenever its content makes it grow past the area (sizes set on purpose, within the
// content's minimum, are left alone). Installed once; later calls do nothing.
void install_window_cap();
