/*
 * Builds the lines of the event, schedule, task and audio modulation files. Two private helpers
 * write the leading fields that the full lists share with their event counterparts, so a change
 * there alters two files' formats at once. Event lines append the text of whichever detail the
 * event holds, and an alarm in turn appends its own detail list. Two lists can be narrowed to one
 * frame, but their filters use different values for no filtering.
 */
#include "setup/config/MxEvents.h"

namespace talmaro {

// Gives twelve digits with a 24-hour clock: 5 March 2024, 14:07:09 becomes "050324140709". An
// invalid time gives an empty text, which leaves its field empty between the separators.
QString ScheduleTime(const QDateTime& time) { return time.toString(QStringLiteral("ddMMyyhhmmss")); }

int AudioThreshold(int code, bool onDsp) {
  static constexpr int kTable[16] = {8, 12, 20, 33, 56, 98, 173, 306, 540, 960, 1702, 3029, 5364, 9546, 16934, 30138};
  // Must come before the table access. Codes outside 0 to 15 give 0 for both kinds of threshold.
  if (code < 0 || code > 15) return 0;
  // Code 3 gives 5 on a DSP and 33 otherwise.
  return onDsp ? code + 2 : kTable[code];
}

QString TEventSlotList::GetText() const {
  QStringList parts;
  for (const TEventSlotItem& i : Items) parts.append(QString::number(i.Slot));
  return parts.join(QLatin1Char('#'));
}

// Commas join the three values of an item and "#" separates items, so an item stays one field.
QString TEventAudioModulationList::GetText() const {
  QStringList parts;
  for (const TAudioModulationItem& i : Items)
    parts.append(QString::number(i.Line) + QLatin1Char(',') + BoolToCfg(i.Input) + QLatin1Char(',') +
                 QString::number(i.Threshold));
  return parts.join(QLatin1Char('#'));
}

QString TMxEventGPI::CfgText() const {
  return QStringLiteral("%1#%2#%3#%4").arg(GPINumber).arg(ActivationMode).arg(Duration).arg(State);
}

QString TMxEventAlarm::CfgText() const {
  QString text = QString::number(IdAlarm) + QLatin1Char('#') + QString::number(IdEventSourceType) + QLatin1Char('#') +
                 IntToCfg(ActionOn) + QLatin1Char('#') + IntToCfg(ActionOff) + QLatin1Char('#') +
                 IntToCfg(TimerSchedule) + QLatin1Char('#') + QString::number(InitialDelay) + QLatin1Char('#') +
                 QString::number(EndDelay);
  const int t = IdEventSourceType;
  // Types 8, 9, 10 and 12 end after the seven common fields; the others get a detail.
  const bool hasDetail = t < 8 || t > 12 || t == 11;
  // The separator is written even when no detail is set, which leaves an empty eighth field. The
  // detail comes last because a list may spread over several fields: slots 2 and 5 add "#2#5".
  if (hasDetail) text += QLatin1Char('#') + (Detail ? Detail->GetText() : QString());
  return text;
}

QStringList TMxEventList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxEvent& e = (*this)[i];
    // A filter of 0 or below keeps the events of all frames. Lines carry the event's own number,
    // so skipping some does not renumber the rest.
    if (FrameFilter > 0 && e.Frame != FrameFilter) continue;
    QString line = QString::number(e.Number) + QLatin1Char('#') + QString::number(e.Frame) + QLatin1Char('#') +
                   IntToCfg(e.Action) + QLatin1Char('#') + QString::number(e.Priority) + QLatin1Char('#') +
                   QString::number(e.Kind) + QLatin1Char('#');
    if (const auto* g = std::get_if<TMxEventGPI>(&e.Detail))
      line += g->CfgText();
    else if (const auto* a = std::get_if<TMxEventAlarm>(&e.Detail))
      line += a->CfgText();
    lines.append(line);
  }
  return lines;
}

namespace {

QString ScheduleHead(const TMxSchedule& s) {
  return ScheduleTime(s.ValidStart) + QLatin1Char('#') + ScheduleTime(s.ValidEnd) + QLatin1Char('#') +
         ScheduleTime(s.NextStart) + QLatin1Char('#') + ScheduleTime(s.NextEnd) + QLatin1Char('#') +
         QString::number(s.TimerType) + QLatin1Char('#') + QString::number(s.Period);
}

QString TaskHead(const TMxTask& t) {
  return QString::number(t.IdSchedule) + QLatin1Char('#') + QString::number(t.IdEvent) + QLatin1Char('#') +
         ScheduleTime(t.Start) + QLatin1Char('#') + ScheduleTime(t.End);
}

}  // namespace

QStringList TMxScheduleList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxSchedule& s = (*this)[i];
    // Numbers schedules by position and writes 11 fields: the number, six from ScheduleHead and
    // four for conflict, actions and priority.
    lines.append(QString::number(i + 1) + QLatin1Char('#') + ScheduleHead(s) + QLatin1Char('#') +
                 QString::number(s.ConflictAction) + QLatin1Char('#') + IntToCfg(s.StartAction) + QLatin1Char('#') +
                 IntToCfg(s.EndAction) + QLatin1Char('#') + QString::number(s.Priority));
  }
  return lines;
}

QStringList TMxEventScheduleList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i)
    lines.append(QString::number((*this)[i].IdSchedule) + QLatin1Char('#') + ScheduleHead((*this)[i]));
  return lines;
}

QStringList TMxTaskList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxTask& t = (*this)[i];
    // Adds four fields to the four of TaskHead; TMxEventTaskList writes the head alone.
    lines.append(TaskHead(t) + QLatin1Char('#') + QString::number(t.ConflictAction) + QLatin1Char('#') +
                 IntToCfg(t.StartAction) + QLatin1Char('#') + IntToCfg(t.EndAction) + QLatin1Char('#') +
                 QString::number(t.Priority));
  }
  return lines;
}

QStringList TMxEventTaskList::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) lines.append(TaskHead((*this)[i]));
  return lines;
}

QStringList TMxAudioModulation::GetLines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) {
    const TMxAudioModulationItem& m = (*this)[i];
    // Only -1 turns this filter off; 0 selects the items whose IdHwFrame is 0.
    if (FrameFilter != -1 && m.IdHwFrame != FrameFilter) continue;
    // SatelliteNumbering swaps the line number for the whole list and does not affect which items
    // pass the filter.
    lines.append(QString::number(SatelliteNumbering ? m.SatelliteLine : m.Line) + QLatin1Char('#') +
                 BoolToCfg(m.Input) + QLatin1Char('#') + QString::number(m.Threshold));
  }
  return lines;
}

}  // namespace talmaro
