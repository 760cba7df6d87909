#pragma once
// The field rules of the frame controller's configuration files: one record
// a line, its fields joined by "#". The file writers and the per-card data
// share them, so that a text can never shift a field of either.

#include <QString>

#include <vector>

namespace talmaro {

// The text with every "#" removed, so that it cannot shift the fields.
QString StripHash(const QString& text);

// The widths of the text fields as the frame reads them. The controller
// keeps a name in a field as wide as the column this system's editors store
// it in: the book's and the kernel's names are TEXT(30) (a loopback input
// writes its output's name after a ">"), a logic line's
// name reaches the frame as at most 9 characters (the generator shortens
// it), the frame's own name in "matrix.cfg" as 16, a control unit's texts
// (its name and key labels, a VCU's names) as 16, the width of the unit's
// own name columns, an address a dotted IPv4 text of at most 15 characters. A longer text (only a book made elsewhere
// holds one) is cut here rather than sent as a line the frame cannot take.
namespace cfgwidth {
inline constexpr int Name = 30;       // actions, panels, users, groups, units, circuits
inline constexpr int LineName = 31;   // physical lines: a name and the ">" of a loopback input
inline constexpr int LogicName = 9;   // logic inputs and outputs
inline constexpr int FrameName = 16;  // the main frame's name in "matrix.cfg"
inline constexpr int Unit = 16;       // a control unit's name and key labels, a VCU's names
inline constexpr int Address = 15;    // dotted IPv4 addresses
inline constexpr int Whole = 0;       // texts that are no names (passwords, hex settings): never cut
}  // namespace cfgwidth

// A text field of a configuration file: "#" (the field separator), CR, LF
// and every other control character removed, so that the text stays one
// field of one record, then cut to Width characters (cfgwidth::Whole: not
// cut). A character outside the frame's code page becomes "?", as the
// file's encoding would write it. A text it changes is noted in the
// TCfgTextChanges of the thread, when there is one.
QString CfgText(const QString& text, int width);

// While it lives, gathers the texts that CfgText changed on this thread,
// each once, so that the send can tell the user which names the frame got
// otherwise than stored. Nests: an inner one hides the outer one.
class TCfgTextChanges {
 public:
  struct TChange {
    QString Stored;
    QString Written;
  };
  TCfgTextChanges();
  ~TCfgTextChanges();
  TCfgTextChanges(const TCfgTextChanges&) = delete;
  TCfgTextChanges& operator=(const TCfgTextChanges&) = delete;

  // In the order first met.
  const std::vector<TChange>& Changes() const { return changes_; }
  // Notes a change in the current collection, if any.
  static void Note(const QString& stored, const QString& written);
  // A stored text as a check-list row can show it: control characters as
  // "\r", "\n", "\t" or "\xNN", cut to Width characters with "...".
  static QString Printable(const QString& text, int width);

 private:
  TCfgTextChanges* outer_;
  std::vector<TChange> changes_;
};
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
