#pragma once
// The store speaks UTF-8 std::string, the widgets QString.

#include <QString>
#include <string>

inline QString q(const std::string& text) { return QString::fromStdString(text); }
inline std::string u(const QString& text) { return text.toStdString(); }
