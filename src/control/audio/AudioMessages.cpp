/*
 * Turns messages into tagged bytes and back. TComm handles the header and leaves the rest to
 * LoadBody and SaveBody of the derived class. No field names travel, so both methods must handle
 * the same fields in the same order. TCommWriter picks a compact form for each value, while
 * TCommReader walks the bytes with one position that only moves forward and takes the integer size
 * or text form from the tag. ToText gives a readable form and plays no part in the transfer.
 */
#include "control/audio/AudioMessages.h"

#include <QtEndian>
#include <limits>

namespace talmaro {

namespace {

// These numbers are the bytes that stand in front of the values, so they must match what the other
// side writes and expects.
enum Tag : quint8 {
  tgEndList = 0,
  tgList = 1,
  tgInt8 = 2,
  tgInt16 = 3,
  tgInt32 = 4,
  tgString = 6,
  tgFalse = 8,
  tgTrue = 9,
  tgLString = 12,
  tgWString = 18,
  tgInt64 = 19,
  tgUtf8String = 20,
};

// True for an empty text too, which then takes the shortest string form.
bool SevenBit(const QString& s) {
  for (QChar c : s)
    if (c.unicode() > 127) return false;
  return true;
}

}  // namespace

// --- reader ---------------------------------------------------------------------------

bool TCommReader::Byte(quint8* value) {
  // The end of the bytes is reported without moving the position.
  if (pos_ >= bytes_.size()) return false;
  *value = static_cast<quint8>(bytes_[pos_++]);
  return true;
}

bool TCommReader::Bytes(qsizetype count, QByteArray* out) {
  // Comparing with the remaining bytes avoids adding a large count to pos_, which could overflow.
  // A refused count leaves the position where it was.
  if (count < 0 || count > bytes_.size() - pos_) return false;
  *out = bytes_.mid(pos_, count);
  pos_ += count;
  return true;
}

// Accepts the three sizes up to 32 bits and widens with the sign, so the byte 0xFF after tgInt8
// gives -1. The tag is already consumed when a read fails, so Position then points behind it.
bool TCommReader::Integer(qint32* value) {
  quint8 tag = 0;
  if (!Byte(&tag)) return false;
  QByteArray b;
  switch (tag) {
    case tgInt8:
      if (!Bytes(1, &b)) return false;
      *value = static_cast<qint8>(b[0]);
      return true;
    case tgInt16:
      if (!Bytes(2, &b)) return false;
      *value = qFromLittleEndian<qint16>(b.constData());
      return true;
    case tgInt32:
      if (!Bytes(4, &b)) return false;
      *value = qFromLittleEndian<qint32>(b.constData());
      return true;
    default:
      return false;
  }
}

bool TCommReader::String(QString* value) {
  quint8 tag = 0;
  if (!Byte(&tag)) return false;
  QByteArray b;
  switch (tag) {
    case tgString: {
      quint8 len = 0;
      // The short form has a one-byte length and so holds at most 255 characters.
      if (!Byte(&len) || !Bytes(len, &b)) return false;
      *value = QString::fromLatin1(b);
      return true;
    }
    case tgLString:
    case tgWString:
    case tgUtf8String: {
      QByteArray lenBytes;
      if (!Bytes(4, &lenBytes)) return false;
      // Held in 64 bits so that doubling it for the wide form cannot overflow.
      const qint64 len = qFromLittleEndian<qint32>(lenBytes.constData());
      if (len < 0) return false;
      // The wide form counts UTF-16 units, the other two count bytes: a length of 3 means 6 bytes
      // here for tgWString and 3 otherwise.
      if (!Bytes(tag == tgWString ? 2 * len : len, &b)) return false;
      if (tag == tgLString) {
        *value = QString::fromLatin1(b);
      } else if (tag == tgUtf8String) {
        *value = QString::fromUtf8(b);
      } else {
        // The content may stay unset at first because the loop writes each position.
        QString s(static_cast<qsizetype>(len), Qt::Uninitialized);
        for (qsizetype i = 0; i < len; ++i) s[i] = QChar(qFromLittleEndian<quint16>(b.constData() + 2 * i));
        *value = s;
      }
      return true;
    }
    default:
      return false;
  }
}

bool TCommReader::Boolean(bool* value) {
  quint8 tag = 0;
  if (!Byte(&tag)) return false;
  *value = tag == tgTrue;
  return true;
}

bool TCommReader::StringList(QStringList* values) {
  quint8 tag = 0;
  // A wrong tag returns before the clear, so the caller's list is then untouched. A failure
  // further on leaves the strings read so far.
  if (!Byte(&tag) || tag != tgList) return false;
  values->clear();
  for (;;) {
    if (pos_ >= bytes_.size()) return false;
    // Only peeks at the tag, because String reads its own tag and would miss it if it were
    // consumed here.
    if (static_cast<quint8>(bytes_[pos_]) == tgEndList) {
      ++pos_;
      return true;
    }
    QString s;
    if (!String(&s)) return false;
    values->append(s);
  }
}

// --- writer ---------------------------------------------------------------------------

void TCommWriter::Integer(qint32 value) {
  char b[4];
  // Takes the smallest form that holds the value: 100 becomes the bytes 2, 100 and 300 becomes 3,
  // 0x2C, 0x01, low byte first. 70000 needs tgInt32 and five bytes in all.
  if (value >= -128 && value <= 127) {
    bytes_.append(static_cast<char>(tgInt8));
    bytes_.append(static_cast<char>(value));
  } else if (value >= -32768 && value <= 32767) {
    bytes_.append(static_cast<char>(tgInt16));
    qToLittleEndian<qint16>(static_cast<qint16>(value), b);
    bytes_.append(b, 2);
  } else {
    bytes_.append(static_cast<char>(tgInt32));
    qToLittleEndian<qint32>(value, b);
    bytes_.append(b, 4);
  }
}

void TCommWriter::Integer64(qint64 value) {
  // Values within 32 bits take the ordinary integer forms, so a 5 costs two bytes instead of nine.
  if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()) {
    Integer(static_cast<qint32>(value));
    return;
  }
  char b[8];
  bytes_.append(static_cast<char>(tgInt64));
  qToLittleEndian<qint64>(value, b);
  bytes_.append(b, 8);
}

