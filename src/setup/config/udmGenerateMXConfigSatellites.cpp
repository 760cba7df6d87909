// The "Satellite Frames" step: for every frame that is another frame's
// slave, its own boards (laid out on its TDM bus and over the MADI links to
// the main frame), automatic lines, gains, size, version, DSP cards, GPIOs,
// link crosspoints and ipact.cfg, and its subframes.cfg line in the main
// frame.

#include <QSqlQuery>

#include "common/CardModels.h"
#include "common/DspLimits.h"
#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/config/udmSystemLoad.h"

#include <algorithm>

namespace talmaro {

namespace {

// The crosspoints a satellite adds by itself for its MADI links.
constexpr int kLinkCrosspointValue = 51;

// The boards of a satellite frame that carry lines, those without a MADI
// link first, then those named by one link, then by two; each group by
// slot.
const char kRemotesSql[] =
    "SELECT B.IdBoard, B.RackSlot, B.BoardModel, B.Backup, B.BackupSlot, BM.NumInputs, BM.NumOutputs, "
    "(CASE WHEN EXISTS (SELECT 1 FROM QXMADI Q WHERE Q.idSatBoard1 = B.IdBoard) THEN 1 ELSE 0 END) + "
    "(CASE WHEN EXISTS (SELECT 1 FROM QXMADI Q WHERE Q.idSatBoard2 = B.IdBoard) THEN 1 ELSE 0 END) AS Connected "
    "FROM Board B INNER JOIN BoardModel BM ON BM.IdBoardModel = B.BoardModel "
    "WHERE B.IdRack = ? AND (COALESCE(BM.NumInputs, 0) > 0 OR COALESCE(BM.NumOutputs, 0) > 0) "
    "ORDER BY 8, 2, 1";

QString GPIOSql(bool inputs) {
  // Outputs as in the main frame's gpo.cfg: only those the book uses, so
  // that the actions that name them by number agree with the satellite's
  // own list.
  return inputs ? QStringLiteral(
                      "SELECT DISTINCT IO.IdIOResource, IO.IONumber - 1 AS Pin, B.RackSlot - 1 AS Card, IO.IONumber "
                      "FROM IOResources IO INNER JOIN Board B ON B.IdBoard = IO.IdBoard "
                      "WHERE IO.IOType = 1 AND B.IdRack = ? ORDER BY 3, 4, 1")
                : QStringLiteral(
                      "SELECT DISTINCT IO.IdIOResource, CASE WHEN B.BoardModel = 30 THEN IO.IONumber - 8 "
                      "ELSE IO.IONumber - 5 END AS Pin, B.RackSlot - 1 AS Card, IO.IONumber "
                      "FROM IOResources IO INNER JOIN Board B ON B.IdBoard = IO.IdBoard "
                      "WHERE IO.IOType = 2 AND B.IdRack = ? "
                      "AND IO.IdIOResource IN (SELECT IdIOResource FROM LogicIOResources) ORDER BY 3, 4, 1");
}

// The channels a satellite's MADI card carries on each interface, as its
// line in back.cfg tells the frame: the counts its layout gave the two
// interfaces; none on the second in backup mode, where it only stands by
// for the first.
void SetSatelliteMadiChannels(TQX411_12Data& madi, int interface1, int interface2) {
  madi.Channels1 = interface1;
  madi.Channels2 = madi.BackupMode ? 0 : interface2;
}

// A satellite's GPIs, then its GPOs, with their progress and status.
void BuildGPIOs(TdmGenerateMXConfig& gen, TMxSatellite& sat) {
  gen.SetProgress(65);
  gen.SetStatus(Translate(QStringLiteral("GPIs ")) + sat.Address);
  gen.BuildSatelliteGPIs(sat);
  gen.SetProgress(70);
  gen.SetStatus(Translate(QStringLiteral("GPOs ")) + sat.Address);
  gen.BuildSatelliteGPOs(sat);
}

}  // namespace

std::vector<TdmGenerateMXConfig::TSatelliteRow> TdmGenerateMXConfig::SatelliteRows() {
  // Every build starts the satellite list anew.
  satellites_ = std::make_unique<TMxSatelliteList>();
  satelliteRacks_.clear();
  std::vector<TSatelliteRow> rows;
  QSqlQuery q = OpenSql(KernelDb(), QStringLiteral("SELECT R.IdRack, R.NAME, R.ClusterIP, R.IP1 FROM Rack R "
                                                   "WHERE R.IdRack IN (SELECT RS.IdSlaveRack FROM Racks RS "
                                                   "WHERE RS.IdMasterRack <> RS.IdSlaveRack) ORDER BY R.IdRack"));
  while (q.next())
    rows.push_back({q.value(0).toInt(), q.value(1).toString(),
                    TMxSatellite::AddressOf(q.value(2).toString().trimmed(), q.value(3).toString().trimmed())});
  q.finish();
  return rows;
}

TMxSatellite& TdmGenerateMXConfig::NewSatellite(const TSatelliteRow& row) {
  TMxSatellite& sat = satellites_->Add();
  sat.IdRack = row.IdRack;
  sat.IdRackSubFrame = row.IdRack;
  sat.Address = row.Address;
  sat.Backs.ControllerV2 = sat.Version.ControllerV2 = sat.Inputs.ControllerV2 = ControllerV2;
  satelliteRacks_.push_back(row.IdRack);
  return sat;
}

void TdmGenerateMXConfig::BuildSatelliteRemotes(TMxSatellite& sat, int index) {
  SetProgress(55);
  SetStatus(Translate(QStringLiteral("Remotes ")) + sat.Address);
  BuildRemoteBoards(sat.IdRack, index, sat, sat.Backs);
  SetSatelliteGains(sat);
}

void TdmGenerateMXConfig::BuildSatellites() {
  const std::vector<TSatelliteRow> rows = SatelliteRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The satellite with its addresses and its subframes.cfg entry.
    TMxSatellite& sat = NewSatellite(rows[i]);
    sat.Name = rows[i].Name;
    std::unique_ptr<TMxIPACTList> ipact = BuildIPACT(sat.Address, false);
    sat.IPs.Add() = (*ipact)[0];
    AddSubframe(sat);
    BuildSatelliteRemotes(sat, static_cast<int>(i));
    // size.cfg and version.cfg; DSP cards only over a satellite-mode link.
    SetProgress(60);
    sat.Size.Add().Size = TMxSize::ForOutputs(sat.Outputs.Count());
    GetFileVersionText(sat.Version.Add().Version);
    SetStatus(Translate(QStringLiteral("Size ")) + sat.Address);
    SetProgress(62);
    SetStatus(Translate(QStringLiteral("DSPs ")) + sat.Address);
    if (sat.MadiMode == 2) BuildSatelliteDSPs(sat);
    BuildGPIOs(*this, sat);
    // Over a satellite-mode link the satellite's own crosspoints carry the
    // link lines.
    SetProgress(75);
    if (sat.SatelliteMode) {
      SetStatus(Translate(QStringLiteral("Remotes ")) + sat.Address);
      BuildSatelliteCrosspoints(sat);
    }
    qCDebug(lcConfig) << "Satellite" << sat.IdRack << sat.Address << ":" << sat.Backs.Count() << "boards,"
                      << sat.Inputs.Count() << "lines, link mode" << sat.MadiMode;
  }
  // The satellites' DSP limits were loaded for their own size: the main
  // frame's apply again.
  if (!rows.empty() && size_ && size_->Count() > 0) dspLimits_ = LoadDspLimits((*size_)[0].Size == 1024);
}

