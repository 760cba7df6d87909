/*
 * Finds names longer than the limit listed for their field and shortens them inside the database.
 * The two lists supply table, column and limit, and the cutting function walks whichever list it
 * is given over one connection, counting first and updating only where something is too long.
 * Fields are handled one by one, so one that is missing or refuses the update does not stop the
 * rest.
 */
#include "database/TextLengths.h"

#include <QSqlError>
#include <QSqlQuery>

#include "database/DatabaseLog.h"
#include "database/SqlHelpers.h"

namespace talmaro {

const std::vector<TTextLength>& BookTextLengths() {
  static const std::vector<TTextLength> fields = {
      {"LogicLines", "Name", 30},       {"PhysicLines", "Name", 30},
      {"Macros", "Name", 30},           {"Salvos", "Name", 30},
      {"WorkingGroup", "Name", 30},     {"Schedule", "Name", 30},
      {"LogicIOResources", "Name", 30}, {"LPanelMacros", "Name", 30},
      {"LocalPanel", "Name", 30},       {"CU", "Name", 16},
      {"SignalTypes", "Name", 30},      {"ConnTypes", "Name", 40},
      {"DLPPreset", "Name", 30},        {"TestPreset", "Name", 30},
      {"ActionHistory", "Name", 200},
  };
  return fields;
}

const std::vector<TTextLength>& KernelTextLengths() {
  static const std::vector<TTextLength> fields = {
      {"Rack", "Name", 30}, {"Groups", "Name", 30},      {"XYPANELS", "Name", 30},
      {"VCCU", "Name", 30}, {"MonCircuits", "Name", 30}, {"Actions", "Name", 30},
  };
  return fields;
}

// A null text has a null length, which is not greater than the limit, so it is left alone. Table
// and column names are joined into the SQL because names cannot be bound as values.
int CutOverlongTexts(const QSqlDatabase& db, const std::vector<TTextLength>& fields) {
  int cut = 0;
  for (const TTextLength& f : fields) {
    const QString table = QString::fromLatin1(f.Table);
    const QString column = QString::fromLatin1(f.Column);
    // Only the main database: an attached kernel is cut on its own connection.
    const QString where = QStringLiteral(" FROM main.") + table + QStringLiteral(" WHERE length(") + column +
                          QStringLiteral(") > ") + QString::number(f.Length);
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT count(*)") + where) || !count.next()) continue;  // no such field
    const int found = count.value(0).toInt();
    // Ends the read before the same table is written on this connection.
    count.finish();
    if (found == 0) continue;
    QSqlQuery update(db);
    // substr counts from 1: with CU.Name limited to 16, a name of 20 characters keeps characters 1
    // to 16.
    if (!update.exec(QStringLiteral("UPDATE main.") + table + QStringLiteral(" SET ") + column +
                     QStringLiteral(" = substr(") + column + QStringLiteral(", 1, ") + QString::number(f.Length) +
                     QStringLiteral(") WHERE length(") + column + QStringLiteral(") > ") + QString::number(f.Length))) {
      qCWarning(lcDb) << found << "texts of" << table + QLatin1Char('.') + column << "are longer than its" << f.Length
                      << "characters and could not be cut:" << update.lastError().text();
      continue;
    }
    qCWarning(lcDb) << found << "texts of" << table + QLatin1Char('.') + column << "were longer than its" << f.Length
                    << "characters and are cut to it";
    // Reached only after the update succeeded, so a refused field does not count in the answer.
    cut += found;
  }
  return cut;
}

}  // namespace talmaro