void TCommWriter::String(const QString& value) {
  char b[4];
  // Seven-bit text has the same bytes in Latin-1 and UTF-8, so the single-byte forms lose nothing.
  if (SevenBit(value)) {
    const QByteArray bytes = value.toLatin1();
    // A length of 255 still fits the one-byte count; 256 characters need the form with a four-byte
    // length. An empty text is just the tag and a 0.
    if (bytes.size() <= 255) {
      bytes_.append(static_cast<char>(tgString));
      bytes_.append(static_cast<char>(bytes.size()));
    } else {
      bytes_.append(static_cast<char>(tgLString));
      qToLittleEndian<qint32>(static_cast<qint32>(bytes.size()), b);
      bytes_.append(b, 4);
    }
    bytes_.append(bytes);
    return;
  }
  const QByteArray utf8 = value.toUtf8();
  bytes_.append(static_cast<char>(tgUtf8String));
  // The length counts encoded bytes, not characters: a single é is written with length 2.
  qToLittleEndian<qint32>(static_cast<qint32>(utf8.size()), b);
  bytes_.append(b, 4);
  bytes_.append(utf8);
}

void TCommWriter::Boolean(bool value) { bytes_.append(static_cast<char>(value ? tgTrue : tgFalse)); }

void TCommWriter::StringList(const QStringList& values) {
  // No count is written; the end tag alone closes the list, so an empty list is the two bytes 1
  // and 0.
  bytes_.append(static_cast<char>(tgList));
  for (const QString& s : values) String(s);
  bytes_.append(static_cast<char>(tgEndList));
}

