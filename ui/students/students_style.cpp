#include "ui/students/students_style.h"

#include "ui/shell/palette.h"

QString students_style_rules() {
  // Its colours come from the fg/bg properties, which change when a photo is chosen.
  return QStringLiteral("QLabel#photo_box { border: 1px solid %1; }").arg(QLatin1String(palette::black));
}
