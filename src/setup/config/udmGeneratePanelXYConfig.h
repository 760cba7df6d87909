#pragma once
// The XY panel generator: turns the book's panel tables (panels, their
// users, pages, keys, lines, salvos and macros) into the eight panel files
// "xypanels.cfg", "pusers.cfg", "pgroups.cfg", "ppages.cfg",
// "puserinputs.cfg", "puseroutputs.cfg", "pusermacros.cfg" and
// "pusersalvos.cfg", and writes the users' and groups' hardware numbers back
// into the book. It runs inside a configuration build, after the logic lines
// and the actions exist; it reads them through the build's panel source.

#include "setup/config/MxLogicLines.h"
#include "setup/config/MxPanels.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace talmaro {

class TdmSQLEngine;

// What the panel generator reads of the configuration being built.
class IPanelConfigSource {
 public:
  virtual ~IPanelConfigSource() = default;
  virtual const TMxLInputList& LInputs() const = 0;
  virtual const TMxLOutputList& LOutputs() const = 0;
  // The number of the macro's action in "actions.cfg", -1 when it has none.
  virtual int GetMacroAction(int idMacro) const = 0;
  // The number of the salvo's take (Release false) or release action, 0 when
  // it has none.
  virtual int GetSalvoAction(int idSalvo, bool release) const = 0;
};

class TdmGeneratePanelXYConfig {
 public:
  // Reads the book through the engine's book connection (which reaches the
  // kernel's users, groups, profiles, panels and frames as well).
  explicit TdmGeneratePanelXYConfig(const IPanelConfigSource& source, TdmSQLEngine* engine);
  ~TdmGeneratePanelXYConfig();
  TdmGeneratePanelXYConfig(const TdmGeneratePanelXYConfig&) = delete;
  TdmGeneratePanelXYConfig& operator=(const TdmGeneratePanelXYConfig&) = delete;

  // Builds the eight lists anew. Database errors pass to the caller (the
  // user's group lookup excepted, which gives group 0).
  void Generate();
  // Saves every list that was built, with Host set, in the controller's
  // order.
  void SaveFiles();
  // Writes each user's and group's hardware number (its position in
  // "pusers.cfg" / "pgroups.cfg") into the book.
  void UpdateHardwareIds();

  // 1-based position of the line in the build's logic input or output list,
  // 0 when it is not there.
  int LogicInputNumber(int idLogicLine) const;
  int LogicOutputNumber(int idLogicLine) const;
  // 1-based position in the panel or user list, -1 when absent.
  int PanelNumber(int idXYPanel) const;
  int UserNumber(int idUser) const;

  // The lists; none before the first Generate.
  TMxXYPanelList* XYPanels() const { return xyPanels_.get(); }
  TMxUserList* Users() const { return users_.get(); }
  TMxPGroupList* Groups() const { return groups_.get(); }
  TMxPUserInputList* UserInputs() const { return userInputs_.get(); }
  TMxPUserOutputList* UserOutputs() const { return userOutputs_.get(); }
  TMxPUserMacroList* UserMacros() const { return userMacros_.get(); }
  TMxPUserSalvoList* UserSalvos() const { return userSalvos_.get(); }
  TMxPPageList* Pages() const { return pages_.get(); }

  // The frame address given to every list as Host, and the two events handed
  // to every list the module creates.
  QString Host;
  TGenerateObject::TWriteEvent OnWrite;
  TGenerateObject::TGetFileNameEvent OnGetFileName;

 private:
  template <class TList>
  std::unique_ptr<TList> NewList() const;
  QSqlDatabase Book() const;
  void BuildGroups();
  void BuildUsers();
  void BuildPanels();
  void AddPages(int panelNumber, int userNumber, QSqlQuery& rows);
  int KeyValue(int keyType, int idAction) const;
  int UserGroupNumber(int idUser) const;
  int OperatePriority(const QVariant& idAccessProfile) const;
  // Runs Sql (bound to the panel id and the user id) for every panel user
  // that is in the user list, calling Row with the panel number, the user
  // number and the first column of each row.
  void ForEachPanelUserRow(const QString& sql, const std::function<void(int, int, int)>& row) const;

  const IPanelConfigSource& source_;
  TdmSQLEngine* engine_;
  std::unique_ptr<TMxXYPanelList> xyPanels_;
  std::unique_ptr<TMxUserList> users_;
  std::unique_ptr<TMxPGroupList> groups_;
  std::unique_ptr<TMxPUserInputList> userInputs_;
  std::unique_ptr<TMxPUserOutputList> userOutputs_;
  std::unique_ptr<TMxPUserMacroList> userMacros_;
  std::unique_ptr<TMxPUserSalvoList> userSalvos_;
  std::unique_ptr<TMxPPageList> pages_;
};

}  // namespace talmaro
