#pragma once
// The field rules of the frame controller's configuration files: one record
// a line, its fields joined by "#". The file writers and the per-card data
// share them, so that a text can never shift a field of either.

#include <QString>

#include <vector>

namespace talmaro {

// The text with every "#" removed, so that it cannot shift the fields.
QString StripHash(const QString& text);
// "1" / "0".
QString BoolToCfg(bool value);
// "x" for -1, else decimal.
QString IntOrX(int value);
// Empty for a negative value, else decimal.
QString IntToCfg(int value);
// Items joined by "," with IntOrX; empty when the list is empty or its first
// item is -1.
QString IntListCfgText(const std::vector<int>& items);

}  // namespace talmaro
