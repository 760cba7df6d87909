#pragma once
// The messages exchanged with the external audio server through the data
// block of the channel "LRM_VoIPDLL": a header of five values and a body, as
// a sequence of tagged values. The writer puts the message's kind into the
// write's ExtraInfo. Text outside 7 bits travels as UTF-8; the single-byte
// forms are read as Latin-1, this system's stand-in for the ANSI code page.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace talmaro {

enum TAudioKind : int {
  akChannelParams = 2,
  akCreateChannel = 3,
  akDeleteChannel = 4,
  akConnectChannel = 5,
  akDisconnectChannel = 6,
  akDeviceVolume = 7,
  akDeviceVolume2 = 8,
  akChannelPackets = 9,
  akChannelIsConnected = 10,
  akHello = 11,
  akClose = 12,
  akLastError = 13,
  akCodecList = 16,
  akInterfaceList = 17,
  akInputDeviceList = 18,
  akOutputDeviceList = 19,
};

// Reads tagged values from bytes; every read answers false, and reads no
// further, once a tag is wrong or the bytes end.
class TCommReader {
 public:
  explicit TCommReader(const QByteArray& bytes) : bytes_(bytes) {}
  bool Integer(qint32* value);
  bool String(QString* value);
  bool Boolean(bool* value);
  bool StringList(QStringList* values);
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  qsizetype Position() const { return pos_; }

 private:
  bool Byte(quint8* value);
  bool Bytes(qsizetype count, QByteArray* out);
  const QByteArray bytes_;  // shared, so a temporary passed in stays alive
  qsizetype pos_ = 0;
};

class TCommWriter {
 public:
  void Integer(qint32 value);
  // A 64-bit field: tag 19 only outside the 32-bit range.
  void Integer64(qint64 value);
  void String(const QString& value);
  void Boolean(bool value);
  void StringList(const QStringList& values);
  const QByteArray& Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

class TComm {
 public:
  virtual ~TComm() = default;
  quint32 OriginClientId = 0;
  qint32 ClientId = 0;
  qint32 Reserved = 0;
  qint32 ErrorCode = 0;
  QString ErrorText;

  virtual QString ToText() const = 0;
  // Reads the header and the body from Bytes. False, with the reason in
  // Error, when the bytes are empty or end or change tag before the last
  // field; the fields read until then are replaced, the rest keep their
  // former values, so the caller drops the message.
  bool LoadFromStream(const QByteArray& bytes, QString* error = nullptr);
  // Writes the header and the body.
  void SaveToStream(QByteArray& bytes) const;
  QByteArray Save() const;
  bool HasError() const { return ErrorCode != 0; }

 protected:
  virtual bool LoadBody(TCommReader& r) = 0;
  virtual void SaveBody(TCommWriter& w) const = 0;
  // The fourth header value.
  virtual qint32& Fourth() { return ErrorCode; }
  virtual qint32 FourthValue() const { return ErrorCode; }
};

class TTransmission_ID_Channel : public TComm {
 public:
  qint32 Channel = 0;
  QString ToText() const override;

 protected:
  bool LoadBody(TCommReader& r) override;
  void SaveBody(TCommWriter& w) const override;
};

class TTransmission_Channel_Params : public TComm {
 public:
  qint32 Channel = 0;
  QString LocalInterface;
  qint32 LocalPort = 0;
  QString Codec;
  qint32 Payload = 0;
  qint32 PacketTime = 0;
  qint32 JitterMin = 0;
  qint32 JitterMax = 0;
  QString SoundDeviceIN;
  QString SoundDeviceOUT;
  qint32 SoundCardBufferDepth = 0;
  qint32 OutputVolume = 0;
  qint32 ChannelIndex = 0;
  QString ToText() const override;

 protected:
  bool LoadBody(TCommReader& r) override;
  void SaveBody(TCommWriter& w) const override;
};

class TTransmission_Channel_Connection : public TComm {
 public:
  qint32 Channel = 0;
  QString RemotePeer;
  qint32 Direction = 0;
  QString ToText() const override;

 protected:
  bool LoadBody(TCommReader& r) override;
  void SaveBody(TCommWriter& w) const override;
};

class TTransmission_Device_Volume : public TComm {
 public:
  QString Device;
  qint32 Volume = 0;
  QString ToText() const override;

 protected:
  bool LoadBody(TCommReader& r) override;
  void SaveBody(TCommWriter& w) const override;
};

class TTransmission_Packets_Channel : public TComm {
 public:
  qint32 Channel = 0;
  qint64 Packets = 0;
  QString ToText() const override;

 protected:
  bool LoadBody(TCommReader& r) override;
  void SaveBody(TCommWriter& w) const override;
};

class TTransmission_Channel_IsConnected : public TComm {
 public:
  qint32 Channel = 0;
  bool Connected = false;
  QString ToText() const override;

 protected:
  bool LoadBody(TCommReader& r) override;
  void SaveBody(TCommWriter& w) const override;
};

// The server's last error code travels in the fourth header value, so this
// message never counts as an error.
class TTransmission_Last_Error : public TComm {
 public:
  qint32 LastError = 0;
  QString ToText() const override;

 protected:
  bool LoadBody(TCommReader&) override { return true; }
  void SaveBody(TCommWriter&) const override {}
  qint32& Fourth() override { return LastError; }
  qint32 FourthValue() const override { return LastError; }
};

class TTransmissionLibraryStringListValues : public TComm {
 public:
  QStringList Values;
  QString ToText() const override;

 protected:
  bool LoadBody(TCommReader& r) override;
  void SaveBody(TCommWriter& w) const override;
};

}  // namespace talmaro