void TdmGenerateMXConfig::BuildSatelliteLines() {
  const std::vector<TSatelliteRow> rows = SatelliteRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    TMxSatellite& sat = NewSatellite(rows[i]);
    BuildSatelliteRemotes(sat, static_cast<int>(i));
    BuildGPIOs(*this, sat);
  }
}

void TdmGenerateMXConfig::AddSubframe(const TMxSatellite& sat) {
  TMxSubFrame& s = subFrames_->Add();
  s.IdRack = sat.IdRack;
  if (sat.IPs.Count() == 0) return;
  s.ClusterIP = sat.IPs[0].ClusterIP;
  s.IP1 = sat.IPs[0].IP1;
  s.IP2 = sat.IPs[0].IP2;
}

int TdmGenerateMXConfig::GetMadiLinkBoard(int idBoard, int interface) {
  QSqlQuery q = OpenSql(KernelDb(),
                        QStringLiteral("SELECT IDBoard, idSatBoard1, idSatBoard2, idInterSatBoard1, idInterSatBoard2 "
                                       "FROM QXMADI WHERE idSatBoard1 = ? OR idSatBoard2 = ? ORDER BY IDBoard"),
                        {idBoard, idBoard});
  int found = -1;
  while (q.next()) {
    const bool link1 = !q.value(1).isNull() && q.value(1).toInt() == idBoard && q.value(3).toInt() == interface;
    const bool link2 = !q.value(2).isNull() && q.value(2).toInt() == idBoard && q.value(4).toInt() == interface;
    if (link1 || link2) found = q.value(0).toInt();
  }
  q.finish();
  if (found == -1 && interface == 2) return GetMadiLinkBoard(idBoard, 1);
  return found;
}

