/*
 * Turns amounts, rates, counts and store cells into the strings that cards and lists show, leaving
 * the digits to the common text helpers and adding only the rupee prefix or the percent sign.
 */
#include "ui/dashboard/figure_forms.h"

#include "common/text_forms.h"

QString card_money(double amount) {
  return QStringLiteral("Rs. ") + QString::fromStdString(common::whole_rupees(amount));
}

QString box_money(double amount) {
  return QStringLiteral("Rs. ") + QString::fromStdString(common::money_two_decimals(amount));
}

QString rate_percent(double rate) {
  return QString::fromStdString(common::rate_text(rate)) + QLatin1Char('%');
}

QString count_text(std::int64_t count) { return QString::fromStdString(common::plain_integer(count)); }

// A cell holding neither number type gives null twice and falls through without throwing.
double number_of(const store::Value& value) {
  if (const auto* whole = std::get_if<std::int64_t>(&value)) return static_cast<double>(*whole);
  if (const auto* real = std::get_if<double>(&value)) return *real;
  return 0.0;
}

QStringList labels_of(const store::Series& series) {
  QStringList labels;
  labels.reserve(static_cast<qsizetype>(series.labels.size()));
  for (const std::string& label : series.labels) labels << QString::fromStdString(label);
  return labels;
}
