// The save phase of a full configuration: the two file events behind every
// writer, the cache of FTP connections, the order in which the files go into
// the main frame's "matrix.new", every satellite with its delete list and its
// commit, and the "CONFIG.NEW" marker.
//
// A file the frame does not take is never passed over in silence: it is
// logged and listed in UnsavedFiles, so that the send can tell a complete
// save from a partial one.

#include <QDir>
#include <QFile>
#include <QSet>

#include "common/DspLimits.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmJQD.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXActions.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/config/udmGeneratePanelXYConfig.h"
#include "setup/config/udmSystemLoad.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"

#include <QRandomGenerator>

namespace talmaro {

namespace {

// The time of a marker as the file holds it: whole seconds.
QDateTime MarkerTime() {
  const QDateTime now = QDateTime::currentDateTime();
  // Milliseconds are dropped: 14:03:27.845 becomes 14:03:27. SaveNewConfigMarker hands this value
  // to its caller, which therefore never holds a fraction of a second that the file lacks.
  return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

}  // namespace

// --- file events and connections ------------------------------------------

void TdmGenerateMXConfig::Attach(TGenerateObject& writer, const QString& host) {
  // Attaching again replaces the earlier host and events, which is how one writer can serve the
  // main frame first and a satellite afterwards. A writer stays bound to its last host until the
  // next call.
  writer.Host = host;
  // Both events capture this object by pointer, so an attached writer must not save or compare
  // once this object is gone.
  writer.OnWrite = [this](TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString& folder) {
    DoSaveFile(sender, std::move(stream), folder);
  };
  writer.OnGetFileName = [this](TGenerateObject& sender, QString& fileName) { DoLoadFile(sender, fileName); };
}

// Skips a writer that was not built. Binds the writer to the main frame on each call, so it must
// not be used for a satellite's file: that one needs Attach with the satellite's address and a
// direct Save.
void TdmGenerateMXConfig::SaveWriter(TGenerateObject* writer, const QString& folder) {
  if (!writer) return;
  Attach(*writer, Host);
  writer->Save(folder);
}

// Also takes failed deletions, not only failed uploads. Entries are not merged, so one name can
// appear several times for a frame.
void TdmGenerateMXConfig::NoteUnsaved(const QString& address, const QString& folder, const QString& name,
                                      const QString& reason) {
  qCWarning(lcConfig) << "File" << name << "not written to" << address << folder << ":" << reason;
  UnsavedFiles.push_back({address, folder, name, reason});
}

// Joins both lists into one entry per address, in order of first appearance: unsaved files on A,
// B, A and uncommitted frames B, C give A, B, C.
QStringList TdmGenerateMXConfig::FailedFrames() const {
  QStringList out;
  for (const TUnsavedFile& f : UnsavedFiles)
    if (!out.contains(f.Address)) out.append(f.Address);
  for (const QString& a : UncommittedFrames)
    if (!out.contains(a)) out.append(a);
  return out;
}

// The cache owns the connection, and the pointer stays good until DataModuleDestroy. A connection
// that failed to log on is cached too, so later files for that frame are noted as unsaved without
// another log-on attempt.
TdmFTP* TdmGenerateMXConfig::GetFTP(const QString& address, const QString& folder) {
  // Without a folder the first cached connection to the address is taken, whatever folder it was
  // opened on. A frame's default connection must therefore be opened before one on a named folder.
  // A named folder gets a new connection on each call.
  if (folder.isEmpty())
    for (const auto& c : ftpConnections_)
      if (c->Host() == address) return c.get();
  ftpConnections_.push_back(OpenFrameFolder(
      address, FTPPort, !folder.isEmpty() ? folder : (NewConfig ? framefolder::New : framefolder::Live)));
  return ftpConnections_.back().get();
}

// Two failures with different outcomes: without a log-on the file is noted and the save goes on,
// while a refused upload is noted and then thrown. With Upload off, nothing is sent and nothing is
// noted.
void TdmGenerateMXConfig::DoSaveFile(TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString& folder) {
  if (!Upload) return;
  TdmFTP* ftp = GetFTP(sender.Host, folder);
  const QString& name = sender.FileName();
  // Recorded before anything is sent, so that CommitFrame also looks for a file that failed to
  // arrive. Files for a named folder are left out, because the commit checks only the new
  // configuration's folder.
  if (folder.isEmpty()) savedNames_[sender.Host].append(name);
  if (!ftp->Connected()) {
    const QString reason = ftp->LastError().isEmpty()
                               ? Translate(QStringLiteral("Not logged on to the frame: ")) + sender.Host
                               : ftp->LastError();
    NoteUnsaved(sender.Host, ftp->RemoteFolder, name, reason);
    return;
  }
  if (!ftp->UploadStream(stream->data(), name)) {
    // The note comes before the throw: a caller that catches the exception and carries on still
    // has the file in UnsavedFiles.
    NoteUnsaved(sender.Host, ftp->RemoteFolder, name, ftp->LastError());
    throw EGenerateError(Translate(QStringLiteral("The frame %1 did not take %2: %3"))
                             .arg(sender.Host, name, ftp->LastError())
                             .toStdString());
  }
}

// The folder is made on first use and shared by all later downloads. If it could not be made it is
// not tried again, and each call returns an empty path.
QString TdmGenerateMXConfig::LocalFolder() {
  if (!localDir_) localDir_ = std::make_unique<THeldTempFolder>();
  if (!localDir_->IsValid()) {
    qCWarning(lcConfig) << "No local folder for the frame's files:" << localDir_->ErrorString();
    return {};
  }
  return localDir_->Path();
}

// Answers a writer's request for the frame's current copy. An empty fileName means there is none
// to compare with. With Upload off, fileName keeps the value it came with.
void TdmGenerateMXConfig::DoLoadFile(TGenerateObject& sender, QString& fileName) {
  if (!Upload) return;
  fileName.clear();
  const QString folder = LocalFolder();
  if (folder.isEmpty()) return;
  TdmFTP* ftp = GetFTP(sender.Host);
  if (!ftp->Connected()) return;
  // A copy fetched earlier must never stand in for the frame's current one.
  const QString path = QDir(folder).filePath(sender.FileName());
  // The path carries no frame address, so events.cfg of the main frame and of a satellite share
  // one place. A path handed out is good only until the next fetch of the same name.
  QFile::remove(path);
  if (ftp->DownloadFile(folder, sender.FileName()))
    fileName = path;
  else
    qCInfo(lcConfig) << "No copy of" << sender.FileName() << "from" << sender.Host << ":" << ftp->LastError();
}

// For a single name whose presence has not been checked, hence the true passed to
// DeleteRemoteFile; DeleteFrameFiles passes false for names it has seen in the listing. A failure
// is noted and does not throw.
void TdmGenerateMXConfig::DeleteFrameFile(const QString& address, const QString& name) {
  if (!Upload) return;
  TdmFTP* ftp = GetFTP(address);
  if (!ftp->Connected()) {
    NoteUnsaved(address, ftp->RemoteFolder, name, Translate(QStringLiteral("Not deleted: not logged on to the frame")));
    return;
  }
  if (!ftp->DeleteRemoteFile(name, true)) NoteUnsaved(address, ftp->RemoteFolder, name, ftp->LastError());
}

// Built once and returned by reference. Names are matched against the listing with upper and lower
// case distinct, so the spelling must be the frame's own. A file not listed here, such as
// ipact.cfg, stays on the frame until it is overwritten.
const QStringList& TdmGenerateMXConfig::DeleteFrameFileNames() {
  static const QStringList names = {"inputs.cfg",
                                    "outputs.cfg",
                                    "multiplexer.cfg",
                                    "crosspoints.cfg",
                                    "lcrosspoints.cfg",
                                    "presets.cfg",
                                    "dsp.cfg",
                                    "back.cfg",
                                    "gpo.cfg",
                                    "gpi.cfg",
                                    "actions.cfg",
                                    "events.cfg",
                                    "alarms.cfg",
                                    "scheduler.cfg",
                                    "task.cfg",
                                    "eventscheduler.cfg",
                                    "eventtask.cfg",
                                    "lactions.cfg",
                                    "matrix.cfg",
                                    "xypanels.cfg",
                                    "pusers.cfg",
                                    "pgroups.cfg",
                                    "linputs.cfg",
                                    "loutputs.cfg",
                                    "local.cfg",
                                    "puserinputs.cfg",
                                    "puseroutputs.cfg",
                                    "pusersalvos.cfg",
                                    "pusermacros.cfg",
                                    "ppages.cfg",
                                    "pactionname.cfg",
                                    "log.cfg",
                                    "audiomodulation.cfg",
                                    "subframes.cfg",
                                    "scheduler.dat",
                                    "alarms.dat",
                                    "knownClients",
                                    "size.cfg",
                                    "version.cfg"};
  return names;
}

void TdmGenerateMXConfig::DeleteFrameFiles(const QString& address) {
  if (!Upload) return;
  // One listing of the folder instead of a question for every name: a frame
  // answers each question on a data connection of its own.
  TdmFTP* ftp = GetFTP(address);
  QStringList present;
  // Both failures end in the name-by-name path. Without a log-on, DeleteFrameFile then notes each
  // name as not deleted; with a log-on but no listing, the deletions are still attempted.
  if (!ftp->Connected() || !ftp->RemoteFileNames(present)) {
    if (ftp->Connected())
      qCWarning(lcConfig) << "No listing of" << ftp->RemoteFolder << "on" << address << ":" << ftp->LastError()
                          << "- every name is asked for";
    for (const QString& name : DeleteFrameFileNames()) DeleteFrameFile(address, name);
    return;
  }
  const QSet<QString> there(present.cbegin(), present.cend());
  for (const QString& name : DeleteFrameFileNames())
    if (there.contains(name) && !ftp->DeleteRemoteFile(name, false))
      NoteUnsaved(address, ftp->RemoteFolder, name, ftp->LastError());
}

// Closes the connections from the newest to the oldest, each one before it is freed. Pointers
// obtained from GetFTP are invalid afterwards.
void TdmGenerateMXConfig::DataModuleDestroy() {
  while (!ftpConnections_.empty()) {
    ftpConnections_.back()->SetConnected(false);
    ftpConnections_.pop_back();
  }
}

// A true result guarantees that JQD is set, and the callers dereference it on that basis without a
// test of their own.
bool TdmGenerateMXConfig::SwitchingSave() {
  if (!ReadSetting(Ini, ini::SwitchingSave)) return false;
  if (!JQD) {
    qCWarning(lcConfig) << "[SWITCHING] SAVE is on but the send opened no switching database: nothing exported";
    return false;
  }
  return true;
}

// --- the full save ----------------------------------------------------------

void TdmGenerateMXConfig::ReportChangedTexts(const TCfgTextChanges& changes) {
  // Both names fit the check list's subject of 100 characters.
  constexpr int kNoteNameWidth = 24;
  const auto& all = changes.Changes();
  // The log gets every change at full length. The notices below are shortened and limited to
  // kChangedTextNotes, and are left out when nobody listens to OnNotice.
  for (const auto& c : all) qCInfo(lcConfig) << "Text written otherwise than stored:" << c.Stored << "->" << c.Written;
  if (!OnNotice) return;
  const int shown = std::min(static_cast<int>(all.size()), kChangedTextNotes);
  for (int i = 0; i < shown; ++i)
    OnNotice(
        Translate(QStringLiteral("Name changed for the frame: %1 sent as %2"))
            .arg(QLatin1Char('"') + TCfgTextChanges::Printable(all[static_cast<size_t>(i)].Stored, kNoteNameWidth) +
                     QLatin1Char('"'),
                 QLatin1Char('"') + TCfgTextChanges::Printable(all[static_cast<size_t>(i)].Written, kNoteNameWidth) +
                     QLatin1Char('"')));
  // The remainder goes into one closing notice: five changes above the limit give "5 more names
  // changed for the frame".
  if (static_cast<int>(all.size()) > shown)
    OnNotice(
        Translate(QStringLiteral("%1 more names changed for the frame")).arg(static_cast<int>(all.size()) - shown));
}

// Sends the main frame's files first, then the satellites. Steps without a try of their own let a
// refused file end the save there, so the steps after it do not run.
void TdmGenerateMXConfig::SaveAll() {
  if (!built_) throw EGenerateError("The configuration is saved only after it is built.");
  // Created ahead of the first writer and read after the last one, so it has to live through the
  // whole save. Moving it down would leave earlier writers outside its lifetime.
  TCfgTextChanges changedTexts;
  auto status = [this](const char* text) { SetStatus(Translate(QString::fromUtf8(text))); };
  const bool jqd = SwitchingSave();

  status("Saving Inputs");
  SaveWriter(inputs_.get());
  status("Saving Outputs");
  SaveWriter(outputs_.get());
  status("Multiplexer Inputs");
  SaveWriter(multi_.get());
  SetProgress(70);
  status("Saving Crosspoints");
  SaveWriter(crossPoints_.get());
  status("Saving L Crosspoints");
  SaveWriter(lCrossPoints_.get());
  // back.cfg, then the board files that show no status of their own.
  SetProgress(72);
  status("Saving Backs");
  SaveWriter(backs_.get());
  // The exports follow the saves of the same writers, so a refused file that ends the save also
  // keeps its data out of the switching database.
  if (jqd && backs_) backs_->SaveToJQD(*JQD);
  SaveWriter(macs_.get());
  SaveWriter(groups_.get());
  SaveWriter(tx_.get());
  SaveWriter(rx_.get());
  // The controller's DSP state belongs to the configuration it
  // replaces.
  DeleteFrameFile(Host, QStringLiteral("dsp.dat"));
  // HardwareUnchanged leaves out dsp.cfg under the same condition; the two must stay in step, or a
  // partial send would compare a file that a full save never writes.
  if (!HasRouterBoard) {
    status("Saving DSPs");
    SaveWriter(dsp_.get());
  }
  SetProgress(74);
  status("Saving L Inputs");
  SaveWriter(lInputs_.get());
  if (jqd && lInputs_) lInputs_->SaveToJQD(*JQD);
  status("Saving L Outputs");
  SaveWriter(lOutputs_.get());
  if (jqd && lOutputs_) lOutputs_->SaveToJQD(*JQD);
  // The file itself went out earlier; only its export waits until the logical inputs and outputs
  // have been exported.
  if (jqd && lCrossPoints_) lCrossPoints_->SaveToJQD(*JQD);
  SetProgress(78);
  status("Saving Matrix");
  SaveWriter(matrix_.get());
  status("Saving Matrix");
  SaveWriter(size_.get());
  SaveWriter(version_.get());
  SetProgress(80);
  status("Saving Log");
  SaveWriter(log_.get());
  SetProgress(82);
  status("Saving Schedules");
  SaveWriter(schedules_.get());
  SetProgress(83);
  status("Saving Tasks");
  SaveWriter(tasks_.get());
  SetProgress(84);
  status("Saving Event Schedules");
  SaveWriter(eventSchedules_.get());
  status("Saving Event Tasks");
  SaveWriter(eventTasks_.get());
  SetProgress(86);
  status("Saving Local Panels");
  SaveWriter(localPanels_.get());
  status("Saving CUs");
  SaveWriter(cu_.get());
  status("Saving VCUs");
  SaveWriter(vcu_.get());
  status("Saving VCCUs");
  SaveWriter(vccu_.get());
  status("Saving VoIPs");
  SaveWriter(voip_.get());
  status("Saving ISs");
  SaveWriter(is_.get());
  status("Saving Talkovers");
  SaveWriter(talkover_.get());
  status("Saving Password CU");
  SaveWriter(cuPassword_.get());
  status("Saving XY Panels");
  if (panelXY_) {
    // panelXY_ saves these writers itself in SaveFiles, past SaveWriter, so they are bound to the
    // main frame here. The list type is spelled out because pointers to different writer types
    // would not deduce to a common one.
    for (TGenerateObject* w : std::initializer_list<TGenerateObject*>{
             panelXY_->XYPanels(), panelXY_->Users(), panelXY_->Groups(), panelXY_->UserInputs(),
             panelXY_->UserOutputs(), panelXY_->UserMacros(), panelXY_->UserSalvos(), panelXY_->Pages()})
      if (w) Attach(*w, Host);
    panelXY_->Host = Host;
    panelXY_->SaveFiles();
  }
  // The actions are worth no lost configuration: the save goes on.
  SetProgress(88);
  status("Saving Actions");
  try {
    // A file refused in here has already been noted by DoSaveFile, so the frame still shows up in
    // FailedFrames although the exception is swallowed.
    SaveActions();
  } catch (const std::exception& e) {
    qCWarning(lcConfig) << "The actions were not saved to" << Host << ":" << e.what();
  }
  // The supervisor keeps a copy of the addresses of its own.
  SetProgress(89);
  status("Saving ipconfig");
  // The empty name means the default folder. Each folder has its own try, so a refusal in the
  // first does not keep the supervisor from getting its copy.
  for (const QString& folder : {QString(), QString(framefolder::Supervisor)}) {
    try {
      SaveWriter(ipact_.get(), folder);
    } catch (const std::exception& e) {
      qCWarning(lcConfig) << "ipact.cfg was not saved to" << Host << folder << ":" << e.what();
    }
  }
  // The main frame's copies cover every frame, in the main frame's line
  // numbering.
  status("Saving Audio Modulation");
  if (modulation_) {
    // SaveSatellite narrows this same writer to one rack and switches its numbering, so both
    // fields are set afresh rather than taken as they are.
    modulation_->FrameFilter = -1;
    modulation_->SatelliteNumbering = false;
    SaveWriter(modulation_.get());
  }
  status("Saving Audio Modulation DSP");
  if (modulationDsp_) {
    modulationDsp_->FrameFilter = -1;
    modulationDsp_->SatelliteNumbering = false;
    SaveWriter(modulationDsp_.get());
  }
  SetProgress(90);
  status("Saving Satellites");
  // Has to follow SaveActions: the satellites share the event list of actions_ and leave its
  // filter on one rack, and SaveActions sets no filter itself.
  SaveSatellites();
  SetProgress(95);
  status("Saving Subframes");
  SaveWriter(subFrames_.get());
  SetProgress(95);
  SetStatus(QString());
  // The controller's alarm and schedule state belongs to the
  // configuration it replaces.
  SetProgress(98);
  status("Deleting alarms.dat");
  DeleteFrameFile(Host, QStringLiteral("alarms.dat"));
  DeleteFrameFile(Host, QStringLiteral("scheduler.dat"));
  ReportChangedTexts(changedTexts);
  status("Finished...");
  SetProgress(100);
  if (!UnsavedFiles.empty())
    qCWarning(lcConfig) << UnsavedFiles.size() << "files did not reach their frames:" << FailedFrames();
}

void TdmGenerateMXConfig::SaveActions() {
  if (!actions_) return;
  for (TGenerateObject* w : actions_->Writers()) Attach(*w, Host);
  actions_->SetFolder(Host);
  actions_->SaveFiles();
}

// Works through the satellites one after another. An exception from one ends the loop, and the
// satellites behind it keep their present files.
void TdmGenerateMXConfig::SaveSatellites() {
  if (!satellites_) return;
  for (int i = 0; i < satellites_->Count(); ++i) SaveSatellite((*satellites_)[i]);
}

// Builds a separate list with a single entry instead of altering matrix_, which describes the main
// frame. The caller owns the result and must attach it before saving.
std::unique_ptr<TMxMatrixList> TdmGenerateMXConfig::SatelliteMatrix(const TMxSatellite& sat) {
  auto list = std::make_unique<TMxMatrixList>();
  TMxMatrix& m = list->Add();
  // Tells one configuration from the next; not a checksum of anything.
  const int range = ReadSetting(Ini, ini::GenerateMaxChecksum);
  // A range of 1000 gives a stamp from 0 to 999. With 1 or less the stamp is 0, which also keeps a
  // zero or negative bound away from the generator. Two configurations can draw the same number.
  m.Stamp = range > 1 ? static_cast<int>(QRandomGenerator::global()->bounded(range)) : 0;
  m.LogicInputs = 0;
  m.LogicOutputs = 0;
  m.LinkMode = sat.MadiMode;
  // The satellite is told its main frame's address: the one from systemLoad_ when that exists,
  // otherwise MainFrameAddress.
  m.MasterAddress = systemLoad_ ? systemLoad_->GetMainFrameIP() : MainFrameAddress;
  m.IdRack = sat.IdRack;
  m.ExternalResource1 = false;
  const TNtpSettings ntp = GetNtpSettings(sat.IdRack);
  m.NTPServerIP = ntp.Server;
  m.NTPPoolInterval = ntp.Interval;
  m.LocalNTPServer = ntp.Local;
  m.TimeZone = ntp.TimeZone;
  m.DSPVersion = dspLimits_.IniVersion == 2 ? 1 : 0;
  // Counts the whole LocalPanel table without a filter on the rack, so the flag is the same for
  // each satellite.
  m.LocalPanels = SqlValue(Book(), QStringLiteral("SELECT COUNT(*) FROM LocalPanel")).toInt() > 0;
  m.CUPanelPosition = 0;
  m.Name.clear();
  m.OptimizedCodecs = 0;
  m.AlarmLog = 0;
  m.McIP.clear();
  m.McPort = 0;
  return list;
}

// The order is delete, write, commit. A refused file throws before CommitFrame is reached, except
// for the marker, so the satellite's working folder is not swapped for an incomplete one.
void TdmGenerateMXConfig::SaveSatellite(TMxSatellite& sat) {
  const QString& address = sat.Address;
  auto status = [&](const char* word) { SetStatus(address + QLatin1Char(' ') + Translate(QString::fromUtf8(word))); };
  // Nothing of an earlier configuration may stay beside the new one.
  DeleteFrameFiles(address);
  // The satellite's writers send to its address.
  for (TGenerateObject* w :
       std::initializer_list<TGenerateObject*>{&sat.Backs, &sat.CrossPoints, &sat.LCrossPoints, &sat.DSPs, &sat.Size,
                                               &sat.Version, &sat.Inputs, &sat.Outputs, &sat.IPs, &sat.GPI, &sat.GPO})
    Attach(*w, address);
  status("Remotes");
  if (SwitchingSave()) {
    // SaveToJQD is given no frame, so OpenFrame has to name the satellite before its backs are
    // exported.
    JQD->OpenFrame(address, sat.Name);
    sat.Backs.SaveToJQD(*JQD);
  }
  // Save is called directly from here on: SaveWriter would bind the writer to the main frame again
  // and send the satellite's file there.
  sat.Backs.Save();
  // Each with its status word. The satellite's lcrosspoints.cfg is not
  // saved.
  const std::pair<TGenerateObject*, const char*> files[] = {{&sat.CrossPoints, "Crosspoints"},
                                                            {&sat.DSPs, "DSPs"},
                                                            {&sat.Size, "Size"},
                                                            {&sat.Version, "Versions"},
                                                            {&sat.Inputs, "Inputs"},
                                                            {&sat.Outputs, "Outputs"},
                                                            {&sat.IPs, "IPACT"},
                                                            {&sat.GPI, "GPIs"},
                                                            {&sat.GPO, "GPOs"}};
  for (const auto& [writer, word] : files) {
    status(word);
    writer->Save();
  }
  SaveKnownClients(address, MainFrameAddress);
  // audiomodulation.cfg with this frame's lines only, in its own numbering.
  status("Audio Modulation");
  if (modulation_) {
    Attach(*modulation_, address);
    modulation_->SatelliteNumbering = true;
    // The main frame's copy was written with -1 for all frames. A satellite with IdRack 3 gets
    // only the lines of frame 3.
    modulation_->FrameFilter = sat.IdRack;
    modulation_->Save();
  }
  std::unique_ptr<TMxMatrixList> matrix = SatelliteMatrix(sat);
  Attach(*matrix, address);
  status("Matrix");
  matrix->Save();
  // events.cfg with this frame's events only.
  if (actions_ && actions_->Events()) {
    TMxEventList& events = *actions_->Events();
    Attach(events, address);
    // This is the list the main frame's events were saved from, not a copy, so the filter stays on
    // this rack after the save.
    events.FrameFilter = sat.IdRack;
    events.Save();
  }
  // CONFIG.NEW with the time of this configuration; a failure here stops
  // nothing.
  try {
    TMxNewConfig marker;
    Attach(marker, address);
    marker.Time = MarkerTime();
    marker.Save();
  } catch (const std::exception& e) {
    qCWarning(lcConfig) << "CONFIG.NEW was not saved to" << address << ":" << e.what();
  }
  // The send swaps the satellite's folders itself only with [FTP] SENDCHECK
  // off (else the frame swaps them when it activates); a frame left unswapped
  // is noted.
  matrix.reset();
  // CommitFrame also returns false when SENDCHECK leaves the swap to the frame. That is no
  // failure, so the address is listed only when the setting is off.
  if (!CommitFrame(address) && !ReadSetting(Ini, ini::FtpSendCheck)) UncommittedFrames.append(address);
}

void TdmGenerateMXConfig::SaveKnownClients(const QString& address, const QString& client) {
  TMxKnownClients known(client);
  Attach(known, address);
  known.Save();
}

// Swaps the folders in four steps: check that the saved files arrived, clear away matrix.old,
// rename matrix to matrix.old, rename matrix.new to matrix. True means that the last rename
// succeeded.
bool TdmGenerateMXConfig::CommitFrame(const QString& address) {
  // The frame swaps the folders itself when told to activate.
  if (ReadSetting(Ini, ini::FtpSendCheck)) return false;
  if (!Upload) return false;
  qCInfo(lcConfig) << "Commit on" << address << ": log-on";
  // A connection of its own, outside the cache, because the renames work from the folder above
  // matrix and matrix.new. The local owner releases it on the early returns as well.
  const std::unique_ptr<TdmFTP> connection = OpenFrameFolder(address, FTPPort, framefolder::Config);
  TdmFTP& ftp = *connection;
  if (!ftp.Connected()) {
    qCWarning(lcConfig) << "Commit on" << address << "impossible: no log-on to" << framefolder::Config
                        << ftp.LastError();
    return false;
  }
  // A configuration that did not arrive whole must not replace the working
  // one.
  if (!ftp.ChangeRemoteFolder(framefolder::New)) {
    qCWarning(lcConfig) << "Commit on" << address << "impossible: no" << framefolder::New;
    return false;
  }
  // Works on a copy, as a name can be recorded more than once. Only presence is checked, not size
  // or content, and a frame with no recorded names passes.
  QStringList names = savedNames_[address];
  names.removeDuplicates();
  for (const QString& name : names) {
    if (!ftp.RemoteFileExists(name)) {
      qCWarning(lcConfig) << "Commit on" << address << "refused:" << name << "is missing in" << framefolder::New;
      return false;
    }
  }
  if (!ftp.ChangeRemoteFolder(framefolder::Config)) return false;
  bool movedOld = false;
  // A frame without a matrix folder skips straight to the last rename. movedOld then stays false
  // and there is nothing to put back.
  if (ftp.RemoteFileExists(QStringLiteral("matrix"))) {
    if (ftp.RemoteFileExists(QStringLiteral("matrix.old"))) {
      qCInfo(lcConfig) << "Commit on" << address << ": removing matrix.old";
      // The inner folders go before the one that holds them. The deletions' own results are not
      // used: after returning to the parent folder, the test for matrix.old decides whether the
      // way is free.
      ftp.DeleteRemoteFolder(framefolder::Old + QStringLiteral("/cfiles"));
      ftp.DeleteRemoteFolder(framefolder::Old + QStringLiteral("/clog"));
      ftp.DeleteRemoteFolder(framefolder::Old);
      ftp.ChangeRemoteFolder(framefolder::Config);
      if (ftp.RemoteFileExists(QStringLiteral("matrix.old"))) {
        qCWarning(lcConfig) << "Commit on" << address << "impossible: matrix.old could not be removed"
                            << ftp.LastError();
        return false;
      }
    }
    qCInfo(lcConfig) << "Commit on" << address << ": matrix -> matrix.old";
    // A failure here does not end the commit. The next rename is still tried, and if that fails
    // too, matrix was never moved and needs no restoring.
    movedOld = ftp.RenameRemoteFile(QStringLiteral("matrix"), QStringLiteral("matrix.old"));
    if (!movedOld) qCWarning(lcConfig) << "Commit on" << address << ": matrix not renamed" << ftp.LastError();
  }
  qCInfo(lcConfig) << "Commit on" << address << ": matrix.new -> matrix";
  const bool ok = ftp.RenameRemoteFile(QStringLiteral("matrix.new"), QStringLiteral("matrix"));
  if (!ok) {
    qCWarning(lcConfig) << "Commit on" << address << "failed:" << ftp.LastError();
    // The frame keeps the configuration it had.
    if (movedOld && !ftp.RenameRemoteFile(QStringLiteral("matrix.old"), QStringLiteral("matrix")))
      qCCritical(lcConfig) << "Commit on" << address << ": matrix.old could not be put back" << ftp.LastError();
  }
  ftp.SetConnected(false);
  return ok;
}

// Writes the main frame's marker, which SaveAll does not do. Unlike a satellite's marker, a
// refusal throws to the caller. Without a log-on the time is still returned and the file is only
// noted in UnsavedFiles.
QDateTime TdmGenerateMXConfig::SaveNewConfigMarker() {
  TMxNewConfig marker;
  Attach(marker, Host);
  marker.Time = MarkerTime();
  marker.Save();
  return marker.Time;
}

bool TdmGenerateMXConfig::KernelHasRouterBoard() {
  // One matching board is enough. A null value converts to 0 and so reads as no such board.
  return SqlValue(KernelDb(), QStringLiteral("Select Count(*) From Board Where BoardModel = ?"), {113}).toInt() > 0;
}

}  // namespace talmaro