void TdmGenerateMXConfig::LinkMasterMadi(TMxRemote& board, TQX411_12Data& madi, int position, int interface1) {
  const bool flag = madi.SynchPriority > 0;
  const int master1 = GetMadiLinkBoard(board.IdBoard, 1);
  const int master2 = GetMadiLinkBoard(board.IdBoard, 2);
  backs_->SetMadiLink(master1, 1, position, flag);
  backs_->SetMadiLink(master2, 2, madi.InterMadi2 ? position + interface1 : position, flag);
  backs_->CopyMadiLink(master1, madi);
}

void TdmGenerateMXConfig::BuildRemoteBoards(int idRack, int index, TMxSatellite& sat, TMxRemoteList& remotes) {
  int q = 0;
  int linkCursor = 0;
  int linkBase = 0;
  int linkOffset = 0;

  struct TRemoteRow {
    int IdBoard, RackSlot, Model, BackupSlot, NumInputs, NumOutputs, Connected;
    bool Backup;
  };
  std::vector<TRemoteRow> rows;
  QSqlQuery rs = OpenSql(KernelDb(), QString::fromLatin1(kRemotesSql), {idRack});
  while (rs.next())
    rows.push_back({rs.value(0).toInt(), rs.value(1).toInt(), rs.value(2).toInt(), rs.value(4).toInt(),
                    rs.value(5).toInt(), rs.value(6).toInt(), rs.value(7).toInt(), rs.value(3).toInt() != 0});
  rs.finish();

  for (const TRemoteRow& row : rows) {
    // A new board item at the cursor; digital cards start on a multiple of 4.
    auto item = std::make_unique<TMxRemote>();
    TMxRemote& b = *item;
    b.IdBoard = row.IdBoard;
    b.Slot = row.RackSlot - 1;
    b.Model = row.Model;
    b.SatelliteIndex = index;
    b.NumInputs = row.NumInputs;
    b.NumOutputs = row.NumOutputs;
    b.Backup = row.Backup;
    b.TDMStart = q;
    LoadSettingsRecord(b, row.RackSlot, false);
    if (b.Model == 2 || b.Model == 6 || b.Model == 7) {
      q = (q + 3) / 4 * 4;
      b.TDMStart = q;
    }

    // The positions the board takes up and the automatic lines it brings. A
    // linked MADI card takes up the positions of the boards laid out before
    // it, at most 64 an interface (56 without is64).
    int autoLines = 0;
    auto* madi = std::get_if<TQX411_12Data>(&b.CardData);
    if (IsMadiBoardModel(b.Model) && madi) {
      const int limit = madi->Is64 ? 64 : 56;
      if (madi->TransportMode && row.Connected > 0) {
        // The main frame reaches this frame's lines through the link: they
        // take up the positions of the boards laid out before it.
        b.TDMStart = linkCursor;
        const int i1 = madi->InterMadi1 ? std::min(limit, q) : 0;
        q = std::max(q - i1, 0);
        const int i2 = (madi->InterMadi2 && !madi->BackupMode) ? std::min(limit, q) : 0;
        q = std::max(q - i2, 0);
        linkCursor += i1 + i2;
        sat.MadiMode = 1;
        SetSatelliteMadiChannels(*madi, i1, i2);
        LinkMasterMadi(b, *madi, b.TDMStart, i1);
      } else if (madi->SatelliteMode) {
        sat.SatelliteMode = true;
        if (linkCursor == 0) linkBase = q;
        b.TDMStart = linkBase;
        const bool sendReturn = madi->SendReturn;
        const int t = sendReturn ? 2 * q : q;
        const int i1 = madi->InterMadi1 ? std::min(limit, t) : 0;
        const int h1 = sendReturn ? i1 / 2 : i1;
        q = std::max(q - h1, 0);
        const int i2 = madi->InterMadi2 ? std::min(limit, t) : 0;
        const int h2 = sendReturn ? i2 / 2 : i2;
        q = std::max(q - h2, 0);
        b.LinkOffset = linkOffset;
        b.LinkEnd = h1 + linkBase + h2;
        linkOffset += h1 + h2;
        linkBase += i1 + i2;
        sat.MadiMode = 2;
        sat.LinkLineCount = i1 + i2;
        sat.SendReturn = sendReturn;
        autoLines = i1 + i2;
        SetSatelliteMadiChannels(*madi, i1, i2);
        LinkMasterMadi(b, *madi, linkCursor, i1);
        linkCursor += i1 + i2;
      } else {
        const int i1 = madi->InterMadi1 ? kernel_->CountMadiLines(b.IdBoard, 1) : 0;
        const int i2 = (madi->InterMadi2 && !madi->BackupMode) ? kernel_->CountMadiLines(b.IdBoard, 2) : 0;
        q += i1 + i2;
        autoLines = i1 + i2;
        SetSatelliteMadiChannels(*madi, i1, i2);
      }
    } else {
      autoLines = std::max(b.NumInputs, b.NumOutputs);
      q += autoLines;
    }

    // A backup board gives its positions back and brings no lines; an
    // ordinary board with a backup slot tells its card where its backup sits.
    if (b.Backup) {
      q = b.TDMStart;
      b.TDMStart = kBackupTdmStart;
      autoLines = 0;
    } else if (row.BackupSlot > 0) {
      if (TCardBackup* backup = BackupPart(b.CardData)) {
        backup->HasBackup = true;
        backup->BackupSlot = row.BackupSlot - 1;
      }
    }

    // Satellite boards name no backup partner: the pairing check of the main
    // frame has nothing to find here.
    TMxRemote& added = static_cast<TMxRemote&>(remotes.Add(std::move(item)));
    if (!added.Backup) AddAutoLines(sat, added, autoLines);
  }
}

