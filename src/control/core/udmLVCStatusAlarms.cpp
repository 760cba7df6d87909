// The alarm table of the live status model: one row per alarm function of
// the book, kept current by the controller's ALARM reports, with the active
// count behind the alarm lamp and a mail to the operator's alarm address
// whenever an alarm goes on or off.

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "common/GainDspTexts.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/AlarmMailer.h"
#include "control/core/udmLVCStatus.h"

namespace talmaro {

namespace {

// Each "%s" or "%d" of a translated text, in turn, replaced by the next value.
QString FillMarks(const QString& text, const QStringList& values) {
  // Marks are matched in order, not by type, and inserted values are not scanned again, so a "%s"
  // inside a board name stays as it is. Once the values run out, remaining marks are copied
  // literally.
  QString out;
  int next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('%') && i + 1 < text.size() &&
        (text[i + 1] == QLatin1Char('s') || text[i + 1] == QLatin1Char('d')) && next < values.size()) {
      out += values[next++];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Two hex digits of a text at a position; 0 when they are not hex.
int HexPair(const QByteArray& text, qsizetype at, int digits) {
  // The width is up to the caller: 2 for codes, frames and slots, 4 for logic line ids. "001A"
  // read with 4 digits gives 26.
  bool ok = false;
  const int v = text.mid(at, digits).toInt(&ok, 16);
  return ok ? v : 0;
}

}  // namespace

int TdmLVCStatus::CurrentUserId() const {
  if (GetUserId) return GetUserId();
  return 0;
}

// While CanOperate is unbound, HandleAlarmEvent turns every event away, so LoadAlarms leaves the
// table empty.
bool TdmLVCStatus::UserCanOperate(int idAccessProfile) const { return CanOperate && CanOperate(idAccessProfile); }

void TdmLVCStatus::SetActiveAlarmCount(int count) {
  // The count is held at 0 or above, and AlarmActive is told on every call, even when the lamp
  // state stays the same.
  ActiveAlarmCount = std::max(0, count);
  Q_EMIT events_.AlarmActive(ActiveAlarmCount > 0);
}

bool TdmLVCStatus::LoadAlarms() {
  memAlarms.EmptyTable();
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT IdHwEvent, Name FROM AlarmFunctions ORDER BY 1"))) return false;
  // The ids are gathered first so that this query is finished before HandleAlarmEvent runs its own
  // queries on the same connection.
  std::vector<int> events;
  while (q.next())
    if (!q.value(0).isNull()) events.push_back(q.value(0).toInt());
  q.finish();
  // State 0 with code 255 enters each alarm as enabled and off. Functions the logged-on user may
  // not operate get no row, so the table depends on who is logged on during the load.
  for (int hwEvent : events) HandleAlarmEvent(hwEvent, 0, 255);
  return true;
}

bool TdmLVCStatus::ReloadAlarms() {
  // LoadAlarms drops the rows that were on without counting them down, so a count left standing
  // would no longer match the table.
  ActiveAlarmCount = 0;
  return LoadAlarms();
}

bool TdmLVCStatus::ReadAlarmFunction(int hwEvent, TAlarmRow& row) const {
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  // The values are read by position below, so the column order must be kept: MOFF comes before
  // IdHwEvent and MON after it. The outer joins keep an alarm that has no system event or macro;
  // its texts are then empty.
  q.prepare(QStringLiteral(
      "SELECT A.IdAlarmFunction, A.IdEventSourceType, A.IdAccessProfile, A.Name, A.Alias, A.EndDelay, "
      "A.InitDelay, S.Description, T.Description, MOFF.Name, A.IdHwEvent, MON.Name, A.EventData "
      "FROM AlarmFunctions A LEFT JOIN SystemEvents S ON S.IdSystemEvent = A.IdEventSourceType "
      "LEFT JOIN SystemEventsType T ON T.EventType = S.EventType "
      "LEFT JOIN Macros MON ON MON.IdMacro = A.idMacroON LEFT JOIN Macros MOFF ON MOFF.IdMacro = A.idMacroOFF "
      "WHERE A.IdHwEvent = ?"));
  q.addBindValue(hwEvent);
  if (!q.exec() || !q.next()) return false;
  row.IdAlarmFunction = q.value(0).toInt();
  row.IdEventSourceType = q.value(1).toInt();
  row.IdAccessProfile = q.value(2).isNull() ? 0 : q.value(2).toInt();
  row.AlarmName = q.value(3).toString();
  row.AlarmAlias = q.value(4).toString();
  row.EndDelay = q.value(5).toInt();
  // The row holds the book's delay plus 2000: 500 in the book becomes 2500 here.
  row.InitDelay = q.value(6).toInt() + 2000;
  row.SystemEventDesc = q.value(7).toString();
  row.EventType = q.value(8).toString();
  row.MacroOFFName = q.value(9).toString();
  row.IdHwEvent = q.value(10).toInt();
  row.MacroONName = q.value(11).toString();
  row.EventData = q.value(12).toString();
  return true;
}

QString TdmLVCStatus::AlarmDataText(const TAlarmRow& row) const {
  const QByteArray data = row.EventData.toLatin1();
  const QString lineEnd = QStringLiteral("\r\n");
  QString text;
  if (row.IdEventSourceType == 11) {
    // Audio presence: the threshold code, then the logic lines watched.
    if (data.size() >= 2) {
      const int code = HexPair(data, 0, 2);
      // Code 0 stands for -60 db and each step adds 5, so "0A" (10) gives -10 db.
      text += FillMarks(Translate(QStringLiteral("Audio below %d db")), {QString::number(-60 + 5 * code)}) + lineEnd;
    }
    QSqlQuery q(book_);
    q.prepare(QStringLiteral("SELECT Name FROM LogicLines WHERE IdLogicLine = ?"));
    for (qsizetype at = 2; at + 4 <= data.size(); at += 4) {
      const int idLogicLine = HexPair(data, at, 4);
      q.addBindValue(idLogicLine);
      if (q.exec() && q.next())
        text += FillMarks(Translate(QStringLiteral("Line %s")), {q.value(0).toString()});
      else
        text += FillMarks(Translate(QStringLiteral("Line not Found: %d")), {QString::number(idLogicLine)});
      q.finish();
      text += lineEnd;
    }
    return text;
  }
  // The boards concerned: frame id and slot, two digits each.
  for (qsizetype at = 0; at + 4 <= data.size(); at += 4) {
    const int frame = HexPair(data, at, 2);
    const int slot = HexPair(data, at + 2, 2);
    QString model, description;
    if (BoardInSlot(frame, slot, model, description))
      text += FillMarks(Translate(QStringLiteral("Board Slot: %s - %s - %s")),
                        {SlotCodeText(slot - 1), model, description});
    else
      text += FillMarks(Translate(QStringLiteral("Board Slot not Found: %d")), {QString::number(slot)});
    text += lineEnd;
  }
  return text;
}

void TdmLVCStatus::HandleAlarmEvent(int hwEvent, int state, int enableCode) {
  TAlarmRow function;
  // An event the book does not know, or one outside the user's access, changes nothing and tells
  // no listener.
  if (!ReadAlarmFunction(hwEvent, function) || !UserCanOperate(function.IdAccessProfile)) return;
  memAlarms.Open();
  auto it = std::find_if(memAlarms.Rows.begin(), memAlarms.Rows.end(),
                         [hwEvent](const TAlarmRow& r) { return r.IdHwEvent == hwEvent; });
  const bool existing = it != memAlarms.Rows.end();
  if (!existing) {
    // Only a new row takes the book's values. An existing row keeps the name, event data and
    // delays it was entered with until the table is loaded again.
    memAlarms.Rows.push_back(function);
    it = std::prev(memAlarms.Rows.end());
  }
  TAlarmRow& row = *it;
  bool notify = false;
  const bool enabled = enableCode == 2 ? false : enableCode == 255 ? true : row.IsEnabled;
  row.IsEnabled = enabled;
  switch (state) {
    case 0:
      // The count moves only when the row really changes between on and off, so a repeated report
      // does not count twice.
      if (row.AlarmON) SetActiveAlarmCount(ActiveAlarmCount - 1);
      // A row entered just now has nothing to end, which keeps the initial load from mailing.
      if (existing) notify = row.AlarmON;
      row.AlarmON = false;
      if (enabled) row.AlarmCondition = 0;
      break;
    case 1:
      if (enabled && !row.AlarmON) SetActiveAlarmCount(ActiveAlarmCount + 1);
      row.AlarmON = enabled;
      row.AlarmCondition = 1;
      notify = true;
      break;
    // State 3 also takes the alarm off and out of the count, but without a mail, and leaves
    // condition 3 instead of 0.
    case 3:
      if (row.AlarmON) SetActiveAlarmCount(ActiveAlarmCount - 1);
      row.AlarmON = false;
      if (enabled) row.AlarmCondition = 3;
      break;
    default:
      break;
  }
  // Disabling overrides the condition set above with -1. The count is corrected here only for
  // states other than 0, 1 and 3, since those have already cleared AlarmON when the alarm is
  // disabled.
  if (!enabled) {
    row.AlarmCondition = -1;
    if (row.AlarmON) {
      row.AlarmON = false;
      SetActiveAlarmCount(ActiveAlarmCount - 1);
    }
  }
  // Built anew on each event, so line and board names follow the book even though the event data
  // is the row's own.
  row.AlarmData = AlarmDataText(row);
  // The row is stored; the mail below may fail without undoing it.
  const QString subject = QStringLiteral("Talmaro Message: Alarm ") + row.AlarmName +
                          (row.AlarmON ? QStringLiteral(" ON") : QStringLiteral(" OFF"));
  // Subject and body are copied before AlarmChanged is told, so the mail does not depend on what
  // listeners do to the table.
  const QString body = row.AlarmData;
  Q_EMIT events_.AlarmChanged(hwEvent);
  if (notify && ReadSetting(Ini, ini::EmailAlarmActive)) SendAlarmMail(subject, body);
}

void TdmLVCStatus::SendAlarmMail(const QString& subject, const QString& body) {
  QSqlQuery q(book_);
  q.setForwardOnly(true);
  q.prepare(QStringLiteral("SELECT DESTEMAIL, HOST, EUSER, EPWD FROM USERS WHERE IDUSER = ?"));
  q.addBindValue(CurrentUserId());
  if (!q.exec() || !q.next()) return;
  const QString address = q.value(0).toString().trimmed();
  if (address.isEmpty()) return;
  TSmtpAccount account;
  account.Host = q.value(1).toString().trimmed();
  // The port is 25 unless the settings name another.
  account.Port = ReadSetting(Ini, ini::EmailAlarmPort);
  account.User = q.value(2).toString();
  account.Password = q.value(3).toString();
  q.finish();
  QString stage;
  // On failure, stage selects the message: "connect" and "disconnect" have their own, and any
  // other stage gets the general one.
  if (SendSmtpMail(account, address, address, subject, body, &stage)) return;
  if (stage == QLatin1String("connect"))
    throw EAlarmMailError(Translate(QStringLiteral("Unable to connect to server. Host not found.")));
  if (stage == QLatin1String("disconnect"))
    throw EAlarmMailError(Translate(QStringLiteral("Error disconnecting Host.")));
  throw EAlarmMailError(Translate(QStringLiteral("Error sending email.")));
}

bool TdmLVCStatus::SendAlarmSoundAck(int a, int b, int c) {
  // Without a link nothing is sent and the answer is false. The id passed is the one
  // AlarmSoundAcknowledged compares with.
  return network_ && network_->SendAlarmSoundAck(CurrentUserId(), a, b, c);
}

void TdmLVCStatus::AlarmSoundAcknowledged(int userId, int a, int b, int c) {
  if (userId == CurrentUserId()) Q_EMIT events_.StatusEvent(a, b, c);
}

}  // namespace talmaro
