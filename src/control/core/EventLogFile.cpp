/*
 * Turns the bytes of a log file into event rows and detail lines in one forward pass. For each
 * record Decode reads the fixed head, appends a row, lets DecodeEvent read the data and add
 * details, then skips to the closing FF; both move the same Reader. Names and AddressPrefix must
 * be set before decoding, because texts are resolved while reading and not revisited. The time
 * counter outlives a call so that consecutive files can be appended; Clear starts a fresh series.
 */
#include "control/core/EventLogFile.h"

#include <QHostAddress>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "control/core/LinkLog.h"

namespace talmaro {

namespace {

// Three time bytes, three words and the type byte: 3 + 6 + 1. It must match the reads at the top
// of Decode's loop, which this one size check covers.
constexpr int kRecordHeadSize = 10;
constexpr quint8 kEnd = 0xFF;

// The values are the type bytes in the file and also index the texts in EventTypeText, so a new
// type needs its text at the same place.
enum EventType {
  etCrosspoint = 0,
  etInputGain = 1,
  etOutputGain = 2,
  etCrosspointGain = 3,
  etAlarm = 4,
  etProtection = 5,
  etConnection = 6,
  etAction = 7,
  etGpo = 8,
  etSalvo = 9,
  etNewConfig = 10,
  etReloadConfig = 11,
};

QString Pad3(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }

}  // namespace

QString EventTypeText(int type) {
  static const char* const texts[] = {"Crosspoint", "Input Gain",   "Output Gain", "Crosspoint Gain",  "Alarm",
                                      "Protection", "Connection",   "Action",      "GPO State Change", "Salvo",
                                      "New Config", "Reload Config"};
  if (type >= 0 && type <= etReloadConfig) return QString::fromLatin1(texts[type]);
  return QStringLiteral("UNKNOWN") + QStringLiteral(" [%1]").arg(type);
}

QDate EventLogFileDate(const QString& fileName) {
  const QString head = fileName.left(6);
  if (head.size() < 6) return {};
  // toInt would also accept signs and blanks, so each character is checked first. "240229.log"
  // gives 29 February 2024; "240230.log" passes here but yields an invalid QDate.
  for (const QChar c : head)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
  return QDate(2000 + head.left(2).toInt(), head.mid(2, 2).toInt(), head.mid(4, 2).toInt());
}

QString SourceAddressPrefix(const QString& ipv4) {
  QHostAddress address;
  if (!address.setAddress(ipv4) || address.protocol() != QAbstractSocket::IPv4Protocol) return {};
  const quint32 v = address.toIPv4Address();
  return Pad3(static_cast<int>(v >> 24)) + QLatin1Char('.') + Pad3(static_cast<int>((v >> 16) & 0xFF)) +
         QLatin1Char('.');
}

// The bytes of one file and the position in them; every read checks the end.
struct TEventLogDecoder::Reader {
  QByteArrayView bytes;
  qsizetype pos = 0;

