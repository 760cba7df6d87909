#pragma once
// The book's and the kernel's text fields have lengths, which every editor
// of these programs keeps. A database written by something else may hold a
// name far longer (megabytes): every window that measures, lays out or
// draws it would then work for seconds to minutes. Such a text is cut to
// its field's length when the database is connected, and the cut is logged
// once per field.

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace talmaro {

struct TTextLength {
  const char* Table;
  const char* Column;
  int Length;  // characters
};

// The name fields the windows show, with their lengths.
const std::vector<TTextLength>& BookTextLengths();
const std::vector<TTextLength>& KernelTextLengths();

// Cuts every text of the fields to its length, for the fields whose table
// and column the database holds. Answers how many texts were cut; a field
// the database refuses to change is logged and left as it is.
int CutOverlongTexts(const QSqlDatabase& db, const std::vector<TTextLength>& fields);

}  // namespace talmaro
