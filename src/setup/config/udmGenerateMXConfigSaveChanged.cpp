// The save of a partial configuration: the hardware comparison that refuses
// it when a file that needs a reset has changed, the logical files saved
// into the live folder with the reload tags of those that differ, the
// satellites' part, and the upkeep of the frame's scheduler.dat and
// alarms.dat.

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "platform/TempFolders.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/SchedulerDat.h"
#include "setup/config/udmGenerateMXActions.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/config/udmGeneratePanelXYConfig.h"
#include "transfer/udmFTP.h"

namespace talmaro {

QString TdmGenerateMXConfig::HardwareChangeText(int code) {
  switch (code) {
    case 240:
      return QStringLiteral("Physical Inputs changed");
    case 241:
      return QStringLiteral("Physical Outputs changed");
    case 242:
      return QStringLiteral("DSP Config changed");
    case 243:
      return QStringLiteral("Board Config changed");
    case 244:
      return QStringLiteral("Logic Inputs changed");
    case 245:
      return QStringLiteral("Logic Outputs changed");
    case 8:
      return QStringLiteral("GPO Config changed");
    case 9:
      return QStringLiteral("GPI Config changed");
    default:
      return QStringLiteral("unknown");
  }
}

void TdmGenerateMXConfig::ReportHardwareChange(int code) {
  Refused = true;
  const QString text = Translate(HardwareChangeText(code));
  qCInfo(lcConfig) << "Partial send refused on" << Host << ":" << text;
  if (OnMessage) OnMessage(text);
}

bool TdmGenerateMXConfig::HardwareUnchanged() {
  bool unchanged = true;
  auto compare = [&](TGenerateObject* writer, int code) {
    if (writer) Attach(*writer, Host);
    // Every file is compared, also after a difference, so that each changed
    // one is reported.
    if (!writer || !writer->IsSameAsFile()) {
      ReportHardwareChange(code);
      unchanged = false;
    }
  };
  compare(inputs_.get(), 240);
  compare(outputs_.get(), 241);
  compare(lInputs_.get(), 244);
  compare(lOutputs_.get(), 245);
  compare(backs_.get(), 243);
  // A frame with a high-speed router board has no dsp.cfg.
  if (!HasRouterBoard) compare(dsp_.get(), 242);
  if (actions_) {
    for (TGenerateObject* w : actions_->Writers()) Attach(*w, Host);
    actions_->SetFolder(Host);
  }
  if (!actions_ || !actions_->IsGPOSameAsFile()) {
    ReportHardwareChange(8);
    unchanged = false;
  }
  if (!actions_ || !actions_->IsGPISameAsFile()) {
    ReportHardwareChange(9);
    unchanged = false;
  }
  return unchanged;
}

void TdmGenerateMXConfig::SaveChanged() {
  if (!built_) throw EGenerateError("The configuration is saved only after it is built.");
  TCfgTextChanges changedTexts;
  auto status = [this](const char* text) { SetStatus(Translate(QString::fromUtf8(text))); };
  // Each comparison comes before its save, so that it describes the frame's
  // copy as it was before the send.
  auto compareSave = [this](TGenerateObject* writer, int tag) {
    if (!writer) return;
    Attach(*writer, Host);
    if (!writer->IsSameAsFile()) ChangedSet.insert(tag);
    writer->Save();
  };

  // A file that differed from the frame's copy adds its reload tag to
  // ChangedSet.
  ChangedSet.clear();
  SetProgress(75);
  status("Saving Log");
  compareSave(log_.get(), 10);
  compareSave(lCrossPoints_.get(), 6);
  compareSave(schedules_.get(), 1);
  compareSave(tasks_.get(), 1);
  SetProgress(85);
  compareSave(eventSchedules_.get(), 7);
  compareSave(eventTasks_.get(), 7);
  // The XY panel files go without a comparison.
  if (panelXY_) {
    for (TGenerateObject* w : std::initializer_list<TGenerateObject*>{
             panelXY_->XYPanels(), panelXY_->Users(), panelXY_->Groups(), panelXY_->UserInputs(),
             panelXY_->UserOutputs(), panelXY_->UserMacros(), panelXY_->UserSalvos(), panelXY_->Pages()})
      if (w) Attach(*w, Host);
    panelXY_->Host = Host;
    panelXY_->SaveFiles();
  }
  // The actions generator compares its own files; an error in its save adds
  // none of its tags, and the save goes on.
  if (actions_) {
    for (TGenerateObject* w : actions_->Writers()) Attach(*w, Host);
    actions_->SetFolder(Host);
    if (!actions_->IsGPOSameAsFile()) ChangedSet.insert(8);
    if (!actions_->IsGPISameAsFile()) ChangedSet.insert(9);
    try {
      actions_->SaveFiles();
      ChangedSet.insert(actions_->Changed.begin(), actions_->Changed.end());
    } catch (const std::exception& e) {
      qCWarning(lcConfig) << "The actions were not saved to" << Host << ":" << e.what();
    }
  }
  // The main frame's copies cover every frame, in the main frame's line
  // numbering.
  SetProgress(95);
  for (TMxAudioModulation* m :
       {static_cast<TMxAudioModulation*>(modulation_.get()), static_cast<TMxAudioModulation*>(modulationDsp_.get())}) {
    if (!m) continue;
    m->FrameFilter = -1;
    m->SatelliteNumbering = false;
  }
  compareSave(modulation_.get(), 5);
  compareSave(modulationDsp_.get(), 11);
  SaveSatellitesChanged();
  // Changed schedules leave records of schedules that are gone in the
  // controller's scheduler.dat: it is purged of them.
  SetProgress(95);
  if (ChangedSet.count(1) && ReadSetting(Ini, ini::GenerateCompactDat)) {
    status("Compacting scheduler.dat");
    CompactSchedulerDat();
  }
  // The controller's alarm state belongs to the events it replaces.
  if (ChangedSet.count(3)) {
    SetProgress(98);
    status("Deleting alarms.dat");
    DeleteFrameFile(Host, QStringLiteral("alarms.dat"));
  }
  ReportChangedTexts(changedTexts);
  status("Finished...");
  SetProgress(100);
  if (!UnsavedFiles.empty())
    qCWarning(lcConfig) << UnsavedFiles.size() << "files did not reach their frames:" << FailedFrames();
}

void TdmGenerateMXConfig::SaveSatellitesChanged() {
  AudioChangedSatellites.clear();
  if (!satellites_) return;
  for (int i = 0; i < satellites_->Count(); ++i) {
    TMxSatellite& sat = (*satellites_)[i];
    const QString& address = sat.Address;
    auto status = [&](const char* word) { SetStatus(address + QLatin1Char(' ') + Translate(QString::fromUtf8(word))); };
    SaveKnownClients(address, MainFrameAddress);
    // The writer was compared with the main frame's copy before: this
    // satellite's copy is another file.
    status("Audio Modulation");
    if (modulation_) {
      Attach(*modulation_, address);
      modulation_->SatelliteNumbering = true;
      modulation_->FrameFilter = sat.IdRack;
      modulation_->ForgetComparison();
      if (!modulation_->IsSameAsFile()) AudioChangedSatellites.append(address);
      modulation_->Save();
    }
    // gpi.cfg and gpo.cfg go without a comparison.
    Attach(sat.GPI, address);
    Attach(sat.GPO, address);
    status("GPIs");
    sat.GPI.Save();
    status("GPOs");
    sat.GPO.Save();
    // events.cfg with this frame's events only.
    if (actions_ && actions_->Events()) {
      TMxEventList& events = *actions_->Events();
      Attach(events, address);
      events.FrameFilter = sat.IdRack;
      events.Save();
    }
    // CONFIG.NEW with the time of this save. A partial save deletes and
    // commits nothing on a satellite.
    TMxNewConfig marker;
    Attach(marker, address);
    marker.Time = QDateTime::currentDateTime();
    marker.Save();
  }
}

bool TdmGenerateMXConfig::CompactSchedulerDat() {
  if (!Upload) return true;
  const QString name = QStringLiteral("scheduler.dat");
  TdmFTP* ftp = GetFTP(Host);
  if (!ftp->Connected()) {
    qCWarning(lcConfig) << "scheduler.dat of" << Host << "not compacted: not logged on";
    return false;
  }
  // A folder of this call alone: only the file just fetched can be purged
  // and sent back, never one left from an earlier run.
  THeldTempFolder local;
  if (!local.IsValid()) {
    qCWarning(lcConfig) << "scheduler.dat of" << Host << "not compacted: no local folder" << local.ErrorString();
    return false;
  }
  if (!ftp->DownloadFile(local.Path(), name)) {
    qCInfo(lcConfig) << "scheduler.dat of" << Host << "not compacted: not fetched" << ftp->LastError();
    return false;
  }
  // No limit: no record is dropped for its age.
  QString error;
  if (!PurgeSchedulerDat(local.Path(), &hwSchedules_, QDateTime(), &error)) {
    qCWarning(lcConfig) << "scheduler.dat of" << Host << "left as it was:" << error;
    return false;
  }
  if (!ftp->UploadFile(local.Path(), name, false)) {
    NoteUnsaved(Host, ftp->RemoteFolder, name, ftp->LastError());
    return false;
  }
  return true;
}

}  // namespace talmaro
