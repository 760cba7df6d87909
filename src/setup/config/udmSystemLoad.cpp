/*
 * Turns the stored hardware settings of one card at a time into a data object for the
 * configuration build, and answers small questions about slots, channels and frame addresses.
 * Cards with a single settings row go through SettingsRow and TRow, which turn a missing row or
 * null column into zero, false or empty text; cards stored line by line are read with their own
 * queries and assembled in a loop. Loaders return fresh objects and keep nothing between calls, so
 * a master-to-backup copy has to come after both cards have been loaded, or loading the backup
 * again discards it.
 */
#include "setup/config/udmSystemLoad.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/config/MxHardware.h"

namespace talmaro {

namespace {

// A column of a row by name; a missing column or a null reads 0, false or
// an empty text (what a card without its settings row gives).
struct TRow {
  // Holds its own copy of the record, so the row stays readable after the query it came from is
  // finished.
  QSqlRecord Rec;
  QVariant V(const char* column) const {
    // QSqlRecord compares field names without regard to case, so spellings such as "is64" and
    // "SPEED" need not match the case the driver reports. A misspelt column raises no error here;
    // it reads as an empty value.
    const int i = Rec.indexOf(QLatin1String(column));
    return i < 0 ? QVariant() : Rec.value(i);
  }
  int Int(const char* column) const { return V(column).toInt(); }
  // Goes through a number: any nonzero value is true, while a text column holding "true" converts
  // to 0 and reads false.
  bool Bool(const char* column) const { return V(column).toInt() != 0; }
  QString Text(const char* column) const { return V(column).toString(); }
};

// Gives nullopt only when there is no row at all, so callers can tell a missing row from a row
// full of nulls. The record is taken before finish(), which releases the result set and leaves the
// query without a current row.
std::optional<TRow> FirstRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q = OpenSql(db, sql, values);
  if (!q.next()) return std::nullopt;
  TRow row{q.record()};
  q.finish();
  return row;
}

// The card's settings row of Table ("Select * From <table> Where idBoard =
// ?"), an empty row when it has none. Table is one of our own names.
TRow SettingsRow(const QSqlDatabase& db, const char* table, int idBoard) {
  // A table name cannot be a bound parameter, so it is put into the text, while the board id stays
  // bound.
  auto row = FirstRow(db, QStringLiteral("SELECT * FROM %1 WHERE IdBoard = ?").arg(QLatin1String(table)), {idBoard});
  return row ? *row : TRow{};
}

// IP2 is selected by the callers but plays no part in the choice; only IP1 and ClusterIP are
// passed on.
QString FrameAddressOf(const std::optional<TRow>& row) {
  return row ? FrameAddress(row->Text("IP1"), row->Text("ClusterIP")) : QString();
}

}  // namespace

// Adding 191 before the integer division rounds up: 384 gives 575 / 192 = 2, and 385 gives 576 /
// 192 = 3. Rates of 0 or below are answered first and take no block.
int Blocks192(int bitRate) { return bitRate <= 0 ? 0 : (bitRate + 191) / 192; }

// The engine is borrowed, not owned, and must outlive this object, because each query asks it for
// its connection again.
TdmSystemLoad::TdmSystemLoad(TdmSQLEngine* engine) : engine_(&RequireEngine(engine)) {}

QSqlDatabase TdmSystemLoad::Kernel() const { return engine_->ConnKernel(); }
QSqlDatabase TdmSystemLoad::Book() const { return engine_->ConnBook(); }

TQX401Data TdmSystemLoad::LoadQX401Settings(int idBoard) {
  TQX401Data d;
  // No backup slot is read for this card, so the field is fixed at -1; real slots are 0-based,
  // which leaves 0 unusable as "none".
  d.BackupSlot = -1;
  QSqlQuery q = OpenSql(Kernel(),
                        QStringLiteral("SELECT B.Gain, BM.BoardModel FROM QX401 B, Board BM "
                                       "WHERE B.IdBoard = ? AND B.IdBoard = BM.IdBoard ORDER BY B.LineNumber"),
                        {idBoard});
  std::vector<int> gains;
  int model = 0;
  while (q.next()) {
    // The stored value is turned into 12 minus itself: a stored 0, or a null, gives 12, and a
    // stored 15 gives -3.
    gains.push_back(12 - q.value(0).toInt());
    model = q.value(1).toInt();
  }
  // Copies the half-open range [from, to) and stops early when the card has fewer rows, so the
  // result may be shorter than asked for, or empty.
  auto take = [&](size_t from, size_t to) {
    std::vector<int> out;
    for (size_t i = from; i < to && i < gains.size(); ++i) out.push_back(gains[i]);
    return out;
  };
  // The model decides what the rows mean. For 5 the first four rows are outputs and the inputs are
  // a fixed 12; for 4 they are inputs and there are no outputs. Otherwise rows 1 to 4 are inputs
  // and 5 to 8 outputs, which is why the query must order by LineNumber. Without rows the model
  // stays 0 and both lists are empty.
  if (model == 5) {
    d.InputGains = {12, 12, 12, 12};
    d.OutputGains = take(0, 4);
  } else if (model == 4) {
    d.InputGains = take(0, 4);
  } else {
    d.InputGains = take(0, 4);
    d.OutputGains = take(4, 8);
  }
  return d;
}