// --- messages -------------------------------------------------------------------------

bool TComm::LoadFromStream(const QByteArray& bytes, QString* error) {
  // The reason is optional, so a caller that passes no error pointer just gets false.
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.isEmpty()) return fail(QStringLiteral("the message is empty"));
  TCommReader r(bytes);
  qint32 origin = 0;
  if (!r.Integer(&origin)) return fail(QStringLiteral("the header's first value is not a 32-bit integer"));
  // The sign bit is kept as the top bit, so a -1 that was read becomes 4294967295.
  OriginClientId = static_cast<quint32>(origin);
  // The reads run from left to right and stop at the first failure. Fourth returns a reference,
  // which lets a derived class send this value to a field other than ErrorCode.
  if (!r.Integer(&ClientId) || !r.Integer(&Reserved) || !r.Integer(&Fourth()) || !r.String(&ErrorText))
    return fail(QStringLiteral("the header ends or changes kind at byte %1").arg(r.Position()));
  if (!LoadBody(r)) return fail(QStringLiteral("the body ends or changes kind at byte %1").arg(r.Position()));
  return true;
}

// Appends to bytes and keeps what they already hold; Save starts from an empty array to get the
// message alone.
void TComm::SaveToStream(QByteArray& bytes) const {
  TCommWriter w;
  w.Integer64(static_cast<qint64>(OriginClientId));
  w.Integer(ClientId);
  w.Integer(Reserved);
  // The counterpart of Fourth on the reading side; a class that overrides one has to override the
  // other.
  w.Integer(FourthValue());
  w.String(ErrorText);
  SaveBody(w);
  bytes += w.Bytes();
}

QByteArray TComm::Save() const {
  QByteArray bytes;
  SaveToStream(bytes);
  return bytes;
}

QString TTransmission_ID_Channel::ToText() const { return QStringLiteral("Channel = %1").arg(Channel); }
// The channel number is the whole body.
bool TTransmission_ID_Channel::LoadBody(TCommReader& r) { return r.Integer(&Channel); }
void TTransmission_ID_Channel::SaveBody(TCommWriter& w) const { w.Integer(Channel); }

QString TTransmission_Channel_Params::ToText() const {
  const QStringList lines{
      QStringLiteral(" Channel = %1").arg(Channel),
      QStringLiteral(" LocalInterface = %1").arg(LocalInterface),
      QStringLiteral(" LocalPort = %1").arg(LocalPort),
      QStringLiteral(" Codec = %1").arg(Codec),
      QStringLiteral(" Payload = %1").arg(Payload),
      QStringLiteral(" PacketTime = %1").arg(PacketTime),
      QStringLiteral(" JitterMin = %1").arg(JitterMin),
      QStringLiteral(" JitterMax = %1").arg(JitterMax),
      QStringLiteral(" SoundDeviceIN = %1").arg(SoundDeviceIN),
      QStringLiteral(" SoundDeviceOUT = %1").arg(SoundDeviceOUT),
      QStringLiteral(" SoundCardBufferDepth = %1").arg(SoundCardBufferDepth),
      QStringLiteral(" OutputVolume = %1").arg(OutputVolume),
      QStringLiteral(" ChannelIndex = %1").arg(ChannelIndex),
  };
  // Lines are parted by a bare carriage return, with none after the last.
  return lines.join(QLatin1Char('\r'));
}

bool TTransmission_Channel_Params::LoadBody(TCommReader& r) {
  // The order of this chain is the order of the fields in the bytes, and SaveBody repeats it.
  // Adjacent integers carry no hint of their meaning, so swapping two of them in one method would
  // mix up their values without any failure.
  return r.Integer(&Channel) && r.String(&LocalInterface) && r.Integer(&LocalPort) && r.String(&Codec) &&
         r.Integer(&Payload) && r.Integer(&PacketTime) && r.Integer(&JitterMin) && r.Integer(&JitterMax) &&
         r.String(&SoundDeviceIN) && r.String(&SoundDeviceOUT) && r.Integer(&SoundCardBufferDepth) &&
         r.Integer(&OutputVolume) && r.Integer(&ChannelIndex);
}

