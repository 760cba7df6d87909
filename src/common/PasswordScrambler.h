#pragma once
// Scrambled form of the user passwords kept in the kernel database: two
// capital letters per character. The constants are shared by every program
// and panel file that carries a password; changing them invalidates every
// stored password.

#include <QByteArray>
#include <QString>

namespace talmaro {

QString ByteToLetterPair(int b);
int LetterPairToByte(const QString& pair);
QString ScramblePassword(const QString& password);
QString UnscramblePassword(const QString& scrambled);

}  // namespace talmaro