void TdmGenerateMXConfig::AddAutoLines(TMxSatellite& sat, const TMxRemote& board, int n) {
  const bool mic = IsMicBoardModel(board.Model);
  for (int k = 0; k < n; ++k) {
    const int number = sat.Inputs.Count();
    TMxInput& in = sat.Inputs.Add();
    TMxOutput& out = sat.Outputs.Add();
    for (TMxPhysicLine* line : {static_cast<TMxPhysicLine*>(&in), static_cast<TMxPhysicLine*>(&out)}) {
      line->TDM = number;
      line->Slot = board.Slot;
      line->RackId = sat.IdRack;
      line->Mic = mic;
      line->GainCode = mic ? 41 : 32;
    }
    if (mic) {
      in.Name = QStringLiteral("auto MIC ") + QString::number(number);
      out.Name = QStringLiteral("auto PHN") + QString::number(number);
    } else {
      in.Name = out.Name = QStringLiteral("auto ") + QString::number(number);
    }
  }
}

int TdmGenerateMXConfig::GetSatelliteLinkBoard(int idRack, int& mode) {
  mode = 0;
  const QString madiOfRack =
      QStringLiteral("(SELECT B.IdBoard FROM Board B WHERE B.IdRack = ? AND B.BoardModel IN (11, 12, 225, 226))");
  QSqlQuery q = OpenSql(KernelDb(),
                        QStringLiteral("SELECT Q.IdBoard, COALESCE(Q.idSatBoard1 IN %1, 0), "
                                       "COALESCE(Q.idSatBoard2 IN %1, 0) FROM QXMADI Q "
                                       "WHERE COALESCE(Q.idSatBoard1 IN %1, 0) OR COALESCE(Q.idSatBoard2 IN %1, 0) "
                                       "ORDER BY Q.IdBoard LIMIT 1")
                            .arg(madiOfRack),
                        {idRack, idRack, idRack, idRack});
  int found = -1;
  if (q.next()) {
    found = q.value(0).toInt();
    const bool first = q.value(1).toInt() != 0;
    const bool second = q.value(2).toInt() != 0;
    mode = (first && !second) ? 1 : (second && !first) ? 2 : 0;
  }
  q.finish();
  return found;
}

int TdmGenerateMXConfig::CountBoardKernelLines(int idBoard, bool inputs) {
  return SqlValue(KernelDb(),
                  QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE IdBoard = ? AND IOType = ?"),
                  {idBoard, inputs ? 1 : 2})
      .toInt();
}

