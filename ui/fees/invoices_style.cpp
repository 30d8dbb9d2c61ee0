#include "ui/fees/invoices_style.h"

#include <QStringList>

#include "ui/shell/palette.h"
#include "ui/shell/type_scale.h"

QString invoices_style_rules() {
  using namespace palette;
  const auto c = [](const char* colour) { return QLatin1String(colour); };
  QStringList rules;
  // The two big buttons of the Invoices screen keep wider sides than the shared padding gives.
  rules << QStringLiteral("QPushButton#view_btn, QPushButton#manual_btn { padding: 8px 20px; }")
        << QStringLiteral("QWidget#manual_invoice_window QPushButton#save_btn { padding: 10px 0px; }");
  // The titled groups of Course & Fee Setup: the title font stays with the title, the widgets
  // inside keep their own.
  rules << QStringLiteral(
               "QGroupBox#course_group, QGroupBox#fee_group { font: %1; background: %2; border: 1px solid %3;"
               " margin-top: 12px; }")
               .arg(css_font(TypeRole::heading), c(white), c(border_grey))
        << QStringLiteral(
               "QGroupBox#course_group::title, QGroupBox#fee_group::title { subcontrol-origin: margin;"
               " left: 10px; padding: 0px; background: %1; }")
               .arg(c(white));
  return rules.join(QLatin1Char('\n'));
}
