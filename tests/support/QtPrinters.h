#pragma once
// How a failed check shows Qt's values: texts and bytes as text in quotes
// (escaped where they are not printable), a QVariant as its type and value.
// GoogleTest finds these by the value's type; every test unit sees them (the
// tests' precompiled header holds this header), and lists of them
// (QStringList, QByteArrayList) print element by element through them.

#include <iosfwd>

class QByteArray;
class QString;
class QVariant;

void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QVariant& value, std::ostream* os);
