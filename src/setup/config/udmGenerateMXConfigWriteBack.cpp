// The write-back after a build: the numbers the controller will use go into
// the book (and the kernel attached to it), so that the control program and
// the editors address lines, DSP cards, alarms, actions, panels and
// schedules as the controller does. Each write-back is one change: a
// failure part-way leaves the book as it was.

#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXActions.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/config/udmGeneratePanelXYConfig.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

namespace talmaro {

// Statements run again and again with other values, as the write-back of
// thousands of lines does: each is prepared (its text compiled) once, then
// run as ExecSql runs it.
class TPreparedStatements {
 public:
  explicit TPreparedStatements(QSqlDatabase db) : db_(std::move(db)) {}

  // Runs one statement with its values bound in order; raises
  // EDatabaseError.
  void Exec(const QString& sql, const QVariantList& values) {
    // The statement text is the key, so callers must pass values as parameters. Text with values
    // written into it would be prepared again for each new value.
    auto [it, fresh] = queries_.try_emplace(sql);
    if (fresh) {
      auto q = std::make_unique<QSqlQuery>(db_);
      q->setForwardOnly(true);
      if (!q->prepare(sql)) {
        const QString error = ErrorText(*q, sql);
        // The empty entry has to go before the throw, or a later call with the same text would
        // find it, skip the preparation and dereference a null pointer.
        queries_.erase(it);
        throw EDatabaseError(error);
      }
      it->second = std::move(q);
    }
    QSqlQuery& q = *it->second;
    for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(static_cast<int>(i), values[i]);
    if (!q.exec()) throw EDatabaseError(ErrorText(q, sql));
    // Ends the run but keeps the statement prepared, so it holds no open result while waiting for
    // its next values.
    q.finish();
  }

 private:
  // Falls back to the SQL text when the driver reports nothing, so the exception always carries a
  // message.
  static QString ErrorText(const QSqlQuery& q, const QString& sql) {
    const QString text = q.lastError().text().trimmed();
    return text.isEmpty() ? QStringLiteral("Cannot run: ") + sql : text;
  }

  QSqlDatabase db_;
  // Declared after db_ and therefore destroyed before it, so the queries are gone while the
  // connection handle still exists.
  std::unordered_map<QString, std::unique_ptr<QSqlQuery>> queries_;
};

namespace {

// The prepared statements of one write-back, let go before its change ends
// (kept or taken back).
class TWriteBackStatements {
 public:
  // Holds a reference to the caller's pointer, here writeBack_, and sets it for the lifetime of
  // this object. That is what switches WriteBook over to prepared statements.
  TWriteBackStatements(TPreparedStatements*& current, const QSqlDatabase& db) : current_(current), statements_(db) {
    current_ = &statements_;
  }
  // Clears the pointer before the statements are destroyed, also when an exception unwinds, so
  // WriteBook cannot reach statements that no longer exist.
  ~TWriteBackStatements() { current_ = nullptr; }
  // A copy's destructor would clear the shared pointer while the original is still in use.
  TWriteBackStatements(const TWriteBackStatements&) = delete;
  TWriteBackStatements& operator=(const TWriteBackStatements&) = delete;