TQX402Data TdmSystemLoad::LoadQX402Settings(int idBoard) {
  TQX402Data d;
  d.BackupSlot = -1;
  // Rows with a null Frequency are left out before the pairs are counted below. Pairing goes by
  // position in this result, not by LineNumber, so it relies on both lines of a pair having a
  // value.
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("SELECT Frequency FROM QX402 WHERE IdBoard = ? AND Frequency IS NOT NULL "
                                       "ORDER BY LineNumber"),
                        {idBoard});
  // Both lines of a stereo pair hold the same code: the first of each pair.
  for (int i = 0; q.next(); ++i)
    if (i % 2 == 0) d.Frequencies.push_back(q.value(0).toInt());
  return d;
}

TQX403Data TdmSystemLoad::LoadQX403Settings(int idBoard) {
  TQX403Data d;
  d.BackupSlot = -1;
  QSqlQuery q =
      OpenSql(Kernel(), QStringLiteral("SELECT * FROM QX403 WHERE IdBoard = ? ORDER BY LineNumber"), {idBoard});
  // At most four lines are taken, in line order, so the same index in Phantoms, Gains and Lines
  // belongs to the same line. A card with fewer rows gives shorter lists.
  for (int i = 0; i < 4 && q.next(); ++i) {
    const TRow r{q.record()};
    d.Phantoms.push_back(r.Bool("Phantom") ? 1 : 0);
    d.Gains.push_back(12 - r.Int("Gain"));
    d.Lines.push_back(r.Int("MicType"));
  }
  return d;
}

TQX411_12Data TdmSystemLoad::LoadQXMADISettings(int idBoard) {
  const TRow r = SettingsRow(Kernel(), "QXMADI", idBoard);
  TQX411_12Data d;
  d.InterMadi1 = r.Bool("InterMadi1");
  d.InterMadi2 = r.Bool("InterMadi2");
  d.Is64 = r.Bool("is64");
  d.SynchPriority = r.Int("SynchPriority");
  d.Is32_48 = r.Bool("is32_48");
  d.Fiber1 = r.Bool("Fiber1");
  d.Fiber2 = r.Bool("Fiber2");
  d.RemoteSync = r.Bool("RemoteSync");
  d.TransportMode = r.Bool("TransportMode");
  d.SatelliteMode = r.Bool("SatelliteMode");
  d.BackupMode = r.Bool("BackupMode");
  d.SendReturn = r.Bool("SendReturn");
  d.IdSatBoard1 = r.Int("idSatBoard1");
  d.IdSatBoard2 = r.Int("idSatBoard2");
  d.AutoBackup = r.Bool("AutoBackup");
  d.NoPattern = r.Bool("NoPattern");
  d.TransportRouter = r.Bool("TransportRouter");
  d.IsSatellite = IsSatelliteBoard(idBoard);
  // Needs IdSatBoard1 and IdSatBoard2 from above. An id that matches no board gives an empty
  // address.
  d.SatAddress1 = GetBoardFrameIP(d.IdSatBoard1);
  d.SatAddress2 = GetBoardFrameIP(d.IdSatBoard2);
  d.Offset1 = 0;
  d.Offset2 = 0;
  // The column counts slots from 1 and the data object from 0. An unset column reads 0 and so
  // becomes -1, meaning no backup; the other loaders that read BackupSlot do the same.
  d.BackupSlot = r.Int("BackupSlot") - 1;
  d.Bandwidth1 = RoundUp192(r.Int("Bandwidth1"));
  d.Bandwidth2 = RoundUp192(r.Int("Bandwidth2"));
  return d;
}

