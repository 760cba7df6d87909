#pragma once
// The frame controller's daily event log, decoded into a table of events
// and a table of their detail lines.
//
// One file per day, named by its date ("yymmdd...log"); every two-byte
// value is big-endian. An optional head (FF, format byte) comes first; then
// records, each a 10-byte head (hour, minute, second, user word, source
// word, length word, event type), the event's data and bytes up to and
// including the next FF, which ends the record.
//
// The files come from the frame and are not trusted: a record cut short, a
// length running past the file or a record without its closing FF stops the
// file with a message naming it and what is wrong; the rows read until then
// stay, and nothing is read past the end.

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <vector>

namespace talmaro {

// One event of the log (the viewer's master table).
struct TMemLogRow {
  int Key = 0;
  QString EventType;
  int UserId = 0;
  QString UserName;
  QString SourceAddress;
  QDate Date;
  QTime Time;  // 00:00:00.000 when the record's time could not be encoded
};

// One detail line of an event.
struct TMemLogDetailRow {
  int Key = 0;
  int DetailKey = 0;
  QString DetailData;
};

// What the decoder asks of the book and the live model to name things.
// Every lookup has a default, so a test sets only what it shows.
struct TEventLogNames {
  // Physical line at a TDM position; logic line by hardware id.
  std::function<QString(int tdm, bool isInput)> PhysicLine;
  std::function<QString(int hwId, bool isInput)> LogicLine;
  // The user with that IdHwUser; empty when there is none.
  std::function<QString(int idHwUser)> UserName;
  // The alarm's name by IdHwEvent; empty when unknown.
  std::function<QString(int idHwEvent)> AlarmName;
  // The GPIO resource's name by IdHwGPO; empty when unknown.
  std::function<QString(int idHwGpo)> GpoName;
  // The action's type and name as of When; false when found nowhere.
  std::function<bool(int idHwAction, const QDateTime& when, QString& type, QString& name)> Action;
  // Gain texts of a code, without " db".
  std::function<QString(int code)> LineGainText;
  std::function<QString(int code)> CrosspointGainText;
};

// The texts of the event types; "UNKNOWN [n]" above 11.
QString EventTypeText(int type);
// The date a log file's name gives (its first six characters yymmdd, year
// 2000 + yy); invalid when they are no date.
QDate EventLogFileDate(const QString& fileName);
// "%.3d.%.3d." of the first two octets of an IPv4 address; empty when the
// text is none.
QString SourceAddressPrefix(const QString& ipv4);

class TEventLogDecoder {
 public:
  TEventLogDecoder() = default;

  TEventLogNames Names;
  // The first two octets of this station's address, "192.168." (see
  // SourceAddressPrefix); empty when unknown.
  QString AddressPrefix;
  // Told the bytes read so far of the file being decoded, once per record.
  std::function<void(qint64 done, qint64 total)> OnProgress;

  std::vector<TMemLogRow> Log;
  std::vector<TMemLogDetailRow> Details;

  // Empties both tables and the read state (format byte, millisecond
  // counter and previous time).
  void Clear();

  // Decodes one file's bytes as the log of Date, appending to the tables;
  // the millisecond counter and the previous time carry over from the file
  // decoded before. False when the file is damaged: Error() then says what
  // is wrong (naming FileName) and the rows read until then stay.
  bool Decode(QByteArrayView bytes, const QDate& date, const QString& fileName);
  QString Error() const { return error_; }

  int FormatByte() const { return formatByte_; }

 private:
  // Reading the current file.
  struct Reader;
  bool DecodeEvent(Reader& r, int type, int length, const TMemLogRow& row, bool& keep);
  void AddDetail(int key, const QString& text);
  QString Physic(int tdm, bool isInput) const;
  QString Logic(int hwId, bool isInput) const;
  QString LineGain(int code) const;
  QString CrossGain(int code) const;
  bool Fail(const QString& fileName, const QString& what);

  int formatByte_ = 0;
  int counter_ = 0;
  int lastSecondOfDay_ = -1;
  int detailKey_ = 0;
  QString error_;
};

}  // namespace talmaro
