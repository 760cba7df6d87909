// Frame size check and DSP card roles (dsp.cfg): how many cards each role
// needs, the refusal of a book that needs more than the frame holds, and
// the role of every DSP card of the main frame.

#include <QSqlQuery>

#include <algorithm>

#include "common/DspLimits.h"
#include "common/DspLoad.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXConfig.h"

namespace talmaro {

namespace {

// DSP.INI: a DSP card routing of the transport frame takes a card of its own.
constexpr IniBoolKey kDspCardRouter{"DSP_CARD", "ROUTER", false};

// Card roles of dsp.cfg.
enum TDSPRole { roleVU = 0, roleMatrix = 1, roleProcess = 2, roleRouting = 3, roleSpare = 4, roleCodec = 5 };

int CeilDiv(int value, int divisor) { return value / divisor + (value % divisor != 0 ? 1 : 0); }

// A limit read from DSP.INI, which a hand-edited file may set to 0.
int CardLimit(int limit, const char* name) {
  if (limit >= 1) return limit;
  qCWarning(lcConfig) << "DSP.INI gives" << name << limit << "lines per DSP card; counting 1";
  return 1;
}

// The open book's module, whose counts of DSP cards and multiplexer lines
// the needs use.
TdmBook& BookModuleOf(TdmSQLEngine& engine) {
  auto* book = qobject_cast<TdmBook*>(engine.BookModule());
  if (!book) throw EGenerateError("The configuration generator needs an open book.");
  return *book;
}

}  // namespace

void TdmGenerateMXConfig::CheckMatrixSize() {
  const int size = Supports1024 ? 1024 : 512;
  const int inputs = inputs_->Count();
  const int outputs = outputs_->Count();
  if (std::max(inputs, outputs) > size) {
    const QString text = Translate(QString::fromUtf8(refusal::FrameSize)).arg(size).arg(size).arg(inputs).arg(outputs);
    qCWarning(lcConfig) << "Configuration refused:" << text;
    if (OnMessage) OnMessage(text);
    throw EGenerateRefusal(text);
  }
  dspLimits_ = LoadDspLimits(size == 1024);
}

int TdmGenerateMXConfig::CountDSPCardsInMode(int workMode) {
  return SqlValue(KernelDb(),
                  QStringLiteral("Select Count(*) From Board B, Qx420 qx Where qx.idboard = b.idboard and WorkMode=?"),
                  {workMode})
      .toInt();
}

bool TdmGenerateMXConfig::HasCrosspoints() {
  return SqlValue(Book(), QStringLiteral("Select Count(*) From CrossPointsCheck")).toInt() > 0;
}

int TdmGenerateMXConfig::GetProcessDSPNeed() {
  QSqlQuery q = OpenSql(Book(), QStringLiteral("Select NumReverb, NumDelay, NumPitch, NumEQ, NumCompressor, NumNGate, "
                                               "NumFilter, NumDLP, MaxConcurrent FROM HwConfig"));
  if (!q.next()) return 0;
  const auto n = [&q](int column) { return q.value(column).toInt(); };
  // With VU-meter cards the test generators run on those.
  const int pitch = BookModuleOf(*engine_).CountQX420InMode(roleVU) > 0 ? 0 : n(2);
  const double load = ProcessDSPLoad(n(0), n(1), pitch, n(3), n(4), n(7), n(5), n(6), n(8));
  return ProcessDSPCards(load);
}

int TdmGenerateMXConfig::GetCodecDSPNeed() {
  // Lines 1 to 5: PCM, Zol 3.5 kHz, G.722 and LD Extended lines, then the
  // concurrent lines. Missing rows repeat the last one.
  std::vector<int> data;
  {
    QSqlQuery q = OpenSql(Book(), QStringLiteral("Select Line, NData FROM DSPData Where idDSP = ? order by Line"), {5});
    while (q.next() && data.size() < 5) data.push_back(q.value(1).toInt());
  }
  if (data.empty()) return 0;
  if (data.size() < 5) {
    qCWarning(lcConfig) << "The book has" << data.size() << "of the 5 codec DSP rows; the last one stands for the rest";
    data.resize(5, data.back());
  }
  const int messages = kernel_->SumQX417Messages();
  const int configured = CodecDSPCards(CodecDSPLoad(data[0], data[1], data[2] + messages, data[3], data[4]));

  std::array<int, 5> counts{};
  BookModuleOf(*engine_).OpenMultiplexerLineSettings(counts);
  const int used = CodecDSPCards(CodecDSPLoad(counts[0], counts[1], counts[2], counts[3], counts[4]));
  if (used > configured) {
    qCWarning(lcConfig) << "The multiplexer lines need" << used << "codec DSP cards, the book allows" << configured;
    return -1;
  }
  return configured;
}

TDSPNeeds TdmGenerateMXConfig::ComputeDSPNeeds() {
  TDSPNeeds need;
  need.Process = GetProcessDSPNeed();
  need.Codec = GetCodecDSPNeed();

  const int minVU = ReadSetting(Ini, ini::DspMinVUMeters);
  const int minRouters = ReadSetting(Ini, ini::DspMinRouters);
  // Read with the other two so that the settings file lists it; the matrix
  // need follows from the mixing outputs alone.
  ReadSetting(Ini, ini::DspMinMatrix);

  const int perVU = dspLimits_.MaxVumeter < 1 ? 1 : dspLimits_.MaxVumeter;
  need.VU = std::max(CeilDiv(VULineCount, perVU), minVU);

  if (RoutedOutputCount >= 1) {
    const int perRouter = CardLimit(dspLimits_.MaxRouter, "MaxRouter");
    const int outputs = RoutedOutputCount;
    if (kernel_->OptimizedCodecsActive()) {
      std::array<int, 5> counts{};
      BookModuleOf(*engine_).OpenMultiplexerLineSettings(counts);
      const int coded = counts[4] + kernel_->SumQX417Messages();
      need.Routing = (outputs + coded / 2) / perRouter + ((outputs + coded) % perRouter != 0 ? 1 : 0);
    } else {
      const int lines = outputs + 16 * need.Codec;
      need.Routing = lines / perRouter + (lines % perRouter != 0 ? 1 : 0);
    }
    need.Routing = std::max({need.Routing, 1, minRouters});
  }

  if (MixOutputCount > 0) {
    // The matrix card meters the lines itself.
    need.Matrix = 1;
    need.VU = 0;
  }
  if (TransportFrame) {
    need.Matrix = need.Process = need.Codec = 0;
    need.Routing = HasCrosspoints() ? 1 : 0;
  }
  if (need.Routing == 0 && HasTransportCrosspoints()) need.Routing = CountDSPCardsInMode(roleRouting);
  return need;
}

void TdmGenerateMXConfig::AllocateDSPCards() {
  dsp_ = std::make_unique<TMxDSPList>();
  dspLimits_ = LoadDspLimits(size_->Count() > 0 && (*size_)[0].Size == 1024);

  const int spareCards = CountDSPCardsInMode(roleSpare);
  const int vuCards = CountDSPCardsInMode(roleVU);
  const int codecCards = CountDSPCardsInMode(roleCodec);
  const int processCards = CountDSPCardsInMode(roleProcess);

  // The main frame's DSP cards, those of a fixed role first, each group in
  // slot order. A card without work mode is automatic.
  struct TCard {
    int IdBoard;
    int RackSlot;
    int WorkMode;
  };
  std::vector<TCard> cards;
  {
    QSqlQuery q =
        OpenSql(KernelDb(),
                QStringLiteral("Select CASE WHEN COALESCE(QX.WorkMode, -1) IN (0,2,4,5) THEN 0 ELSE 1 END, B.IdBoard, "
                               "B.RackSlot, COALESCE(QX.WorkMode, -1) From Board B, Racks R, QX420 QX "
                               "Where B.BoardModel = 20 and (B.idRack = R.idMasterRack) and (B.idRack = R.idSlaveRack) "
                               "and (B.idBoard = QX.idBoard) order by 1, B.RackSlot"));
    while (q.next()) cards.push_back({q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()});
  }
  const int available = static_cast<int>(cards.size()) - spareCards - codecCards;

  TDSPNeeds need = ComputeDSPNeeds();
  if (kernel_->DspCardRoutingActive()) {
    TdsIni dspIni;
    dspIni.SetIniFileName(QStringLiteral("DSP.INI"));
    if (ReadSetting(dspIni, kDspCardRouter)) ++need.Routing;
  }
  qCDebug(lcConfig) << "DSP cards:" << cards.size() << "available" << available << "needs: matrix" << need.Matrix
                    << "processes" << need.Process << "VU" << need.VU << "routing" << need.Routing << "codecs"
                    << need.Codec;

  if (need.Process == -1 || need.Codec == -1) {
    if (need.Process == -1 && OnMessage) OnMessage(Translate(QString::fromUtf8(refusal::ProcessResources)));
    if (need.Codec == -1 && OnMessage) OnMessage(Translate(QString::fromUtf8(refusal::CodecResources)));
    qCWarning(lcConfig) << "Configuration refused: the book's DSP figures fall short (processes" << need.Process
                        << "codecs" << need.Codec << ")";
    throw EGenerateRefusal(Translate(QString::fromUtf8(refusal::DSP)));
  }

  int codecs = std::max(need.Codec - codecCards, 0);
  int processes = std::max(need.Process - processCards, 0);
  int vu = std::max(need.VU, vuCards);
  int spares = 0;
  const auto total = [&] { return need.Matrix + vu + need.Routing + codecs + processes + spares; };

  if (total() > available) {
    // Give up needs until the cards suffice, processes first, and refuse
    // naming the first role that went short.
    const auto lower = [&](int& count) {
      int lowered = 0;
      while (count > 0 && total() > available) {
        --count;
        ++lowered;
      }
      return lowered;
    };
    const int matrixBefore = need.Matrix;
    const int processShort = lower(processes);
    const int codecShort = lower(codecs);
    lower(need.Matrix);
    const int routingShort = lower(need.Routing);
    QString message;
    if (processShort > 0)
      message = Translate(QString::fromUtf8(refusal::ProcessShortage)).arg(processShort);
    else if (codecShort > 0)
      message = Translate(QString::fromUtf8(refusal::CodecShortage)).arg(codecShort);
    else if (need.Matrix == 0 && MixOutputCount > 0)
      message = Translate(QString::fromUtf8(refusal::MatrixShortage)).arg(matrixBefore);
    else if (routingShort > 0)
      message = Translate(QString::fromUtf8(refusal::RoutingShortage)).arg(routingShort);
    if (!message.isEmpty()) Refuse(message, refusal::DSP);
    // Meters only show levels: a frame short of VU cards still routes, so
    // the configuration goes out with the VU cards there are.
    if (total() > available)
      qCWarning(lcConfig) << "DSP cards short for VU metering:" << vu << "wanted,"
                          << std::max(available - (total() - vu), 0) << "left for them";
  }

  while (total() < available) {
    if (MixOutputCount > 0)
      ++need.Matrix;
    else
      ++spares;
  }

  // Roles: a fixed card keeps its own; an automatic card takes the first
  // role still wanted, then matrix, then spare.
  int codecLeft = need.Codec;
  int processLeft = need.Process;
  int routingLeft = need.Routing;
  int vuLeft = vu;
  for (const TCard& card : cards) {
    int role = roleVU;
    switch (card.WorkMode) {
      case roleProcess:
        role = roleProcess;
        --processLeft;
        break;
      case roleCodec:
        role = roleCodec;
        --codecLeft;
        break;
      case roleVU:
        --vuLeft;
        break;
      case roleSpare:
        role = roleSpare;
        break;
      case -1:
      case roleMatrix:
      case roleRouting: {
        const std::pair<int*, int> wanted[] = {
            {&codecLeft, roleCodec}, {&processLeft, roleProcess}, {&routingLeft, roleRouting}, {&vuLeft, roleVU}};
        const auto it = std::find_if(std::begin(wanted), std::end(wanted), [](const auto& w) { return *w.first > 0; });
        if (it != std::end(wanted)) {
          role = it->second;
          --*it->first;
        } else {
          role = need.Matrix > 0 ? roleMatrix : roleSpare;
        }
        break;
      }
      default:
        qCWarning(lcConfig) << "DSP card in slot" << card.RackSlot << "has the unknown work mode" << card.WorkMode
                            << "; it meters VU";
        break;
    }
    TMxDSP& item = dsp_->Add();
    item.Slot = card.RackSlot - 1;
    item.Role = role;
    item.IdBoard = card.IdBoard;
  }
}

}  // namespace talmaro