TQX413Data TdmSystemLoad::LoadQX413Settings(int idBoard) {
  const TRow r = SettingsRow(Kernel(), "QX413", idBoard);
  TQX413Data d;
  d.Channels = r.Int("Channels");
  d.TransportMode = r.Bool("TransportMode");
  d.TransportRouter = r.Bool("TransportRouter");
  d.Pattern = r.Bool("Pattern");
  d.SynchPriority = r.Int("SynchPriority");
  d.AutoBackup = r.Bool("AutoBackup");
  d.RemoteSync = r.Bool("RemoteSync");
  // With Pattern set, the whole 192-unit blocks in Bandwidth are taken off the channels: 56
  // channels and a Bandwidth of 384 leave 54. This division rounds down, unlike Blocks192.
  d.PatternChannels = d.Pattern ? d.Channels - r.Int("Bandwidth") / 192 : d.Channels;
  d.BackupSlot = r.Int("BackupSlot") - 1;
  return d;
}

TQX414Data TdmSystemLoad::LoadQX414Settings(int idBoard) {
  const TRow r = SettingsRow(Kernel(), "QX414", idBoard);
  TQX414Data d;
  d.Channels = r.Int("Channels");
  d.TransportMode = r.Bool("TransportMode");
  d.SynchPriority = r.Int("SynchPriority");
  d.AutoBackup = r.Bool("AutoBackup");
  d.BackupSlot = r.Int("BackupSlot") - 1;
  return d;
}

TQX415Data TdmSystemLoad::LoadQX415Settings(int idBoard) {
  const TRow r = SettingsRow(Kernel(), "QX415", idBoard);
  TQX415Data d;
  d.InChannels = r.Int("InChannels");
  d.OutChannels = r.Int("OutChannels");
  d.SynchPriority = r.Int("SynchPriority");
  d.Fibre = r.Bool("Fibre");
  d.Impedance = r.Bool("Impedance");
  d.CRC4 = r.Bool("CRC4");
  d.Framing = r.Bool("Framing");
  d.Cable = r.Bool("Cable");
  d.Distance = r.Int("Distance");
  d.Threshold = r.Int("Threshold");
  d.AutoBackup = r.Bool("AutoBackup");
  // Link holds the result of LinkCode, not the stored number, so it must not be converted a second
  // time.
  d.Link = TQX415Data::LinkCode(r.Int("Link"));
  d.BackupSlot = r.Int("BackupSlot") - 1;
  return d;
}

TQX416Data TdmSystemLoad::LoadQX416Settings(int idBoard) {
  const TRow r = SettingsRow(Kernel(), "QX416", idBoard);
  TQX416Data d;
  d.BackupSlot = -1;
  d.Promiscue = r.Bool("Promiscue");
  d.Mcfilter = r.Bool("Mcfilter");
  d.Broadcast = r.Bool("Broadcast");
  d.Peth = r.Bool("Peth");
  d.Emw = r.Bool("Emw");
  d.Ipv6 = r.Bool("Ipv6");
  d.Arp = r.Bool("Arp");
  d.Ipv4 = r.Bool("Ipv4");
  d.Ieee = r.Bool("Ieee");
  d.msb = r.Int("msb");
  d.lsb = r.Int("lsb");
  d.SpeedDuplex = r.Int("SpeedDuplex");
  d.Mchash = r.Text("Mchash");
  d.SetMac(r.Text("Mac"));
  return d;
}

TQX417Data TdmSystemLoad::LoadQX417Settings(int idBoard, bool onISSlot) {
  const TRow r = SettingsRow(Kernel(), "QX417", idBoard);
  TQX417Data d;
  d.CU1Enabled = r.Bool("CU1Enabled");
  d.CU2Enabled = r.Bool("CU2Enabled");
  d.CU1Power = r.Bool("CU1Power");
  d.CU2Power = r.Bool("CU2Power");
  d.Messages = r.Int("Messages");
  d.AutoBackup = r.Bool("AutoBackup");
  // With 16 messages, a card in the mixer's slot has 14 free and a card elsewhere has all 16.
  d.ReservedMessages = onISSlot ? 2 : 0;
  d.FreeMessages = d.Messages - d.ReservedMessages;
  d.BackupSlot = r.Int("BackupSlot") - 1;
  return d;
}

TQX418Data TdmSystemLoad::LoadQX418Settings(int idBoard) {
  const TRow r = SettingsRow(Kernel(), "QX418", idBoard);
  TQX418Data d;
  d.BackupSlot = -1;
  d.IP = r.Text("IP");
  d.SetMac(r.Text("Mac"));
  return d;
}

