#pragma once
// How the Dashboard and the Reports screen write their figures.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "store/stats.h"
#include "store/types.h"

// Card money: "Rs. " and whole rupees with commas (45000 -> "Rs. 45,000", -500 -> "Rs. -500").
QString card_money(double amount);
// Box money: "Rs. " and two decimals with commas (45000 -> "Rs. 45,000.00").
QString box_money(double amount);
// One decimal and "%" (66.666... -> "66.7%").
QString rate_percent(double rate);
// A count in plain digits (1500, not 1,500).
QString count_text(std::int64_t count);

// A cell read as a number: whole or real as it is, anything else 0.
double number_of(const store::Value& value);

QStringList labels_of(const store::Series& series);
