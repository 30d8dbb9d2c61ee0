#pragma once

#include <QString>

// Longest name or number a question or window title quotes whole: a pasted page of text would
// make a box taller, or a title longer, than any screen.
inline constexpr qsizetype kQuotedLength = 60;

// `text`, or its first characters and "…" when longer than kQuotedLength (never half a surrogate
// pair).
inline QString quoted(const QString& text) {
  if (text.size() <= kQuotedLength) return text;
  qsizetype keep = kQuotedLength - 1;
  if (text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + QStringLiteral("…");
}