TQX419Data TdmSystemLoad::LoadQX419Settings(int idBoard) {
  const TRow r = SettingsRow(Kernel(), "QX419", idBoard);
  TQX419Data d;
  d.BackupSlot = -1;
  d.IP = r.Text("IP");
  d.Mask = r.Text("MASK");
  d.Gateway = r.Text("GATEWAY");
  d.Speed = r.Int("SPEED");
  d.LogIP = r.Text("LogIP");
  d.SetMac(r.Text("Mac"));
  return d;
}

TQXRVLNData TdmSystemLoad::LoadQXRVLNSettings(int idBoard) {
  TQXRVLNData d;
  for (int i = 1; i <= 5; ++i) {
    d.SetValue(i, 0);
    d.SetAddress(i, QStringLiteral("0.0.0.0"));
  }
  QSqlQuery q =
      OpenSql(Kernel(), QStringLiteral("SELECT Interface, Channels FROM QXRVLN WHERE IdBoard = ?"), {idBoard});
  while (q.next()) d.SetValue(q.value(0).toInt(), q.value(1).toInt());
  return d;
}

void TdmSystemLoad::LoadMacFilters(int idBoard, int slotIndex, TMxMACList& list) {
  QSqlQuery q =
      OpenSql(Kernel(), QStringLiteral("SELECT IdNumber, MacDir FROM MAC WHERE IdBoard = ? ORDER BY Total"), {idBoard});
  while (q.next()) {
    // Records are added to what the list already holds, so one list can collect the filters of
    // several cards, told apart by Slot.
    TMxMAC& m = list.Add();
    m.Slot = slotIndex;
    m.Interface = TMxMAC::InterfaceOf(q.value(0).toInt());
    m.SetAddress(q.value(1).toString());
  }
}

void TdmSystemLoad::CopyQX413Settings(const TQX413Data& s, TQX413Data& t) {
  t.Channels = s.Channels;
  t.TransportMode = s.TransportMode;
  t.TransportRouter = s.TransportRouter;
  t.Pattern = s.Pattern;
  // Copied together with Channels and Pattern, from which it was derived, so the three stay
  // consistent in the target.
  t.PatternChannels = s.PatternChannels;
}

void TdmSystemLoad::CopyQX414Settings(const TQX414Data& s, TQX414Data& t) {
  t.Channels = s.Channels;
  t.TransportMode = s.TransportMode;
}

void TdmSystemLoad::CopyQX415Settings(const TQX415Data& s, TQX415Data& t) {
  t.InChannels = s.InChannels;
  t.OutChannels = s.OutChannels;
  t.Fibre = s.Fibre;
  // Already in its coded form from the loader, so it is copied as it is.
  t.Link = s.Link;
  t.Impedance = s.Impedance;
  t.CRC4 = s.CRC4;
  t.Framing = s.Framing;
  t.Cable = s.Cable;
  t.Distance = s.Distance;
  t.Threshold = s.Threshold;
}

void TdmSystemLoad::CopyQX417Settings(const TQX417Data& s, TQX417Data& t) {
  t.CU1Enabled = s.CU1Enabled;
  t.CU2Enabled = s.CU2Enabled;
  t.CU1Power = s.CU1Power;
  t.CU2Power = s.CU2Power;
  t.Messages = s.Messages;
}

void TdmSystemLoad::CopyQXMADISettings(const TQX411_12Data& s, TQX411_12Data& t) {
  t.InterMadi1 = s.InterMadi1;
  t.InterMadi2 = s.InterMadi2;
  // LoadQXMADISettings does not fill Channels1 and Channels2, so the source needs them set before
  // this copy.
  t.Channels1 = s.Channels1;
  t.Channels2 = s.Channels2;
  t.Is64 = s.Is64;
  t.Is32_48 = s.Is32_48;
  t.Fiber1 = s.Fiber1;
  t.Fiber2 = s.Fiber2;
  t.IsSatellite = s.IsSatellite;
  t.TransportMode = s.TransportMode;
  t.SatelliteMode = s.SatelliteMode;
  t.BackupMode = s.BackupMode;
  t.SendReturn = s.SendReturn;
  t.IdSatBoard1 = s.IdSatBoard1;
  t.IdSatBoard2 = s.IdSatBoard2;
  t.Offset1 = s.Offset1;
  t.Offset2 = s.Offset2;
  t.Bandwidth1 = s.Bandwidth1;
  t.Bandwidth2 = s.Bandwidth2;
}

