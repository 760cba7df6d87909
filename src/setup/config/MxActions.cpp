/*
 * Builds the lines of the action, GPIO and action name files from records already filled in by the
 * caller. A list's GetLines walks its records in order, and the CfgText methods of the parts
 * supply the nested fields, all joined by "#". The position in the list is the written number for
 * actions and GPIOs, while logic actions and action names carry their own number. The order of
 * adding therefore matters for the first group.
 */
#include "setup/config/MxActions.h"

namespace talmaro {

namespace {

// An empty list gives an empty text, so an empty salvo inside a macro leaves just its "0#".
template <class T>
QString JoinTexts(const std::vector<T>& items) {
  QStringList parts;
  for (const T& i : items) parts.append(i.CfgText());
  return parts.join(QLatin1Char('#'));
}

}  // namespace

QString TMxGPOData::CfgText() const {
  return QStringLiteral("%1#%2#%3#%4#%5").arg(IdHwFrame).arg(GPONumber).arg(ActivationMode).arg(Duration).arg(State);
}

QString TMxActionCrossPoint::CfgText() const {
  return QStringLiteral("%1#%2#%3#%4#").arg(InputHw).arg(OutputHw).arg(InputTdm).arg(OutputTdm) +
         BoolToCfg(Connect != 0);
}

QString TMxSalvoData::CfgText() const { return JoinTexts(*this); }

// Writes the kind of a calling step only when that step opens the macro; later calls add their
// action number alone. Calls of actions 5 and 7 give the kind, 5 and 7. After a leading salvo even
// the first call goes without its kind, because any step clears the flag.
QString TMxMacroData::CfgText() const {
  QStringList parts;
  bool first = true;
  for (const TMxMacroItem& step : *this) {
    if (step.Kind == 0)
      parts.append(QStringLiteral("0#") + step.Salvo.CfgText());
    else if (first)
      parts.append(IntToCfg(step.Kind) + QLatin1Char('#') + QString::number(step.Action.ActionNumber));
    else
      parts.append(QString::number(step.Action.ActionNumber));
    first = false;
  }
  return parts.join(QLatin1Char('#'));
}

QStringList TMxActionList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxAction& a = (*this)[i];
    const QString part = std::visit(
        [](const auto& p) -> QString {
          // An action without a part still gets its line, ending in "#", so the numbers of the
          // later actions hold.
          if constexpr (std::is_same_v<std::decay_t<decltype(p)>, std::monostate>)
            return {};
          else
            return p.CfgText();
        },
        a.Part);
    lines.append(QStringLiteral("%1#%2#").arg(i + 1).arg(a.Kind) + part);
  }
  return lines;
}

// The result is the number GetLines writes for that action. Inserting an action before it makes a
// number fetched earlier point to another line.
int TMxActionList::IndexOfObject(int idObject, int objectType) const {
  for (int i = 0; i < Count(); ++i)
    if ((*this)[i].IdObject == idObject && (*this)[i].ObjectType == objectType) return i + 1;
  return -1;
}

int TMxActionList::IndexOfObjectPhase(int idObject, int objectType, int phase) const {
  for (int i = 0; i < Count(); ++i) {
    const TMxAction& a = (*this)[i];
    if (a.IdObject == idObject && a.ObjectType == objectType && a.Phase == phase) return i + 1;
  }
  return -1;
}

QString TMxLogicActionCrossPoint::CfgText() const {
  return QStringLiteral("%1#%2#%3#%4").arg(InputHw).arg(OutputHw).arg(Connected).arg(Protect);
}

QString TMxLogicSalvoData::CfgText() const { return JoinTexts(*this); }

// Unlike TMxMacroData, writes the kind in front of each call, wherever it stands in the macro.
QString TMxLogicMacroData::CfgText() const {
  QStringList parts;
  for (const TMxLogicMacroItem& step : *this) {
    if (step.Kind == 0)
      parts.append(QStringLiteral("0#") + step.Salvo.CfgText());
    else
      parts.append(QString::number(step.Kind) + QLatin1Char('#') + QString::number(step.Action.ActionNumber));
  }
  return parts.join(QLatin1Char('#'));
}

QStringList TMxLogicActionList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxLogicAction& a = (*this)[i];
    QString line = QStringLiteral("%1#%2").arg(a.ActionNumber).arg(a.Kind);
    // Kinds 1 and 2 get the separator even when no part is stored. Which text follows depends on
    // the part held, not on which of the two kinds is set.
    if (a.Kind == 1 || a.Kind == 2) {
      line += QLatin1Char('#');
      if (const auto* s = std::get_if<TMxLogicSalvoData>(&a.Part))
        line += s->CfgText();
      else if (const auto* m = std::get_if<TMxLogicMacroData>(&a.Part))
        line += m->CfgText();
    }
    lines.append(line);
  }
  return lines;
}

QStringList TMxGPList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxGPIO& g = (*this)[i];
    // The number comes from the list position; the record's own Number is not written.
    QString line = QStringLiteral("%1#%2#%3").arg(i + 1).arg(g.Pin).arg(g.Card);
    // Input lines have a fixed fourth field; TMxGPI's Reserved value is not used for it.
    if (IsInput()) line += QStringLiteral("#0");
    lines.append(line);
  }
  return lines;
}

QStringList TMXActionNameList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMXActionName& n = (*this)[i];
    // A "#" in the stored name would shift the confirmation field.
    lines.append(IntToCfg(n.ActionNumber) + QLatin1Char('#') + CfgText(n.Name, cfgwidth::Name) + QLatin1Char('#') +
                 BoolToCfg(n.Confirmation));
  }
  return lines;
}

}  // namespace talmaro
