#pragma once
// Writers of the frame hardware files: "back.cfg" (main and satellite
// frame), "mac.cfg", "groups.cfg", "subframes.cfg" and the satellite list.

#include "common/CardData.h"
#include "setup/config/GenerateObject.h"
#include "setup/config/MxActions.h"
#include "setup/config/MxLines.h"
#include "setup/config/MxLogicLines.h"
#include "setup/config/MxSettings.h"

#include <variant>

namespace talmaro {

using TCardData =
    std::variant<std::monostate, TQX401Data, TQX402Data, TQX403Data, TQX408_409Data, TQX411_12Data, TQX413Data,
                 TQX414Data, TQX415Data, TQX416Data, TQX417Data, TQX418Data, TQX419Data, TQXRVLNData>;

// The backup fields every settings record but the router card's carries;
// null for the others.
TCardBackup* BackupPart(TCardData& data);

// Card fields of a board line for that controller generation; empty for a
// board without card data.
QString CardCfgText(const TCardData& data, bool controllerV2);

// TDM start of a backup card, which owns no TDM positions.
inline constexpr int kBackupTdmStart = 65535;

// One card of the main frame.
class TMxBack {
 public:
  virtual ~TMxBack() = default;
  int IdBoard = 0;
  int Slot = 0;  // rack slot minus 1
  int Model = 0;
  int TDMStart = 0;
  TCardData CardData;
};

// One card of a satellite frame, with what the satellite build needs of it:
// the satellite's index, the card's line counts and, for a MADI card in
// satellite mode, the link numbers its crosspoints are drawn from.
class TMxRemote : public TMxBack {
 public:
  int SatelliteIndex = 0;
  int LinkOffset = 0;
  int LinkEnd = 0;
  int NumInputs = 0;
  int NumOutputs = 0;
  bool Backup = false;
};

class TMxBackList : public TRecordList<TMxBack> {
 public:
  TMxBackList() : TRecordList(QStringLiteral("back.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxBackList"); }

  // Mirrors the cards into the switching database: each card's board row,
  // then the card rows of the families the database knows.
  void SaveToJQD(IJQDExport& jqd) const;
  // Copies the satellite links (offset and slave-synch flag of both
  // interfaces) of the MADI card with that board id into Target; nothing for
  // board id -1, an unknown board or a card of another family.
  void CopyMadiLink(int boardId, TQX411_12Data& target) const;
  // Sets one satellite link of the MADI card with that board id: interface 1
  // its offset and slave-synch flag, any other interface the second offset
  // and, as second flag, Flag or the first flag. Nothing for board id -1, an
  // unknown board or a card of another family.
  void SetMadiLink(int boardId, int interface, int value, bool flag);

  // The controller generation is above 1: the card fields are written for
  // it. Set by the generator from its own flag.
  bool ControllerV2 = true;

 protected:
  // Models whose card fields a frame of this kind writes.
  virtual bool WritesCardFields(int model) const;
};

class TMxRemoteList : public TMxBackList {
 public:
  QString ClassName() const override { return QStringLiteral("TMxRemoteList"); }

 protected:
  bool WritesCardFields(int model) const override;
};

// Models whose card data hands rows to the switching database.
bool ExportsCardRows(int model);

// One MAC row of a network card.
class TMxMAC {
 public:
  int Slot = 0;  // 0-based
  int Interface = 0;
  QString Mac;
  // Left-padded with "0" to 12 characters.
  void SetAddress(const QString& text) { Mac = PadMac(text); }
  // Interface of a stored MAC row: 0 below number 9, else 1.
  static int InterfaceOf(int idNumber) { return idNumber < 9 ? 0 : 1; }
};

class TMxMACList : public TRecordList<TMxMAC> {
 public:
  TMxMACList() : TRecordList(QStringLiteral("mac.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxMACList"); }
};

// One backup group: its cards' 0-based slots joined by "#".
class TMxGroup {
 public:
  int Model = 0;
  int BackupGroup = 0;
  QString Text;
};

class TMxGroupList : public TRecordList<TMxGroup> {
 public:
  TMxGroupList() : TRecordList(QStringLiteral("groups.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxGroupList"); }
  void AddToGroup(int model, int slot, int group);
};

// The addresses of one satellite frame joined to the main frame.
class TMxSubFrame {
 public:
  int IdRack = 0;
  QString ClusterIP, IP1, IP2;
};

class TMxSuframeList : public TRecordList<TMxSubFrame> {
 public:
  TMxSuframeList() : TRecordList(QStringLiteral("subframes.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxSuframeList"); }
};

// One satellite frame and its own board list.
class TMxSatellite {
 public:
  int IdRack = 0;
  QString Address;
  int MadiMode = 0;  // link mode: 1 transport, 2 satellite mode; 0 when none
  bool SatelliteMode = false;
  bool SendReturn = false;
  int LinkLineCount = 0;
  QString Name;
  int IdRackSubFrame = 0;
  // The satellite's own files.
  TMxRemoteList Backs;
  TMxCrossPointList CrossPoints;
  TMxLCrossPointList LCrossPoints;
  TMxDSPList DSPs;
  TMxSizeList Size;
  TMxVersionList Version;
  TMxInputList Inputs;
  TMxOutputList Outputs;
  TMxGPIList GPI;
  TMxGPOList GPO;
  TMxIPACTList IPs;
  // The satellite's own files that the build filled, in save order.
  std::vector<TGenerateObject*> Writers();
  // The cluster address, or the first one when it is empty or "0.0.0.0".
  static QString AddressOf(const QString& clusterIP, const QString& ip1);
};

class TMxSatelliteList : public TRecordList<TMxSatellite> {
 public:
  TMxSatelliteList() : TRecordList(QStringLiteral("satellites.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxSatelliteList"); }
};

}  // namespace talmaro
