#pragma once
// The real dialog service's boxes. A text too long for a box (a question naming a student whose
// name runs to thousands of characters) is shortened in the box -- each line to kBoxLineChars
// characters, with "…" in the middle so the end of a question stays, and at most kBoxLines
// lines -- and the whole text is under the box's "Show Details..." button, where it can be
// selected and scrolled. The text in the box can be selected too. The box never outgrows the
// screen.

#include <QMessageBox>
#include <memory>

inline constexpr int kBoxLineChars = 160;
inline constexpr int kBoxLines = 20;

// `text` as a box shows it: itself when short enough, else shortened as above.
QString box_text(const QString& text);

std::unique_ptr<QMessageBox> make_message_box(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons);
