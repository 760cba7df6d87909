/*
 * Holds the records of the panel configuration and the lists that write them. A list passes its
 * file name to the base class and supplies the text through GetLines, one line per record. The
 * four user assignment files share one record type and one writer, and their classes differ just
 * in file and class name.
 */
#pragma once
// Writers of the XY panel and panel-user files: "xypanels.cfg",
// "pusers.cfg", "pgroups.cfg", "ppages.cfg", "puserinputs.cfg",
// "puseroutputs.cfg", "pusermacros.cfg" and "pusersalvos.cfg".

#include "setup/config/GenerateObject.h"

#include <array>

namespace talmaro {

// The line carries the list position and the name; idGroup and IdHw are not written, so reordering
// the list changes the written numbers.
class TMxPGroup {
 public:
  int idGroup = 0;
  QString Name;
  int IdHw = 0;  // 1-based position in the group list
};

class TMxPGroupList : public TRecordList<TMxPGroup> {
 public:
  TMxPGroupList() : TRecordList(QStringLiteral("pgroups.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxPGroupList"); }
};

// IdUser, Description and IdHw are not written. The number in the file is the position in the
// list, so anything that refers to a user by number depends on the list order.
class TMxUser {
 public:
  int IdUser = 0;
  QString UserName;
  QString Description;
  int OperatePriority = 0;
  QString Password;  // plain text, as the panels compare it
  int GroupNumber = 0;
  int IdHw = 0;
};

class TMxUserList : public TRecordList<TMxUser> {
 public:
  TMxUserList() : TRecordList(QStringLiteral("pusers.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxUserList"); }
};

class TMxXYPanel {
 public:
  int idXYPANEL = 0;
  QString Name;
  QString IP;
  QString FrameName;
  QString Mask, Gateway;  // not written
  // Written as the last field group of the panel's line, after name, frame name and address.
  TCustomIntegerList Users;
};

class TMxXYPanelList : public TRecordList<TMxXYPanel> {
 public:
  TMxXYPanelList() : TRecordList(QStringLiteral("xypanels.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxXYPanelList"); }
};

class TMxPPage {
 public:
  // Sizes both arrays and bounds the index in SetKey, so the three stay in step; it also sets how
  // many comma-separated entries a page line has.
  static constexpr int kKeys = 12;
  int PanelNumber = 0;
  int UserNumber = 0;
  int idPanelPageType = 0;
  // Both arrays start as zeros. The 255 for type 0 comes from SetKey alone, so a key never set
  // keeps type 0.
  std::array<int, kKeys> KeyValues{};
  std::array<int, kKeys> KeyTypes{};
  // Stores one key: a value of -1 turns its type into 0, and a type 0 is
  // stored as 255.
  void SetKey(int index, int type, int value);
};

class TMxPPageList : public TRecordList<TMxPPage> {
 public:
  TMxPPageList() : TRecordList(QStringLiteral("ppages.cfg")) {}
  QStringList GetLines() const override;
  QString ClassName() const override { return QStringLiteral("TMxPPageList"); }
};

class TMxPanelUserIO {
 public:
  int PanelNumber = 0;
  int UserNumber = 0;
  int Value = 0;
  int Value2 = -1;  // written only when set (salvos)
};

// GetLines is shared by the four lists below, so a change to the line format reaches all four
// files.
class TMxUserIOList : public TRecordList<TMxPanelUserIO> {
 public:
  using TRecordList::TRecordList;
  QStringList GetLines() const override;
};

class TMxPUserInputList : public TMxUserIOList {
 public:
  TMxPUserInputList() : TMxUserIOList(QStringLiteral("puserinputs.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxPUserInputList"); }
};
class TMxPUserOutputList : public TMxUserIOList {
 public:
  TMxPUserOutputList() : TMxUserIOList(QStringLiteral("puseroutputs.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxPUserOutputList"); }
};
class TMxPUserMacroList : public TMxUserIOList {
 public:
  TMxPUserMacroList() : TMxUserIOList(QStringLiteral("pusermacros.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxPUserMacroList"); }
};
class TMxPUserSalvoList : public TMxUserIOList {
 public:
  TMxPUserSalvoList() : TMxUserIOList(QStringLiteral("pusersalvos.cfg")) {}
  QString ClassName() const override { return QStringLiteral("TMxPUserSalvoList"); }
};

}  // namespace talmaro
