#pragma once
// Writers of the control-unit and local panel files: "cu.cfg", "vcu.cfg",
// "vccu.cfg", "is.cfg", "talkover.cfg", "cu_password.cfg" and "local.cfg".

#include "setup/config/GenerateObject.h"

#include <array>

namespace talmaro {

// A line reference that is not set.
inline constexpr int kNoLine = 65535;

class TMxCU {
 public:
  static constexpr int kKeys = 21;
  static constexpr int kVCUs = 4;
  static constexpr int kExtraLines = 3;

  TMxCU();
  int IdCU = 0;
  int Interface = 0;
  int Slot = 0;
  std::array<int, kVCUs> VCU{};
  // Mutable: writing the file marks named-less keys with a line as "***".
  mutable std::array<QString, kKeys> KeyNames;
  std::array<int, kKeys> KeyLines{};
  std::array<int, kExtraLines> ExtraLines{};
  QString Name;
  QString Status;
  bool Guest = false;
  bool IsLine = false;  // not written
  int Position = 0;

  // Indexes count from 1; others are ignored.
  void SetVCU(int index, int value);
  void SetKeyLine(int index, int value);
  void SetKeyName(int index, const QString& text);
  void SetExtraLine(int index, int value);

  // Panel settings of a unit without stored status.
  static QString DefaultStatus(int krw, bool guest, bool isLine);
};

class TMxCUList : public TRecordList<TMxCU> {
 public:
  TMxCUList() : TRecordList(QStringLiteral("cu.cfg")) {}
  // Also writes "***" into every empty key name whose key has a line.
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxCUList"); }
};

class TMxVCU {
 public:
  int IdVCU = 0;
  QString Prg_name, CC_name;
  int PrgGo = kNoLine, PrgReturnGo = kNoLine, PrgFeedback = kNoLine;
  int CCGo = kNoLine, CCReturnGo = kNoLine, CCFeedback = kNoLine;
  int TalkbackGo = kNoLine, TalkbackFeedback = kNoLine;
  int IS1 = kNoLine, IS2 = kNoLine;
  int is_gain = 0;
};

class TMxVCUList : public TRecordList<TMxVCU> {
 public:
  TMxVCUList() : TRecordList(QStringLiteral("vcu.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxVCUList"); }
};

class TMxVCCU {
 public:
  int Number = 0;
  int Line = kNoLine;
  QString Address;
  int Channel = 0;
};

class TMxVCCUList : public TRecordList<TMxVCCU> {
 public:
  TMxVCCUList() : TRecordList(QStringLiteral("vccu.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxVCCUList"); }
};

class TMxIS {
 public:
  int Slot = 0;
  int IDL = 0, LeftLine = kNoLine, LeftReturnLine = kNoLine;
  int IDR = 0, RightLine = kNoLine, RightReturnLine = kNoLine;
};

class TMxISList : public TRecordList<TMxIS> {
 public:
  TMxISList() : TRecordList(QStringLiteral("is.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxISList"); }
};

class TMxTalkover {
 public:
  int PrgLine = kNoLine;
  int SecondPrgLine = kNoLine;
};

class TMxTalkoverList : public TRecordList<TMxTalkover> {
 public:
  TMxTalkoverList() : TRecordList(QStringLiteral("talkover.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxTalkoverList"); }
};

// The units' access code, written as the controller reads it.
class TMxCUPassword {
 public:
  QString Password;
};

class TMxCUPasswordList : public TRecordList<TMxCUPassword> {
 public:
  TMxCUPasswordList() : TRecordList(QStringLiteral("cu_password.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxCUPasswordList"); }
};

class TMxLocalPanel {
 public:
  int ConflictAction = 0;
  QString Name;
  int Priority = 1;
  int ActionNumber = 0;
};

class TMxLocalPanelList : public TRecordList<TMxLocalPanel> {
 public:
  TMxLocalPanelList() : TRecordList(QStringLiteral("local.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxLocalPanelList"); }
};

}  // namespace talmaro