void TTransmission_Channel_Params::SaveBody(TCommWriter& w) const {
  w.Integer(Channel);
  w.String(LocalInterface);
  w.Integer(LocalPort);
  w.String(Codec);
  w.Integer(Payload);
  w.Integer(PacketTime);
  w.Integer(JitterMin);
  w.Integer(JitterMax);
  w.String(SoundDeviceIN);
  w.String(SoundDeviceOUT);
  w.Integer(SoundCardBufferDepth);
  w.Integer(OutputVolume);
  w.Integer(ChannelIndex);
}

QString TTransmission_Channel_Connection::ToText() const {
  return QStringLiteral(" Channel = %1\r RemotePeer = %2\r Direction = %3").arg(Channel).arg(RemotePeer).arg(Direction);
}
bool TTransmission_Channel_Connection::LoadBody(TCommReader& r) {
  // Stops at the first field that fails; RemotePeer and Direction then keep their former values.
  return r.Integer(&Channel) && r.String(&RemotePeer) && r.Integer(&Direction);
}
void TTransmission_Channel_Connection::SaveBody(TCommWriter& w) const {
  w.Integer(Channel);
  w.String(RemotePeer);
  w.Integer(Direction);
}

QString TTransmission_Device_Volume::ToText() const {
  return QStringLiteral("Device = %1, Volume = %2").arg(Device).arg(Volume);
}
// The device name comes first here, unlike the bodies that begin with a channel number.
bool TTransmission_Device_Volume::LoadBody(TCommReader& r) { return r.String(&Device) && r.Integer(&Volume); }
void TTransmission_Device_Volume::SaveBody(TCommWriter& w) const {
  w.String(Device);
  w.Integer(Volume);
}

QString TTransmission_Packets_Channel::ToText() const {
  return QStringLiteral("Channel = %1, Packets = %2").arg(Channel).arg(Packets);
}
bool TTransmission_Packets_Channel::LoadBody(TCommReader& r) {
  qint32 packets = 0;
  if (!r.Integer(&Channel) || !r.Integer(&packets)) return false;
  Packets = packets;
  return true;
}
void TTransmission_Packets_Channel::SaveBody(TCommWriter& w) const {
  w.Integer(Channel);
  w.Integer64(Packets);
}

QString TTransmission_Channel_IsConnected::ToText() const {
  return QStringLiteral("Channel = %1 Connection = %2")
      .arg(Channel)
      .arg(Connected ? QStringLiteral("ON") : QStringLiteral("OFF"));
}
bool TTransmission_Channel_IsConnected::LoadBody(TCommReader& r) {
  return r.Integer(&Channel) && r.Boolean(&Connected);
}
void TTransmission_Channel_IsConnected::SaveBody(TCommWriter& w) const {
  w.Integer(Channel);
  w.Boolean(Connected);
}

QString TTransmission_Last_Error::ToText() const { return QString::number(LastError); }

QString TTransmissionLibraryStringListValues::ToText() const {
  QString text;
  // Each value ends with a line break, the last one included; an empty list gives an empty text.
  for (const QString& s : Values) text += s + QStringLiteral("\r\n");
  return text;
}
bool TTransmissionLibraryStringListValues::LoadBody(TCommReader& r) {
  // StringList clears its target only after it has seen the list tag, so this keeps values of an
  // earlier load from surviving a failed one.
  Values.clear();
  return r.StringList(&Values);
}
void TTransmissionLibraryStringListValues::SaveBody(TCommWriter& w) const { w.StringList(Values); }

}  // namespace talmaro
