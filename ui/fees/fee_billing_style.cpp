/*
 * Composes the style sheet text for the fee boxes and the document view from palette colours, one
 * rule per line.
 */
#include "ui/fees/fee_billing_style.h"

#include <QStringList>

#include "ui/shell/palette.h"

QString fee_billing_style_rules() {
  using namespace palette;
  const auto c = [](const char* colour) { return QLatin1String(colour); };
  QStringList rules;
  // Each rule matches the name that bordered_box stores in "fee_box"; a background missing here
  // would get no box rule.
  for (const char* background : {screen_background, white})
    rules << QStringLiteral("QFrame[fee_box=\"%1\"] { background: %2; border: 1px solid %3; }")
                 .arg(c(name_of(background)), c(background), c(border_grey));
  rules << QStringLiteral("QFrame#document_frame { background: %1; border: 1px solid %2; }")
               .arg(c(white), c(black))
        << QStringLiteral("QLabel#document_text { color: %1; background: %2; }").arg(c(black), c(white));
  return rules.join(QLatin1Char('\n'));
}
