#pragma once
// Writers of the action and GPIO files: "actions.cfg", "lactions.cfg",
// "gpi.cfg", "gpo.cfg" and "pactionname.cfg".

#include "setup/config/GenerateObject.h"

#include <variant>

namespace talmaro {

// One GPO step of an action.
class TMxGPIOData {
 public:
  int IdLogicIOResource = 0;  // not written
  int GPONumber = 0;          // 1-based in "gpo.cfg" (or the satellite's list)
  int ActivationMode = 0;     // as written: the stored mode minus 1
  int Duration = 0;
  int State = 0;
  int IdHwFrame = 0;
};
class TMxGPOData : public TMxGPIOData {
 public:
  QString CfgText() const;
};

// One crosspoint of a salvo, in logic and physical terms.
class TMxActionCrossPoint {
 public:
  TMxActionCrossPoint() = default;
  TMxActionCrossPoint(int inputTdm, int outputTdm, int inputHw, int outputHw, quint8 connect)
      : InputTdm(inputTdm), OutputTdm(outputTdm), InputHw(inputHw), OutputHw(outputHw), Connect(connect) {}
  int InputTdm = 0;   // 1-based position in "inputs.cfg"
  int OutputTdm = 0;  // 1-based position in "outputs.cfg"
  int InputHw = 0;    // 0-based logic input
  int OutputHw = 0;   // 0-based logic output
  quint8 Connect = 0;
  QString CfgText() const;
};

class TMxSalvoData : public std::vector<TMxActionCrossPoint> {
 public:
  QString CfgText() const;
};

class TMxActionAction {
 public:
  int ActionNumber = 0;
};

// One step of a macro: a salvo (kind 0) or a call of another action (1).
class TMxMacroItem {
 public:
  int Kind = 0;
  TMxSalvoData Salvo;
  TMxActionAction Action;
};

class TMxMacroData : public std::vector<TMxMacroItem> {
 public:
  QString CfgText() const;
};

using TMxActionPart = std::variant<std::monostate, TMxGPOData, TMxSalvoData, TMxMacroData>;

class TMxAction {
 public:
  int Kind = 0;  // 0 GPO step, 1 salvo, 2 macro
  TMxActionPart Part;
  int Phase = 0;
  int IdObject = 0;
  int ObjectType = 0;
};

class TMxActionList : public TRecordList<TMxAction> {
 public:
  TMxActionList() : TRecordList(QStringLiteral("actions.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxActionList"); }
  // 1-based number of the first matching action, -1 when none.
  int IndexOfObject(int idObject, int objectType) const;
  int IndexOfObjectPhase(int idObject, int objectType, int phase) const;
};

// One crosspoint of a logic salvo.
class TMxLogicActionCrossPoint {
 public:
  TMxLogicActionCrossPoint() = default;
  TMxLogicActionCrossPoint(int inputHw, int outputHw, int connected, int protect)
      : InputHw(inputHw), OutputHw(outputHw), Connected(connected), Protect(protect) {}
  int InputHw = 0;
  int OutputHw = 0;
  int Connected = 0;  // 0 release, 1 connect, 2 no change
  int Protect = 0;    // 0, 1, 2
  QString CfgText() const;
};

class TMxLogicSalvoData : public std::vector<TMxLogicActionCrossPoint> {
 public:
  QString CfgText() const;
};

class TMxLogicActionAction {
 public:
  int ActionNumber = 0;
};

class TMxLogicMacroItem {
 public:
  int Kind = 0;
  TMxLogicSalvoData Salvo;
  TMxLogicActionAction Action;
};

class TMxLogicMacroData : public std::vector<TMxLogicMacroItem> {
 public:
  QString CfgText() const;
};

class TMxLogicAction {
 public:
  int ActionNumber = 0;
  int Kind = 0;  // 1 salvo, 2 macro; other kinds carry no part
  std::variant<std::monostate, TMxLogicSalvoData, TMxLogicMacroData> Part;
  int Phase = 0;
  int IdObject = 0;
};

class TMxLogicActionList : public TRecordList<TMxLogicAction> {
 public:
  TMxLogicActionList() : TRecordList(QStringLiteral("lactions.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxLogicActionList"); }
};

// One general-purpose input or output.
class TMxGPIO {
 public:
  virtual ~TMxGPIO() = default;
  int Number = 0;
  int Pin = 0;
  int Card = 0;  // rack slot minus 1
  int IdIOResource = 0;
};
class TMxGPI : public TMxGPIO {
 public:
  int Reserved = 0;
};
class TMxGPO : public TMxGPIO {};

class TMxGPList : public TRecordList<TMxGPIO> {
 public:
  using TRecordList::TRecordList;
  QStringList GetLines() const override;

 protected:
  virtual bool IsInput() const = 0;
};

class TMxGPIList : public TMxGPList {
 public:
  TMxGPIList() : TMxGPList(QStringLiteral("gpi.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxGPIList"); }

 protected:
  bool IsInput() const override { return true; }
};

class TMxGPOList : public TMxGPList {
 public:
  TMxGPOList() : TMxGPList(QStringLiteral("gpo.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxGPOList"); }

 protected:
  bool IsInput() const override { return false; }
};

class TMXActionName {
 public:
  bool Confirmation = false;
  int ActionNumber = 0;
  QString Name;
};

class TMXActionNameList : public TRecordList<TMXActionName> {
 public:
  TMXActionNameList() : TRecordList(QStringLiteral("pactionname.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMXActionNameList"); }
};

}  // namespace talmaro
