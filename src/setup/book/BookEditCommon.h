#pragma once
// Pieces the book editors share: writing a working copy back in one
// transaction, the name edits that refuse "#", and the working-group names.

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <map>

class QLineEdit;

namespace talmaro {

// Runs Job in one transaction of the book. False and Error (the database's
// text) when it raised EDatabaseError; everything it did is then undone.
bool InBookTransaction(const QSqlDatabase& book, const std::function<void()>& job, QString& error);

// A name or description edit of a book item: at most MaxLength characters;
// "#" cannot be typed (it separates the fields of the configuration files).
void SetBookNameEdit(QLineEdit* edit, int maxLength);

// Every working group of the book: id -> name.
std::map<int, QString> WorkingGroupNames(const QSqlDatabase& book);

}  // namespace talmaro
