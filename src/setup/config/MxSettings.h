#pragma once
// Writers of the frame settings files: "matrix.cfg", "size.cfg",
// "version.cfg", "log.cfg", "ipact.cfg", "knownClients", "voip.cfg" and
// "CONFIG.NEW".

#include "setup/config/GenerateObject.h"
#include "transfer/NewConfigMarker.h"

#include <QDateTime>

namespace talmaro {

// The one record of "matrix.cfg".
class TMxMatrix {
 public:
  int Stamp = 0;
  int LogicInputs = 0;
  int LogicOutputs = 0;
  int LinkMode = 0;
  QString MasterAddress;
  int IdRack = 0;
  bool ExternalResource1 = false;
  QString NTPServerIP;  // "0.0.0.0" is written empty
  int NTPPoolInterval = 0;
  bool LocalNTPServer = false;
  QString TimeZone = QStringLiteral("UTC00");
  int DSPVersion = 1;
  bool LocalPanels = false;
  int CUPanelPosition = 0;  // field 15 is true when this is at least 1
  QString Name;             // cut to 16 characters
  int OptimizedCodecs = 0;
  int AlarmLog = 1;
  QString McIP;  // "0.0.0.0" is written empty
  int McPort = 0;
};

class TMxMatrixList : public TRecordList<TMxMatrix> {
 public:
  TMxMatrixList() : TRecordList(QStringLiteral("matrix.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxMatrixList"); }
};

class TMxSize {
 public:
  int Size = 512;
  // 512 for at most 512 outputs, else 1024.
  static int ForOutputs(int outputCount) { return outputCount <= 512 ? 512 : 1024; }
};

class TMxSizeList : public TRecordList<TMxSize> {
 public:
  TMxSizeList() : TRecordList(QStringLiteral("size.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxSizeList"); }
};

class TMxVersion {
 public:
  QString Version;
};

class TMxVersionList : public TRecordList<TMxVersion> {
 public:
  TMxVersionList() : TRecordList(QStringLiteral("version.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxVersionList"); }

  // The controller generation is above 1, as the file says; set by the
  // generator from its own flag.
  bool ControllerV2 = true;
};

// What the controller logs, from the book's SystemLog row.
class TMxLOG : public TGenerateObject {
 public:
  TMxLOG() : TGenerateObject(QStringLiteral("log.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxLOG"); }

  bool Active = false;
  QString Data;  // names of the enabled items
};

// The frame's own IP settings.
class TMxIPACT {
 public:
  QString IP1, IP2, ClusterIP, Gateway, IPMask;
};

// An address as "%d.%d.%d.%d"; empty or "..." gives "0.0.0.0".
QString NormalizeAddress(const QString& text);
// As NormalizeAddress, but an empty, "..." or "0.0.0.0" mask is empty.
QString NormalizeMask(const QString& text);

class TMxIPACTList : public TRecordList<TMxIPACT> {
 public:
  TMxIPACTList() : TRecordList(QStringLiteral("ipact.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxIPACTList"); }
};

// The master frame a satellite accepts.
class TMxKnownClients : public TGenerateObject {
 public:
  explicit TMxKnownClients(QString text) : TGenerateObject(QStringLiteral("knownClients")), Text(std::move(text)) {}
  QStringList GetLines() const override { return {Text}; }
  QString ClassName() const override { return QStringLiteral("TMxKnownClients"); }
  QString Text;
};

// One VoIP channel.
class TMxVoIp {
 public:
  int Slot = 0;
  int Channel = 0;
  int Codec = 1;  // as written: the book's codec plus 1
  int LocalPort = 0;
  QString IPin;  // "0.0.0.0" is written empty
  int PortIn = 0;
  int TDMIn = 65535;
  QString IPout;
  int PortOut = 0;
  int TDMOut = 65535;
};

class TMxVOipList : public TRecordList<TMxVoIp> {
 public:
  static constexpr int kChannelsPerCard = 20;
  TMxVOipList() : TRecordList(QStringLiteral("voip.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxVOipList"); }
  // Appends the twenty default channels of one card. codec is stored as given:
  // the caller passes the written value (the book's codec plus 1), as it does
  // the slot.
  void AddVoIPCard(int slot, int codec, int firstPort);
};

// Time stamp of the configuration, written last (the marker's line).
class TMxNewConfig : public TGenerateObject {
 public:
  TMxNewConfig() : TGenerateObject(NewConfigFileName()) {}
  QStringList GetLines() const override { return {NewConfigLine(Time)}; }
  QString ClassName() const override { return QStringLiteral("TMxNewConfig"); }
  QDateTime Time;
};

}  // namespace talmaro
