// Control units, VoIP channels and frame addresses: the two panel lines of
// the control units, the VoIP channels with the dummy lines that VoIP and
// monitor circuits take in inputs.cfg and outputs.cfg, the VCCU items, the
// control-unit files (cu.cfg, vcu.cfg, is.cfg, talkover.cfg,
// cu_password.cfg) and ipact.cfg with the frame's addresses.
//
// Most line values are the physical line of a logic line's first layer:
// 65535 for logic line 0, -1 for a line the logic lists do not hold.

#include <QSqlQuery>

#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"

#include <map>
#include <utility>

namespace talmaro {

namespace {

// Turns rows of the kernel and book databases into the in-memory lists behind the configuration
// files. The steps share the input and output lists: dummy inputs are inserted ahead of the
// loopback inputs and so shift them, while dummy outputs go to the end. BuildControlUnitPanelLines
// has to run before BuildVoIP, which tests PanelPosition and numbers its own dummy lines on from
// whatever stands last by then. The control-unit, VCU, IS and talkover steps translate logic lines
// through lInputs_ and lOutputs_, so those two lists must be filled first.
const QString kDummyPanel = QStringLiteral("dummy Pla");
const QString kDummyIP = QStringLiteral("dummy IP");
const QString kNoAddress = QStringLiteral("0.0.0.0");

// Columns are read by name, so the "select *" queries below don't depend on column order. A NULL
// reads as 0, false or an empty text.
int IntOf(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toInt(); }
bool BoolOf(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toInt() != 0; }
QString TextOf(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toString(); }

}  // namespace

// Never returns: it logs, hands the message to OnMessage if one is set, and throws. Callers rely
// on that and have no code for going on with the bad value.
void TdmGenerateMXConfig::RefuseInput(const QString& message) {
  qCWarning(lcConfig) << "Configuration refused:" << message;
  if (OnMessage) OnMessage(message);
  throw EGenerateRefusal(message);
}

// Gives the 0-based index of the last input before the first loopback input; callers insert at
// this index plus 1. With the first loopback at index 6 the result is 5, and a new line lands at
// 6, directly ahead of the loopback. Without a loopback, or when the search yields 0 or less, it
// is the last index, which is -1 for an empty list, so that the first insertion goes to 0.
int TdmGenerateMXConfig::PanelInsertionPoint() const {
  int c = -1;
  for (int i = 0; i < inputs_->Count(); ++i) {
    if ((*inputs_)[i].LoopbackOutput != 0) {
      c = i - 1;
      break;
    }
  }
  return c <= 0 ? inputs_->Count() - 1 : c;
}

// The index is the place in the list, the TDM a number of its own: a line may stand in the middle
// and still carry the highest TDM.
TMxInput& TdmGenerateMXConfig::InsertDummyInput(int index, const QString& name, int tdm) {
  TMxInput& in = inputs_->Insert(index);
  in.Name = name;
  in.TDM = tdm;
  in.GainCode = 32;
  in.RackId = MasterRackId;
  // The loopback inputs at or after the new one moved up by one.
  for (int k = 0; k < outputs_->Count(); ++k) {
    TMxOutput& out = (*outputs_)[k];
    // A value of 0 means the output has no loopback input and must stay 0, even for an insertion
    // at index 0. For an insertion at 10, a reference to 12 becomes 13 and one to 9 is kept.
    if (out.LoopbackInput > 0 && out.LoopbackInput >= index) ++out.LoopbackInput;
  }
  return in;
}

// Appending moves no existing output, so unlike InsertDummyInput nothing has to be renumbered.
// RoutedOutputCount is raised here to keep step with the list.
TMxOutput& TdmGenerateMXConfig::AppendDummyOutput(const QString& name, int tdm, int kind) {
  TMxOutput& out = outputs_->Add();
  out.Name = name;
  out.TDM = tdm;
  out.GainCode = 32;
  out.OutputKind = kind;
  out.RackId = MasterRackId;
  ++RoutedOutputCount;
  return out;
}

// Needs vccu_ to exist already; BuildControlUnitPanelLines or the start of BuildVoIP creates it.
void TdmGenerateMXConfig::AddVCCU(int number, int line, const QString& address, int channel) {
  TMxVCCU& c = vccu_->Add();
  c.Number = number;
  c.Line = line;
  c.Address = address;
  c.Channel = channel;
}

void TdmGenerateMXConfig::BuildControlUnitPanelLines() {
  if (SqlValue(KernelDb(), QStringLiteral("SELECT COUNT(*) FROM QX417")).toInt() == 0) {
    // BuildVoIP takes -1 as "no panels" and then creates the VCCU list itself.
    PanelPosition = -1;
    return;
  }
  vccu_ = std::make_unique<TMxVCCUList>();
  const int c = PanelInsertionPoint();
  // Both last TDM numbers are read before the loop, because its insertions can change which item
  // is last. With a last input TDM of 39 the two panel inputs get 40 and 41, wherever they are
  // inserted.
  const int lastIn = inputs_->Count() > 0 ? (*inputs_)[inputs_->Count() - 1].TDM : -1;
  const int lastOut = outputs_->Count() > 0 ? (*outputs_)[outputs_->Count() - 1].TDM : -1;
  for (int i = 1; i <= 2; ++i) {
    InsertDummyInput(c + i, kDummyPanel, lastIn + i);
    AppendDummyOutput(kDummyPanel, lastOut + i, 0);
  }
  PanelPosition = c + 1;
}

// Walks the VOIP rows in slot and channel order, filling one record per row and writing the line
// positions back to the kernel. The card's own lines are handed out first; channels beyond them
// serve monitor circuits and then VCCUs, and any left after that keep their default positions.
void TdmGenerateMXConfig::BuildVoIP() {
  const QSqlDatabase kernelDb = KernelDb();
  // vccu.cfg starts afresh without control-unit panels, and whenever the
  // kernel has VCCU rows, even with no VoIP channel.
  if (PanelPosition == -1) vccu_ = std::make_unique<TMxVCCUList>();
  int monitors =
      SqlValue(kernelDb, QStringLiteral("select count(*) as Total from MonCircuits where AUDIO = 0")).toInt();
  int summing =
      SqlValue(kernelDb, QStringLiteral("select count(*) as Total from MonCircuits where SUMBUS <> 0")).toInt();
  int vccuRows = SqlValue(kernelDb, QStringLiteral("select count(*) as Total from VCCU")).toInt();
  if (vccuRows > 0) vccu_ = std::make_unique<TMxVCCUList>();

  voip_ = std::make_unique<TMxVOipList>();
  QSqlQuery rows = OpenSql(kernelDb, QStringLiteral("SELECT Slot, Channel, Codec, LocalPort, IpIn, PortIn, IpOut, "
                                                    "PortOut FROM VOIP ORDER BY Slot, Channel"));
  // Without VoIP channels the list stays empty but exists, and no dummy line is added.
  if (!rows.next()) return;

  // The dummy lines number on from the last input and output, and are
  // inserted at the panels' insertion point.
  const int d = inputs_->Count() > 0 ? (*inputs_)[inputs_->Count() - 1].TDM : -1;
  const int e = outputs_->Count() > 0 ? (*outputs_)[outputs_->Count() - 1].TDM : -1;
  // Taken once and kept fixed: the dummy lines go to f + 1, f + 2 and so on, which keeps them in
  // order and ahead of the loopback inputs.
  const int f = PanelInsertionPoint();
  VoIPPanelPosition = f;
  const QString address = kernel_->GetMasterRackIP();

  // Each card gets its 20 channel records once; each channel takes its
  // card's line pair, or a dummy line pair for a monitor circuit or a VCCU.
  bool first = true;
  int previousSlot = 0;
  int cardBase = 0;
  int boardLines = 0;
  int i = 1;
  int l = 0;
  int n = 1;
  int vccuLines = 0;
  std::map<std::pair<int, int>, int> kernelLines;  // (line number, IO type) -> kernel line
  do {
    const int slot = IntOf(rows, "Slot");
    const int channel = IntOf(rows, "Channel");
    const int codec = IntOf(rows, "Codec");
    const int localPort = IntOf(rows, "LocalPort");
    if (first || slot != previousSlot) {
      // Index of the card's first record, taken before the card is added. For a second card it is
      // 20, so its channel 3 is record 20 + 3 - 1 = 22.
      cardBase = voip_->Count();
      voip_->AddVoIPCard(slot - 1, codec + 1, localPort);
      kernelLines.clear();
      QSqlQuery k = OpenSql(kernelDb,
                            QStringLiteral("SELECT K.IdKernelPhysicalLine, K.LineNumber, K.IOType "
                                           "FROM KernelPhysicalLine K INNER JOIN Board B ON B.IdBoard = K.IdBoard "
                                           "WHERE (B.RackSlot = ?) AND (B.BoardModel = ?) "
                                           "ORDER BY K.IdKernelPhysicalLine"),
                            {slot, 19});
      boardLines = 0;
      while (k.next()) {
        // If a line number and IO type occur twice, emplace keeps the row with the lowest kernel
        // line id, but boardLines still counts both.
        kernelLines.emplace(std::make_pair(k.value(1).toInt(), k.value(2).toInt()), k.value(0).toInt());
        ++boardLines;
      }
      i = 1;
    }
    first = false;
    previousSlot = slot;
    // The channel is used as an offset from cardBase, so a number outside the range would reach
    // another card's record or leave the list. The check must stay ahead of the access.
    if (channel < 1 || channel > TMxVOipList::kChannelsPerCard)
      RefuseInput(Translate(QStringLiteral("VoIP card [Slot-%1]: channel %2 is outside 1 to %3."))
                      .arg(slot)
                      .arg(channel)
                      .arg(TMxVOipList::kChannelsPerCard));

    TMxVoIp& v = (*voip_)[cardBase + channel - 1];
    v.Slot = slot - 1;
    v.Channel = channel;
    v.Codec = codec + 1;
    v.LocalPort = localPort;
    v.IPin = TextOf(rows, "IpIn");
    v.PortIn = IntOf(rows, "PortIn");
    v.IPout = TextOf(rows, "IpOut");
    v.PortOut = IntOf(rows, "PortOut");

    if (i <= boardLines / 2) {
      // The card's own lines: input i and output i + 20.
      auto position = [&](const auto& list, int lineNumber, int ioType) {
        const auto it = kernelLines.find({lineNumber, ioType});
        // List positions count from 1 and 0 means not found, which is why 1 is subtracted before a
        // position is stored.
        return it == kernelLines.end() ? 0 : list.FindLine(it->second);
      };
      const int in = position(*inputs_, i, 1);
      const int out = position(*outputs_, i + TMxVOipList::kChannelsPerCard, 2);
      // A line without physical line has no item: the channel keeps the
      // "no line" default rather than a position that is not one.
      if (in > 0) v.TDMIn = in - 1;
      if (out > 0) v.TDMOut = out - 1;
      if (in == 0 || out == 0)
        qCWarning(lcConfig) << "VoIP card in slot" << slot << "channel" << channel << ": its line" << i
                            << "is not in the configuration";
      WriteVoIPTdm(slot, channel, v.TDMIn, v.TDMOut);
      ++i;
    } else if (monitors > 0 || vccuRows > 0) {
      // A monitor circuit or VCCU channel takes a dummy line pair.
      ++l;
      InsertDummyInput(f + l, kDummyIP, d + l);
      // The output kind is 2 as long as summing circuits remain to be served; summing is counted
      // down with each monitor circuit and may fall below 0 without effect.
      AppendDummyOutput(kDummyIP, e + l, summing > 0 ? 2 : 0);
      v.TDMIn = v.TDMOut = f + l;
      WriteVoIPTdm(slot, channel, v.TDMIn, v.TDMOut);
      // Monitor circuits come first; the VCCU branch is reached only when none are left.
      if (monitors >= 1) {
        AddVCCU(n, f + l, address, channel);
        --monitors;
        --summing;
      } else if (vccuRows >= 1 && ++vccuLines % 2 == 0) {
        // A VCCU takes two lines, named by the first.
        AddVCCU(n, f + l - 1, address, 0);
        --vccuRows;
        ++n;
      }
    }
  } while (rows.next());
}

// The slot is the database's own, counted from 1, not the reduced v.Slot. For a line that was not
// found the record's default is written.
void TdmGenerateMXConfig::WriteVoIPTdm(int slot, int channel, int tdmIn, int tdmOut) {
  // The channel's positions go to the kernel as the step finds them; a later
  // refusal of the build does not take them back.
  ExecSql(KernelDb(), QStringLiteral("UPDATE VOIP SET TdmIn = ?, TdmOut = ? WHERE (Slot = ?) AND (Channel = ?)"),
          {tdmIn, tdmOut, slot, channel});
}

// Gives each back of model 19, the board model BuildVoIP queries, the next number after the
// outputs: with 64 outputs two such boards get 64 and 65. It has to run once all outputs are in
// the list, or the numbers would collide with later ones.
void TdmGenerateMXConfig::NumberVoIPBoards() {
  int n = outputs_->Count();
  for (int k = 0; k < backs_->Count(); ++k) {
    TMxBack& b = (*backs_)[k];
    if (b.Model == 19) b.TDMStart = n++;
  }
}

// Builds one record per CU row and then spreads its CUData signals over keys and extra lines.
// Slots are stored counted from 0, hence the + 1 in the warning.
void TdmGenerateMXConfig::BuildControlUnits() {
  cu_ = std::make_unique<TMxCUList>();
  QSqlQuery q = OpenSql(Book(), QStringLiteral("select * from CU order by IdCU"));
  while (q.next()) {
    TMxCU& u = cu_->Add();
    u.IdCU = IntOf(q, "IdCU");
    u.Slot = IntOf(q, "RackSlot") - 1;
    u.Interface = IntOf(q, "Interface");
    u.Name = TextOf(q, "Name");
    u.SetVCU(1, IntOf(q, "VCU1"));
    u.SetVCU(2, IntOf(q, "VCU2"));
    u.SetVCU(3, IntOf(q, "VCU3"));
    u.SetVCU(4, IntOf(q, "VCUI"));
    u.Guest = BoolOf(q, "ActiveGuest");
    u.IsLine = BoolOf(q, "IsLine");
    u.Position = IntOf(q, "CUPosition");
    const QString status = TextOf(q, "Status");
    // A stored status wins over the default. The default depends on Guest and IsLine, so both must
    // be set before this line.
    u.Status = status.isEmpty() ? TMxCU::DefaultStatus(IntOf(q, "KRW"), u.Guest, u.IsLine) : status;

    QSqlQuery s = OpenSql(Book(), QStringLiteral("select * from CUData where IdCU = ? order by 1,2"), {u.IdCU});
    while (s.next()) {
      const int signal = IntOf(s, "IdSignal");
      const int line = IntOf(s, "IdPhysicLine");
      if (signal == 22 || signal == 23) {
        u.SetExtraLine(signal - 21, lInputs_->FirstLayerLine(line));
      } else if (signal == 24) {
        u.SetExtraLine(3, lOutputs_->FirstLayerLine(line));
      } else if (signal >= 1 && signal <= TMxCU::kKeys) {
        QString text;
        // The same lookup returns the line and fills the key's name.
        u.SetKeyLine(signal, lInputs_->FirstLayerLine(line, &text));
        u.SetKeyName(signal, text);
      } else {
        qCWarning(lcConfig) << "Control unit" << u.IdCU << "in slot" << u.Slot + 1 << "has signal" << signal
                            << "outside 1 to 24; it is left out";
      }
    }
  }
}

void TdmGenerateMXConfig::BuildVCUs() {
  vcu_ = std::make_unique<TMxVCUList>();
  QSqlQuery q = OpenSql(Book(), QStringLiteral("select * from VCU order by IdVCU"));
  while (q.next()) {
    TMxVCU& v = vcu_->Add();
    auto out = [&](const char* column) { return lOutputs_->FirstLayerLine(IntOf(q, column)); };
    auto in = [&](const char* column) { return lInputs_->FirstLayerLine(IntOf(q, column)); };
    v.IdVCU = IntOf(q, "IdVCU");
    v.PrgGo = out("Idprg_go");
    v.CCGo = out("Idcc_go");
    v.TalkbackGo = out("Idtb_go");
    v.PrgReturnGo = out("Idprg_rgo");
    v.CCReturnGo = out("Idcc_rgo");
    v.PrgFeedback = in("Idprg_fb");
    v.CCFeedback = in("Idcc_fb");
    v.TalkbackFeedback = in("Idtb_fb");
    v.IS1 = in("Idis");
    v.IS2 = in("Idis2");
    v.Prg_name = TextOf(q, "Prg_name");
    v.CC_name = TextOf(q, "CC_name");
    v.is_gain = IntOf(q, "is_gain");
  }
}

// Rows with ModeIS 0 are left out. On each side the line is looked up among the inputs and its
// return line among the outputs.
void TdmGenerateMXConfig::BuildISList() {
  is_ = std::make_unique<TMxISList>();
  QSqlQuery q = OpenSql(Book(), QStringLiteral("select * from ISIDs where ModeIS <> 0 order by IdISIDs"));
  while (q.next()) {
    TMxIS& s = is_->Add();
    s.Slot = IntOf(q, "Slot") - 1;
    s.IDL = IntOf(q, "IDL");
    s.LeftLine = lInputs_->FirstLayerLine(IntOf(q, "LeftLine"));
    s.LeftReturnLine = lOutputs_->FirstLayerLine(IntOf(q, "LeftIOLine"));
    s.IDR = IntOf(q, "IDR");
    s.RightLine = lInputs_->FirstLayerLine(IntOf(q, "RightLine"));
    s.RightReturnLine = lOutputs_->FirstLayerLine(IntOf(q, "RightIOLine"));
  }
}

// Both lines of a pair are outputs. The query sets no order, so the records follow the order in
// which the database returns the rows.
void TdmGenerateMXConfig::BuildTalkover() {
  talkover_ = std::make_unique<TMxTalkoverList>();
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT  * FROM ISTalkover"));
  while (q.next()) {
    TMxTalkover& t = talkover_->Add();
    t.PrgLine = lOutputs_->FirstLayerLine(IntOf(q, "Idprg_go"));
    t.SecondPrgLine = lOutputs_->FirstLayerLine(IntOf(q, "Idprog_sgo"));
  }
}

void TdmGenerateMXConfig::BuildCUPasswords() {
  // The units' access code: written to its file, never logged.
  cuPassword_ = std::make_unique<TMxCUPasswordList>();
  // Adds one record per MainData row; an empty table leaves the list empty.
  QSqlQuery q = OpenSql(KernelDb(), QStringLiteral("select * from MainData"));
  while (q.next()) cuPassword_->Add().Password = TextOf(q, "CUPassword");
}

QString TdmGenerateMXConfig::NormalizeAddress(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  int v[4] = {0, 0, 0, 0};
  bool ok = parts.size() == 4;
  for (int k = 0; ok && k < 4; ++k) v[k] = parts[k].trimmed().toInt(&ok);
  if (!ok) throw EGenerateError(QStringLiteral("'%1' is not an address of four numbers.").arg(text).toStdString());
  return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

// The returned list holds exactly one record, taken from the first rack whose IP1 or cluster
// address equals the given text. MainFrameAddress is changed only for the main frame.
std::unique_ptr<TMxIPACTList> TdmGenerateMXConfig::BuildIPACT(const QString& address, bool mainFrame) {
  auto writer = std::make_unique<TMxIPACTList>();
  TMxIPACT& a = writer->Add();
  QSqlQuery q = OpenSql(KernelDb(),
                        QStringLiteral("Select IP1, IP2, ClusterIP, Gateway, IPMask, NAME From Rack "
                                       "Where IP1 = ? or ClusterIP = ?"),
                        {address, address});
  if (!q.next()) {
    a.IP1 = a.IP2 = a.ClusterIP = a.Gateway = kNoAddress;
    if (mainFrame) MainFrameAddress = kNoAddress;
    return writer;
  }
  const QString frame = TextOf(q, "NAME");
  auto normalized = [&](const char* column, bool mask) -> QString {
    const QString text = TextOf(q, column);
    if (text.isEmpty() || text == QLatin1String("...")) return mask ? QString() : kNoAddress;
    if (mask && text == kNoAddress) return QString();
    try {
      return NormalizeAddress(text);
    } catch (const EGenerateError&) {
      RefuseInput(Translate(QStringLiteral("Frame [%1]: its %2 \"%3\" is not an address of four numbers."))
                      .arg(frame, QLatin1String(column), text));
    }
  };
  a.IP1 = normalized("IP1", false);
  a.IP2 = normalized("IP2", false);
  a.ClusterIP = normalized("ClusterIP", false);
  a.Gateway = normalized("Gateway", false);
  a.IPMask = normalized("IPMask", true);
  // The cluster address takes precedence; IP1 serves only when no cluster address is set.
  if (mainFrame) MainFrameAddress = a.ClusterIP != kNoAddress ? a.ClusterIP : a.IP1;
  return writer;
}

}  // namespace talmaro
