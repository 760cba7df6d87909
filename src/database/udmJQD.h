#pragma once
// The external switching database: a Firebird database outside the system
// into which every full send of a configuration mirrors the frames it sends
// (their boards with their card settings, logic inputs and outputs with
// their layers, and logic crosspoints), for other systems to read. Its
// location is [SWITCHING] DBPATH, either "server:path" or a local path that
// the client library's embedded engine opens directly.
//
// A send lands whole or not at all: its first OpenFrame connects when
// needed and starts the one transaction that takes the main frame and every
// satellite; Commit ends it once the whole save has succeeded. Any failure
// rolls the transaction back at once and the module refuses further rows
// until Rollback; freeing the module without a Commit rolls back too. After
// Commit or Rollback the next OpenFrame starts the next send. Every value is
// a bound parameter.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

#include "common/JQDExport.h"
#include "common/cdsIni.h"
#include "database/SqlHelpers.h"

class QSqlError;

namespace talmaro {

// A failure of the export: the database could not be reached or opened, it
// lacks a table, or it refused a statement. Nothing of the send is stored.
class EJQDError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

class TdmJQD final : public IJQDExport {
 public:
  TdmJQD();
  ~TdmJQD() override;
  TdmJQD(const TdmJQD&) = delete;
  TdmJQD& operator=(const TdmJQD&) = delete;

  // Makes the frame at Address current: connects and starts the send's
  // transaction when none is running, then deletes the rows of a known frame
  // (which keeps its id, name and address) or inserts a new frame. Raises
  // EJQDError.
  void OpenFrame(const QString& address, const QString& name);
  // Stores every row written since the send's first OpenFrame. Raises
  // EJQDError when the send failed before or the commit fails.
  void Commit();
  // Discards the send's rows; the next OpenFrame starts a new send.
  void Rollback();
  // A send is running: rows written now will be stored by Commit.
  bool InSend() const { return inTransaction_; }
  // The IDFRAME of the frame opened last; 0 before the first.
  int CurrentFrame() const { return frameId_; }

  // A new frame with the next IDFRAME (the highest + 1); answers its id.
  int InsertFrame(const QString& address, const QString& name);
  // Deletes every row of the frame except its FRAMES row.
  void DeleteFrameRows(int idFrame);

  // A Boolean as the switching database stores it: "1" or "0".
  static QString BoolText(bool value);

  // Boards of model 20 and above are not written, except model 113.
  void InsertBoard(int slot, int card, int tdm) override;
  void InsertQX401Line(int slot, int lineNumber, int gain) override;
  void InsertQX402Line(int slot, int lineNumber, int frequency) override;
  void InsertQX403Line(int slot, int lineNumber, int gain, int line, bool phantom) override;
  void InsertQX413(int slot, int channels, bool tmode, bool sync) override;
  void InsertQX415(int slot, const TJQDQX415Row& row) override;
  void InsertQX416(int slot, const TJQDQX416Row& row) override;
  void InsertQX417(int slot, bool enabled1, bool enabled2, bool power1, bool power2, int messages) override;
  void InsertQXMADI(int slot, const TJQDQXMADIRow& row) override;
  // Five rows, interfaces 1 to 5, also for interfaces without channels.
  void InsertQXRVLN(int slot, const std::array<int, 5>& channels, const std::array<QString, 5>& addresses) override;
  void InsertInput(int idInput, const QString& name, int layerCount, int routingMode) override;
  void InsertInputLayer(int idInput, int idHWLine, int layer, int idSignalType, bool audioProcess, int ioType) override;
  void InsertOutput(int idOutput, const QString& name, int layerCount) override;
  void InsertOutputLayer(int idOutput, int idHWLine, int layer, int idSignalType, bool audioProcess,
                         int ioType) override;
  int MaxCrosspointId() override;
  // Both frame columns are the current frame.
  void AddCrosspoint(int idCrosspoint, int idInput, int idOutput) override;

  TdsIni ini;

 private:
  // Every statement the module runs, prepared once per send.
  enum TStatement {
    stFindFrame,
    stMaxFrame,
    stInsertFrame,
    stInsertBoard,
    stInsertQX401,
    stInsertQX402,
    stInsertQX403,
    stInsertQX413,
    stInsertQX415,
    stInsertQX416,
    stInsertQX417,
    stInsertQXMADI,
    stInsertQXRVLN,
    stInsertInput,
    stInsertInputLayer,
    stInsertOutput,
    stInsertOutputLayer,
    stMaxCrosspoint,
    stAddCrosspoint,
    stDeleteFirst,
    stCount = stDeleteFirst + 15
  };

  void Connect();
  void CheckTables();
  void BeginSend();
  void EndSend();
  void RequireFrame();
  // Runs a statement with its values bound in order; a select is left on
  // its first row, if any. Any failure rolls the send back and raises.
  QSqlQuery& Run(int statement, const QVariantList& values);
  // The single integer a select answers; 0 for no row or a null.
  int RunInt(int statement, const QVariantList& values);
  [[noreturn]] void Fail(const QString& what, const QSqlError& error);
  [[noreturn]] void Fail(const QString& what, const QString& detail);
  QSqlDatabase Db() const;

  QString connection_;
  QString dbPath_;
  bool connected_ = false;
  bool tablesChecked_ = false;
  bool inTransaction_ = false;
  bool failed_ = false;
  int frameId_ = 0;
  std::array<std::optional<QSqlQuery>, stCount> queries_;
};

}  // namespace talmaro
