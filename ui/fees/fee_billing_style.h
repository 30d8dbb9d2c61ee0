#pragma once

#include <QString>

// The rules of the Fee Billing screen and of the receipt and invoice previews: the bordered boxes of
// Fee Collection (by their "fee_box" property, the palette name of their background) and the
// document view.
QString fee_billing_style_rules();
