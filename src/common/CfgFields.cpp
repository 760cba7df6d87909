/*
 * Formats single values for "#"-separated configuration lines. CfgText cleans a text and reports
 * any difference to the innermost live TCfgTextChanges of the same thread, which collects stored
 * and written pairs. The number helpers differ in how they show negative values.
 */
#include "common/CfgFields.h"

#include <QStringList>

namespace talmaro {

QString StripHash(const QString& text) {
  QString out = text;
  out.remove(QLatin1Char('#'));
  return out;
}

namespace {

// One per thread, so collectors on different threads do not mix.
thread_local TCfgTextChanges* gCfgTextChanges = nullptr;

}  // namespace

QString CfgText(const QString& text, int width) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('#') || c.category() == QChar::Other_Control) continue;
    // The frame's code page holds the first 256 characters only.
    out.append(c.unicode() > 0xFF ? QLatin1Char('?') : c);
  }
  // A width of 0 or less means no limit. Cutting comes after cleaning, so removed characters do
  // not use up width.
  if (width > 0 && out.size() > width) out.truncate(width);
  if (out != text) TCfgTextChanges::Note(text, out);
  return out;
}

// Collectors nest like a stack: each remembers the one before it and must be destroyed in reverse
// order of creation.
TCfgTextChanges::TCfgTextChanges() : outer_(gCfgTextChanges) { gCfgTextChanges = this; }

TCfgTextChanges::~TCfgTextChanges() { gCfgTextChanges = outer_; }

void TCfgTextChanges::Note(const QString& stored, const QString& written) {
  TCfgTextChanges* current = gCfgTextChanges;
  if (!current) return;
  // A text changed repeatedly is listed once, with its first written form.
  for (const TChange& c : current->changes_)
    if (c.Stored == stored) return;
  current->changes_.push_back({stored, written});
}

QString TCfgTextChanges::Printable(const QString& text, int width) {
  QString out;
  for (const QChar c : text) {
    QString shown;
    if (c == QLatin1Char('\r'))
      shown = QStringLiteral("\\r");
    else if (c == QLatin1Char('\n'))
      shown = QStringLiteral("\\n");
    else if (c == QLatin1Char('\t'))
      shown = QStringLiteral("\\t");
    else if (c.category() == QChar::Other_Control)
      shown = QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      shown = c;
    // Escapes are kept whole, and the dots come on top of width: "ab" and a carriage return at
    // width 3 give "ab...".
    if (out.size() + shown.size() > width) return out + QStringLiteral("...");
    out += shown;
  }
  return out;
}

QString BoolToCfg(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QString IntOrX(int value) { return value == -1 ? QStringLiteral("x") : QString::number(value); }

// Any negative gives an empty field, whereas IntOrX marks only -1 and writes -2 as "-2".
QString IntToCfg(int value) { return value < 0 ? QString() : QString::number(value); }

QString IntListCfgText(const std::vector<int>& items) {
  // A leading -1 empties the whole list, but a later one becomes "x": 3, -1, 5 gives "3,x,5".
  if (items.empty() || items.front() == -1) return {};
  QStringList parts;
  for (int v : items) parts.append(IntOrX(v));
  return parts.join(QLatin1Char(','));
}

}  // namespace talmaro
