#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QVariant>
#include <ostream>
#include <string>

// As GoogleTest prints a std::string: quoted, escaped, and once more as
// plain text when it holds more than ASCII.
void PrintTo(const QString& text, std::ostream* os) { *os << ::testing::PrintToString(text.toStdString()); }

void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// QVariant(type, value), as qDebug() writes it.
void PrintTo(const QVariant& value, std::ostream* os) {
  QString out;
  QDebug(&out).nospace() << value;
  *os << out.toStdString();
}
