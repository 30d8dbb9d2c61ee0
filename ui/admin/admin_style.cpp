/*
 * Joins style rules into one string, one rule to a line, with palette colours filled into the
 * preview's rule; widgets are matched by class together with object name or `secret` property.
 */
#include "ui/admin/admin_style.h"

#include <QStringList>

#include "ui/shell/palette.h"

namespace {

QString c(const char* colour) { return QLatin1String(colour); }

}  // namespace

QString admin_style_rules() {
  using namespace palette;
  QStringList rules;
  rules << QStringLiteral("MappedTextView#sql_preview { color: %1; background: %2; border: none; }")
               .arg(c(code_text), c(code_background))
        << QStringLiteral("QLabel#preview_heading { padding: 8px 15px; }")
        << QStringLiteral("QLineEdit[secret=\"true\"] { lineedit-password-character: 42; }");  // "*"
  return rules.join(QLatin1Char('\n'));
}