int TdmSystemLoad::GetLastLineUsed(int rackSlot, bool interface2, bool is64) {
  // Finds the highest kernel line of the slot, up to max, that the book uses. MAX over no matching
  // rows still returns one row, holding null, and that becomes nullopt.
  auto lastUsed = [&](int ioType, int max) -> std::optional<int> {
    const QVariant v = SqlValue(Book(),
                                QStringLiteral("SELECT MAX(K.LineNumber) FROM KernelPhysicalLine K, Board B "
                                               "WHERE K.IdBoard = B.IdBoard AND B.RackSlot = ? AND K.IOType = ? "
                                               "AND K.LineNumber <= ? AND K.IdKernelPhysicalLine IN "
                                               "(SELECT IdKernelLine FROM PhysicLines)"),
                                {rackSlot, ioType, max});
    if (v.isNull()) return std::nullopt;
    return v.toInt();
  };
  int b = 0;
  if (const auto in = lastUsed(1, interface2 ? (is64 ? 128 : 112) : (is64 ? 64 : 56))) {
    b = interface2 ? std::max(*in - (is64 ? 64 : 56), 0) : *in;
  }
  int c = 0;
  if (const auto out = lastUsed(2, interface2 ? 256 : 192)) c = interface2 ? std::max(*out - 192, 0) : *out - 128;
  return std::max({b, c, 0});
}

int TdmSystemLoad::CountInputLines(int idBoard) {
  return SqlValue(Kernel(), QStringLiteral("SELECT COUNT(*) FROM KernelPhysicalLine WHERE IdBoard = ? AND IOType = 1"),
                  {idBoard})
      .toInt();
}

int TdmSystemLoad::AddQX415Slots(int idBoard, int count) { return AddQX415SlotsMin(idBoard, count, 0); }

int TdmSystemLoad::AddQX415SlotsMin(int idBoard, int count, int minimum) {
  const auto row = FirstRow(Kernel(), QStringLiteral("SELECT MaxBitRate FROM QX415 WHERE IdBoard = ?"), {idBoard});
  // Without a row the minimum is not applied either. With a count of 10 and a MaxBitRate of 400,
  // the card takes 3 blocks and gives 13; a minimum of 4 raises that to 14.
  if (!row) return count;
  return count + std::max(Blocks192(row->Int("MaxBitRate")), minimum);
}

int TdmSystemLoad::GetQX415Channels(int idBoard) {
  const TRow r = SettingsRow(Kernel(), "QX415", idBoard);
  return std::max(r.Int("InChannels"), r.Int("OutChannels"));
}

int TdmSystemLoad::GetQX416LinkSlot(int idBoard, bool* linked) {
  // A null Backup counts as not a backup. Ordering by board id keeps the choice the same from
  // build to build when several cards are linked.
  const auto row =
      FirstRow(Kernel(),
               QStringLiteral("SELECT B.RackSlot FROM Board B INNER JOIN QX415 BC ON B.IdBoard = BC.IdBoard "
                              "WHERE BC.QX416Link = ? AND COALESCE(B.Backup, 0) = 0 ORDER BY B.IdBoard"),
               {idBoard});
  if (linked) *linked = row.has_value();
  return row ? row->Int("RackSlot") - 1 : 0;
}

int TdmSystemLoad::GetQX416Slots(int idBoard) {
  const auto row = FirstRow(Kernel(), QStringLiteral("SELECT MaxBitRate FROM QX416 WHERE IdBoard = ?"), {idBoard});
  return row ? Blocks192(row->Int("MaxBitRate")) : 0;
}

QString TdmSystemLoad::GetMainFrameIP() {
  // The main frame is recognised by the Racks row in which a rack is both master and slave.
  return FrameAddressOf(FirstRow(Kernel(),
                                 QStringLiteral("SELECT IP1, IP2, ClusterIP FROM Rack R, Racks RS WHERE R.IdRack = "
                                                "RS.IdMasterRack AND RS.IdMasterRack = RS.IdSlaveRack"),
                                 {}));
}

QString TdmSystemLoad::GetBoardFrameIP(int idBoard) {
  return FrameAddressOf(
      FirstRow(Kernel(),
               QStringLiteral("SELECT R.IP1, R.IP2, R.ClusterIP FROM Rack R, Board B WHERE R.IdRack = B.IdRack AND "
                              "B.IdBoard = ?"),
               {idBoard}));
}

bool TdmSystemLoad::IsSatelliteBoard(int idBoard) {
  // The id is bound twice because a board may be named by either end of a link.
  return SqlValue(Kernel(), QStringLiteral("SELECT COUNT(*) FROM QXMADI WHERE idSatBoard1 = ? OR idSatBoard2 = ?"),
                  {idBoard, idBoard})
             .toInt() > 0;
}

}  // namespace talmaro
