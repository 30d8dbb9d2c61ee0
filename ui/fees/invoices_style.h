#pragma once

#include <QString>

// Rules of the application style sheet for the Invoices screen, its manual invoice window and the
// Course & Fee Setup tab, matched by object name.
QString invoices_style_rules();