 private:
  TPreparedStatements*& current_;
  TPreparedStatements statements_;
};

}  // namespace

// Goes through the prepared statements while a write-back is running and through a plain ExecSql
// otherwise, so the setters below work in both situations.
void TdmGenerateMXConfig::WriteBook(const QString& sql, const QVariantList& values) {
  if (writeBack_)
    writeBack_->Exec(sql, values);
  else
    ExecSql(Book(), sql, values);
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int TdmGenerateMXConfig::NearestEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// The hardware number of a frame is its own rack id, for the master and the satellites alike.
void TdmGenerateMXConfig::UpdateFrameNumbers() {
  WriteBook(QStringLiteral("Update Rack Set idHWFrame=? Where idRack=?"), {MasterRackId, MasterRackId});
  for (int id : satelliteRacks_) WriteBook(QStringLiteral("Update Rack Set idHWFrame=? Where idRack=?"), {id, id});
}

// The later steps write only lines that are in the new lists. Clearing all rows first keeps a line
// that has dropped out from retaining its old number.
void TdmGenerateMXConfig::ResetLogicLines() {
  ExecSql(Book(), QStringLiteral("Update LogicLines Set idHwLogicLine=null , idHwLogicIO=null"));
}

void TdmGenerateMXConfig::ResetLayers() {
  ExecSql(Book(), QStringLiteral("Update PLLayers Set TDMPos=null , TDMinPos=null"));
}

void TdmGenerateMXConfig::ResetAlarms() { ExecSql(Book(), QStringLiteral("Update AlarmFunctions Set idHWEvent=null")); }

// One kernel line may belong to several physical lines. The subquery reaches the layers of all of
// them, and they share the same two positions.
void TdmGenerateMXConfig::SetLayerTdmByKernelLine(int kernelLine, int pos, int inPos) {
  WriteBook(QStringLiteral("Update PLLayers Set TDMPos=?, TDMInPos=? Where idPhysicLine in "
                           "(Select P.idPhysicLine from Physiclines P Where P.idKernelLine=?)"),
            {pos, inPos, kernelLine});
}

void TdmGenerateMXConfig::SetLayerTdmByLogicLine(int logicLine, int layer, int pos, int inPos) {
  WriteBook(QStringLiteral("Update PLLayers Set TDMPos=?, TDMInPos=? Where (idLogicLine=?) and (CrossLayer=?)"),
            {pos, inPos, logicLine, layer});
}

void TdmGenerateMXConfig::SetLogicLineHw(int idLogicLine, int n, int m) {
  if (m == -99)
    WriteBook(QStringLiteral("Update LogicLines Set IdHwLogicLine=? Where IdLogicLine=?"), {n, idLogicLine});
  else if (m <= 0)
    WriteBook(QStringLiteral("Update LogicLines Set IdHwLogicLine=?, IdHwLogicIO=null Where IdLogicLine=?"),
              {n, idLogicLine});
  else
    WriteBook(QStringLiteral("Update LogicLines Set IdHwLogicLine=?, IdHwLogicIO=? Where IdLogicLine=?"),
              {m, n, idLogicLine});
}

void TdmGenerateMXConfig::SetDSPWorkMode(int idBoard, int role) {
  WriteBook(QStringLiteral("Update QX420 Set WorkMode=? Where idBoard=?"), {role, idBoard});
}

void TdmGenerateMXConfig::UpdateAlarmEvents() {
  SetSubProgress(80);
  const TMxEventList* events = actions_ ? actions_->Events() : nullptr;
  const int count = events ? events->Count() : 0;
  if (count == 0) {
    SetSubProgress(100);
    return;
  }
  for (int i = 0; i < count; ++i) {
    SetSubProgress(80 + NearestEven(20.0 * i / count));
    const TMxEvent& e = (*events)[i];
    // The kind must be tested first, because std::get throws when the event's detail is not an
    // alarm.
    if (e.Kind != 1) continue;
    const int alarm = std::get<TMxEventAlarm>(e.Detail).IdAlarm;
    WriteBook(QStringLiteral("Update AlarmFunctions Set idHWEvent=? Where idAlarmFunction=?"), {alarm, alarm});
  }
}

// Numbers the timed schedules by their 1-based place in schedules_. Alarm timers are in another
// list and get no number here.
void TdmGenerateMXConfig::UpdateSchedules() {
  if (!schedules_) return;
  for (int k = 1; k <= schedules_->Count(); ++k) {
    const TMxSchedule& s = (*schedules_)[k - 1];
    WriteBook(QStringLiteral("Update Schedule Set idHWSchedule=? Where idSchedule=?"), {k, s.IdSchedule});
    // The actions are stored with the object and not with the schedule, so if several schedules
    // share an object, the values of the last one in the list remain.
    WriteBook(QStringLiteral("Update ScheduleObject Set idActionTake=?, idActionRelease=? "
                             "Where IdObject = (Select IdObject From Schedule Where IdSchedule=?)"),
              {s.StartAction, s.EndAction, s.IdSchedule});
  }
}

void TdmGenerateMXConfig::UpdateFrameInfo() {
  TSqlChange change(Book());
  // Declared after the change so that an exception destroys the statements first and the change
  // second. The optional allows the same order on success, through the reset before the commit.
  std::optional<TWriteBackStatements> statements(std::in_place, writeBack_, Book());
  const auto status = [this](const char* text) { SetSubStatus(Translate(QString::fromUtf8(text))); };

  status("Updating Frame(s) Info");
  UpdateFrameNumbers();
  status("Reset Logic Lines");
  ResetLogicLines();
  status("Reset Layers");
  ResetLayers();
  status("Reset Alarms");
  ResetAlarms();
  status("Reset HW Data");
  if (actions_) actions_->ClearHardwareActions();

  status("Updating Outputs");
  const int outputs = outputs_->Count();
  for (int i = 0; i < outputs; ++i) {
    // Outputs take the first 20 percent: item 5 of 10 shows 10. An empty list never enters the
    // loop, so there is no division by zero.
    SetSubProgress(NearestEven(20.0 * i / outputs));
    const TMxOutput& o = (*outputs_)[i];
    if (o.OutputKind != 2 && o.OutputKind != 4) SetLayerTdmByKernelLine(o.IdKernelPhysicalLine, i, o.LoopbackInput);
  }
  SetSubProgress(20);

  status("Updating Inputs");
  const int inputs = inputs_->Count();
  for (int i = 0; i < inputs; ++i) {
    SetSubProgress(20 + NearestEven(20.0 * i / inputs));
    // LoopbackOutput counts from 1, with 0 for none. For input 12 with LoopbackOutput 41, kind 1
    // stores TDMPos 40 and TDMInPos 12, while kind 2 stores 12 and 40 by logic line. This pass
    // follows the outputs, so its values win where both write the same layer.
    const TMxInput& in = (*inputs_)[i];
    // Summing-bus inputs carry their logic line where others carry their
    // kernel line.
    if (in.Kind == 4)
      SetLayerTdmByLogicLine(in.IdKernelPhysicalLine, in.Layer, i, i);
    else if (in.LoopbackOutput == 0)
      SetLayerTdmByKernelLine(in.IdKernelPhysicalLine, i, 0);
    else if (in.Kind == 1)
      SetLayerTdmByKernelLine(in.IdKernelPhysicalLine, in.LoopbackOutput - 1, i);
    else if (in.Kind == 2)
      SetLayerTdmByLogicLine(in.IdKernelPhysicalLine, in.Layer, i, in.LoopbackOutput - 1);
  }
  SetSubProgress(40);

  status("Updating L Inputs");
  for (int i = 0; i < lInputs_->Count(); ++i) {
    const int id = (*lInputs_)[i].IdLogicLine;
    // A line that is not among the outputs gives 0, which makes SetLogicLineHw clear IdHwLogicIO
    // and store the input position alone.
    SetLogicLineHw(id, i, std::max(lOutputs_->FindLogicLine(id), 0));
  }
  SetSubProgress(60);

  status("Updating L Outputs");
  // Has to follow the input pass. For a line in both lists it replaces the line number with the
  // 0-based output position, and the -99 preserves the input position already stored as its IO
  // number.
  for (int i = 0; i < lOutputs_->Count(); ++i) SetLogicLineHw((*lOutputs_)[i].IdLogicLine, i, -99);
  SetSubProgress(80);

  if (!HasRouterBoard && dsp_) {
    status("Updating DSPs");
    for (int i = 0; i < dsp_->Count(); ++i) SetDSPWorkMode((*dsp_)[i].IdBoard, (*dsp_)[i].Role);
    SetSubProgress(85);
  }

  status("Updating Alarms");
  UpdateAlarmEvents();
  SetSubProgress(88);

  status("Updating Actions");
  if (actions_) actions_->WriteBackHardwareActions();
  SetSubProgress(90);

  status("Updating XY Panels");
  if (panelXY_) panelXY_->UpdateHardwareIds();
  SetSubProgress(95);

  status("Updating Scheduler");
  UpdateSchedules();
  // The prepared statements are released here because they must be gone before the change is
  // committed.
  statements.reset();
  change.Commit();
  SetSubStatus(QString());
  SetSubProgress(100);
  qCDebug(lcConfig) << "Hardware numbers written back into the book";
}

// The smaller write-back: it renews alarms, actions, panel users and groups, and schedules, while
// the numbers of frames, lines, layers and DSP cards stay as last written.
void TdmGenerateMXConfig::UpdateChangedInfo() {
  TSqlChange change(Book());
  std::optional<TWriteBackStatements> statements(std::in_place, writeBack_, Book());
  SetSubProgress(5);
  SetSubStatus(Translate(QStringLiteral("Updating Alarms")));
  ResetAlarms();
  SetSubProgress(15);
  UpdateAlarmEvents();
  SetSubProgress(20);
  // The old action numbers are cleared before the new ones are written, so an action that is no
  // longer used does not keep its number.
  if (actions_) actions_->ClearHardwareActions();
  SetSubProgress(25);
  SetSubStatus(Translate(QStringLiteral("Updating Actions")));
  if (actions_) actions_->WriteBackHardwareActions();
  SetSubProgress(50);
  SetSubStatus(Translate(QStringLiteral("Updating XY Panels")));
  if (panelXY_) panelXY_->UpdateHardwareIds();
  SetSubProgress(75);
  SetSubStatus(Translate(QStringLiteral("Updating Scheduler")));
  UpdateSchedules();
  statements.reset();
  change.Commit();
  SetSubStatus(QString());
  qCDebug(lcConfig) << "Changed hardware numbers written back into the book";
}

}  // namespace talmaro