void TdmGenerateMXConfig::SetSatelliteGains(TMxSatellite& sat) {
  int mode = 0;
  const int master = GetSatelliteLinkBoard(sat.IdRack, mode);
  if (master < 0) return;
  const int count = std::max(CountBoardKernelLines(master, false), CountBoardKernelLines(master, true));
  // The master board's physical rows of one direction, by line number; on
  // its second link from the second interface's lines.
  auto rows = [&](int ioType) {
    std::vector<int> kernelLines;
    const int from = mode == 2 ? (ioType == 1 ? 65 : 193) : 1;
    QSqlQuery q = OpenSql(Book(),
                          QStringLiteral("SELECT DISTINCT K.IdKernelPhysicalLine, K.LineNumber FROM "
                                         "KernelPhysicalLine K INNER JOIN PhysicLines P ON P.IdKernelLine = "
                                         "K.IdKernelPhysicalLine WHERE K.IdBoard = ? AND K.IOType = ? AND "
                                         "K.LineNumber >= ? ORDER BY K.LineNumber, K.IdKernelPhysicalLine"),
                          {master, ioType, from});
    while (q.next()) kernelLines.push_back(q.value(0).toInt());
    q.finish();
    return kernelLines;
  };
  auto apply = [&](TMxPhysicLine& line, int kernelLine) {
    const bool mic = mode == 2 ? false : line.Mic;
    const auto it = gainVU_.find(kernelLine);
    const QVariant gain = it == gainVU_.end() ? QVariant() : it->second.LineGain;
    line.GainCode = gain.isNull() ? (mic ? 41 : 32) : GainCodeOf(gain.toInt(), mic);
  };
  const std::vector<int> inputRows = rows(1);
  const std::vector<int> outputRows = rows(2);
  for (int k = 0; k < count; ++k) {
    const auto i = static_cast<size_t>(k);
    if (k < sat.Inputs.Count() && i < inputRows.size()) apply(sat.Inputs[k], inputRows[i]);
    if (k < sat.Outputs.Count() && i < outputRows.size()) apply(sat.Outputs[k], outputRows[i]);
  }
}

void TdmGenerateMXConfig::BuildSatelliteDSPs(TMxSatellite& sat) {
  dspLimits_ = LoadDspLimits(sat.Size.Count() > 0 && sat.Size[0].Size == 1024);
  QSqlQuery q = OpenSql(KernelDb(),
                        QStringLiteral("SELECT B.IdBoard, B.RackSlot, QX.WorkMode FROM Board B LEFT JOIN QX420 QX "
                                       "ON QX.IdBoard = B.IdBoard WHERE B.IdRack = ? AND B.BoardModel = 20 "
                                       "ORDER BY B.RackSlot, B.IdBoard"),
                        {sat.IdRack});
  while (q.next()) {
    TMxDSP& d = sat.DSPs.Add();
    d.IdBoard = q.value(0).toInt();
    d.Slot = q.value(1).toInt() - 1;
    d.Role = q.value(2).toInt() == 4 ? 4 : 3;
  }
  q.finish();
}

namespace {

void ReadSatelliteGPIOs(const QSqlDatabase& db, int idRack, bool inputs, TMxGPList& list) {
  QSqlQuery q = OpenSql(db, GPIOSql(inputs), {idRack});
  while (q.next()) {
    std::unique_ptr<TMxGPIO> item;
    if (inputs)
      item = std::make_unique<TMxGPI>();
    else
      item = std::make_unique<TMxGPO>();
    item->IdIOResource = q.value(0).toInt();
    item->Pin = q.value(1).toInt();
    item->Card = q.value(2).toInt();
    item->Number = list.Count() + 1;
    list.Add(std::move(item));
  }
  q.finish();
}

}  // namespace

void TdmGenerateMXConfig::BuildSatelliteGPIs(TMxSatellite& sat) {
  ReadSatelliteGPIOs(Book(), sat.IdRack, true, sat.GPI);
}

void TdmGenerateMXConfig::BuildSatelliteGPOs(TMxSatellite& sat) {
  ReadSatelliteGPIOs(Book(), sat.IdRack, false, sat.GPO);
}

void TdmGenerateMXConfig::BuildSatelliteCrosspoints(TMxSatellite& sat) {
  auto add = [&](int input, int output) {
    TMxCrossPoint& c = sat.CrossPoints.Add();
    c.Input = input;
    c.Output = output;
    c.Value = kLinkCrosspointValue;
    c.Connected = true;
  };
  for (int i = 0; i < sat.Backs.Count(); ++i) {
    const auto* b = dynamic_cast<const TMxRemote*>(&sat.Backs[i]);
    // MADI models 225 and 226 carry no link crosspoints.
    if (!b || (b->Model != 11 && b->Model != 12)) continue;
    const int a = b->LinkOffset;
    const int e = b->LinkEnd;
    const int s = b->TDMStart;
    const int c = e - s;
    for (int d = 1; d <= c; ++d) add(a + d, s + d);
    for (int d = 1; d <= c; ++d) add(s + d, e + d);
    if (sat.SendReturn)
      for (int d = 1; d <= c; ++d) add(s + d, a + d);
  }
}

}  // namespace talmaro