  qsizetype Left() const { return bytes.size() - pos; }
  bool Has(qsizetype n) const { return n <= Left(); }
  // Neither Byte nor Word checks the end; callers must ask Has first. The cast keeps 0xFF at 255
  // where char is signed, which the comparison with kEnd needs.
  int Byte() { return static_cast<quint8>(bytes[pos++]); }
  int Word() {
    // The high byte is read in its own statement because C++ leaves the order of the operands of |
    // open. Bytes 01 2C give 300.
    const int high = Byte();
    return (high << 8) | Byte();
  }
};

void TEventLogDecoder::Clear() {
  Log.clear();
  Details.clear();
  formatByte_ = 0;
  counter_ = 0;
  // No real time packs to -1, so the first record after Clear starts a new second.
  lastSecondOfDay_ = -1;
  error_.clear();
}

bool TEventLogDecoder::Fail(const QString& fileName, const QString& what) {
  error_ = Translate(QStringLiteral("Damaged log file")) + QStringLiteral(" ") + fileName + QStringLiteral(": ") +
           Translate(what);
  // The log gets the untranslated reason, while error_ holds the translated one for display.
  qCWarning(lcLink).noquote() << "event log" << fileName << what;
  return false;
}

void TEventLogDecoder::AddDetail(int key, const QString& text) {
  // Decode resets detailKey_ for each record, so lines count from 1 within their event and Key
  // with DetailKey identifies a line.
  Details.push_back({key, ++detailKey_, text.left(250)});
}

QString TEventLogDecoder::Physic(int tdm, bool isInput) const {
  return Names.PhysicLine ? Names.PhysicLine(tdm, isInput) : QString::number(tdm);
}

QString TEventLogDecoder::Logic(int hwId, bool isInput) const {
  return Names.LogicLine ? Names.LogicLine(hwId, isInput) : QString::number(hwId);
}

QString TEventLogDecoder::LineGain(int code) const {
  return (Names.LineGainText ? Names.LineGainText(code) : FormatTableGain(code)) + QStringLiteral(" db");
}

QString TEventLogDecoder::CrossGain(int code) const {
  return (Names.CrosspointGainText ? Names.CrosspointGainText(code) : CrosspointGainText(code, false)) +
         QStringLiteral(" db");
}

bool TEventLogDecoder::Decode(QByteArrayView bytes, const QDate& date, const QString& fileName) {
  error_.clear();
  Reader r{bytes};
  formatByte_ = 0;
  // A record begins with its hour, which cannot be 255, so a leading FF marks the file head. The
  // format byte matters later for the size of GPO data.
  if (r.Has(2) && static_cast<quint8>(bytes[0]) == kEnd) {
    r.pos = 1;
    formatByte_ = r.Byte();
  }
  const qint64 total = bytes.size();
  while (r.Left() > 0) {
    if (!r.Has(kRecordHeadSize)) return Fail(fileName, QStringLiteral("a record head is cut short"));
    const int hour = r.Byte();
    const int minute = r.Byte();
    const int second = r.Byte();
    const int user = r.Word();
    const int source = r.Word();
    const int length = r.Word();
    const int type = r.Byte();

    TMemLogRow row;
    // A row dropped further down gives its number back to the next record, so keys stay without
    // gaps and equal the row's position plus one.
    row.Key = static_cast<int>(Log.size()) + 1;
    row.Date = date;
    row.EventType = EventTypeText(type);
    row.UserId = user;
    // The low byte is the third octet and the high byte the fourth: source 0x0501 is appended as
    // "001.005".
    row.SourceAddress = AddressPrefix + Pad3(source & 0xFF) + QLatin1Char('.') + Pad3(source >> 8);
    if (user == 0) {
      row.UserName = QStringLiteral("CONTROLLER");
    } else {
      row.UserName = Names.UserName ? Names.UserName(user) : QString();
      if (row.UserName.isEmpty()) row.UserName = QStringLiteral("Unknow");
    }
    // Records of one second keep their order by a millisecond counter that
    // restarts with every new time of day and carries across files.
    const int secondOfDay = (hour << 16) | (minute << 8) | second;
    if (secondOfDay != lastSecondOfDay_) counter_ = 0;
    lastSecondOfDay_ = secondOfDay;
    // Three records at 10:00:00 get .000, .001 and .002. A counter of 1000 or an hour of 25 makes
    // the time invalid; that row stays with time zero but loses its details.
    const QTime time(hour, minute, second, counter_);
    const bool timeValid = counter_ <= 999 && time.isValid();
    if (timeValid) ++counter_;
    row.Time = timeValid ? time : QTime(0, 0);

    // The event's data is read even when the time is bad, so that the
    // search for the record's end starts behind it.
    Log.push_back(row);
    // The row is already in the table, so an event cut short still leaves its row behind.
    const qsizetype index = static_cast<qsizetype>(Log.size()) - 1;
    const std::size_t detailsBefore = Details.size();
    detailKey_ = 0;
    bool keep = true;
    const bool whole = DecodeEvent(r, type, length, row, keep);
    if (!timeValid) Details.resize(detailsBefore);
    if (!whole) return Fail(fileName, QStringLiteral("an event's data runs past the end of the file"));
    // Only an action that could not be named clears keep; its row goes, and reading continues with
    // the next record.
    if (!keep) {
      Details.resize(detailsBefore);
      Log.erase(Log.begin() + index);
    }

    // Up to and including the FF that ends the record.
    bool ended = false;
    while (!ended && r.Left() > 0) ended = r.Byte() == kEnd;
    if (!ended) return Fail(fileName, QStringLiteral("the last record does not end"));
    // The position is already past the FF, so after the last record of an undamaged file done
    // equals total.
    if (OnProgress) OnProgress(r.pos, total);
  }
  return true;
}

// Returns false only when the data would run past the end; a record to be dropped is reported
// through keep instead. The list events use length, while alarm, action, GPO and the two config
// events have fixed sizes and ignore it.
bool TEventLogDecoder::DecodeEvent(Reader& r, int type, int length, const TMemLogRow& row, bool& keep) {
  const int key = row.Key;
  switch (type) {
    case etCrosspoint:
    case etSalvo:
    case etCrosspointGain: {
      if (!r.Has(length)) return false;
      // Five bytes per entry. The check above covers the loop because the division rounds down: a
      // length of 12 gives two entries, and the two spare bytes are left to the search for FF.
      for (int i = 0; i < length / 5; ++i) {
        const int input = r.Word();
        const int output = r.Word();
        const int value = r.Byte();
        if (type == etCrosspointGain)
          AddDetail(key, QStringLiteral("CROSSPOINT GAIN: %1 => %2 <=> %3")
                             .arg(CrossGain(value), Physic(input, true), Physic(output, false)));
        else
          AddDetail(key, QStringLiteral("%1: %2 => %3")
                             .arg(value == 1 ? QStringLiteral("CONNECT") : QStringLiteral("DISCONNECT"),
                                  Physic(input, true), Physic(output, false)));
      }
      return true;
    }
    case etInputGain:
    case etOutputGain: {
      if (!r.Has(length)) return false;
      const bool isInput = type == etInputGain;
      for (int i = 0; i < length / 3; ++i) {
        const int tdm = r.Word();
        const int code = r.Byte();
        AddDetail(key, QStringLiteral("%1: %2 => %3")
                           .arg(isInput ? QStringLiteral("INPUT GAIN") : QStringLiteral("OUTPUT GAIN"), LineGain(code),
                                Physic(tdm, isInput)));
      }
      return true;
    }
    case etAlarm: {
      if (!r.Has(4)) return false;
      const int source = r.Byte();
      const int event = r.Word();
      const int state = r.Byte();
      QString stateText, sourceText;
      // The wording depends on the source, not only on the state: state 1 reads "ON" for the
      // controller, "Paused" for source 1 and "Disabled" for source 2.
      switch (source) {
        case 0:
          stateText = state == 0 ? QStringLiteral("OFF") : QStringLiteral("ON");
          sourceText = QStringLiteral("CONTROLLER");
          break;
        case 1:
          stateText = state == 0 ? QStringLiteral("Running") : QStringLiteral("Paused");
          sourceText = QStringLiteral("USER");
          break;
        case 2:
          stateText = state == 0 ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
          sourceText = QStringLiteral("USER");
          break;
        default:
          stateText = state == 0 ? QStringLiteral("OFF") : QStringLiteral("ON");
          sourceText = QStringLiteral("UNKNOWN:") + QString::number(source);
      }
      QString name = Names.AlarmName ? Names.AlarmName(event) : QString();
      if (name.isEmpty()) name = QStringLiteral("UNKNOWN");
      AddDetail(key, QStringLiteral("ALARM [%1]: Source %2: %3").arg(stateText, sourceText, name));
      return true;
    }
    case etProtection:
    case etConnection: {
      if (!r.Has(length)) return false;
      const QString head =
          type == etProtection ? QStringLiteral("PROTECTION PRIORITY") : QStringLiteral("CONNECTION PRIORITY");
      // These entries carry hardware ids of logic lines, so they are named through Logic, unlike
      // the crosspoint events, which use Physic.
      for (int i = 0; i < length / 5; ++i) {
        const int input = r.Word();
        const int output = r.Word();
        const int priority = r.Byte();
        AddDetail(key, QStringLiteral("%1 [%2]: %3 <=> %4")
                           .arg(head, QString::number(priority), Logic(input, true), Logic(output, false)));
      }
      return true;
    }
    case etAction: {
      if (!r.Has(2)) return false;
      const int action = r.Word();
      QString actType, name;
      // The lookup gets the record's own date and time, so it can answer with the name valid then.
      // With no Action callback set, every action event is dropped.
      if (!Names.Action || !Names.Action(action, QDateTime(row.Date, row.Time), actType, name)) {
        keep = false;
        return true;
      }
      // Both texts go in with one arg call, so a "%1" or "%2" inside a name is not replaced again.
      AddDetail(key, QStringLiteral("%1 : %2").arg(actType, name));
      return true;
    }
    case etGpo: {
      // A file with a nonzero format byte puts a frame number before the GPO, making six bytes
      // instead of five; otherwise the frame is shown as 0.
      const int size = formatByte_ != 0 ? 6 : 5;
      if (!r.Has(size)) return false;
      const int frame = formatByte_ != 0 ? r.Byte() : 0;
      const int gpo = r.Byte();
      const int mode = r.Byte();
      const int duration = r.Word();
      const int state = r.Byte();
      QString name = Names.GpoName ? Names.GpoName(gpo) : QString();
      if (name.isEmpty()) name = QStringLiteral("UNKNOWN");
      static const char* const modes[] = {"LEVEL", "PULSE", "CHANGE"};
      // A byte is never negative, so the upper bound is enough to protect the index.
      const QString modeText = mode <= 2 ? QString::fromLatin1(modes[mode]) : QStringLiteral("UNKNOWN");
      AddDetail(key, QStringLiteral("IDFrame %1 GPO %2: STATE [%3], ACTIVATION MODE [%4], DURATION [%5]")
                         .arg(QString::number(frame), name, state == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"),
                              modeText, QString::number(duration)));
      return true;
    }
    case etNewConfig: {
      if (!r.Has(1)) return false;
      AddDetail(key,
                QStringLiteral("AUDIO RESET: %1").arg(r.Byte() == 1 ? QStringLiteral("YES") : QStringLiteral("NO")));
      return true;
    }
    case etReloadConfig: {
      if (!r.Has(1)) return false;
      static const char* const parts[] = {"SCHEDULER", "ACTIONS", "EVENTS", "LOGIC ACTIONS"};
      // Parts count from 1, hence the - 1 on the index: 1 is "SCHEDULER", 4 is "LOGIC ACTIONS",
      // while 0 and 5 give "UNKNOWN".
      const int part = r.Byte();
      AddDetail(key,
                QStringLiteral("CONFIGURATION RELOADED: %1")
                    .arg(part >= 1 && part <= 4 ? QString::fromLatin1(parts[part - 1]) : QStringLiteral("UNKNOWN")));
      return true;
    }
    // The row stays, with its "UNKNOWN [n]" text and no details.
    default:
      return true;  // not decoded
  }
}

}  // namespace talmaro
