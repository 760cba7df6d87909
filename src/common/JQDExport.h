#pragma once
// The rows a configuration send mirrors into the external switching
// database: the frame's boards with their card settings, its logic inputs
// and outputs with their layers, and its logic crosspoints. The board list,
// the logic line lists and the per-card data hand their rows to this
// interface; the switching database module implements it for the frame it
// has made current (every row belongs to that frame).

#include <QString>

#include <array>

namespace talmaro {

// Settings of an E1/T1 multiplex card as the QX415 row holds them.
struct TJQDQX415Row {
  int InChannels = 0;
  int OutChannels = 0;
  bool Master = false;
  bool Fibre = false;
  int Link = 0;
  bool Impedance = false;
  bool CRC4 = false;
  bool Framing = false;
  bool Cable = false;
  int Distance = 0;
  int Threshold = 0;
};

// Settings of an Ethernet card, in the column order of the QX416 row.
struct TJQDQX416Row {
  bool Promiscue = false;
  bool Mcfilter = false;
  bool Broadcast = false;
  bool Peth = false;
  bool Emw = false;
  bool Ipv6 = false;
  bool Arp = false;
  bool Ipv4 = false;
  bool Ieee = false;
  QString Mac;
  int msb = 0;
  int lsb = 0;
  int SpeedDuplex = 0;
  QString Mchash;
};

// Settings of a MADI card, in the column order of the QXMADI row.
struct TJQDQXMADIRow {
  int madi1 = 0;
  int madi2 = 0;
  bool is64_56 = false;
  bool tmode = false;
  bool synch = false;
  bool is32_48 = false;
  bool Fo1 = false;
  bool Fo2 = false;
  bool Backup = false;
  QString ip1;
  QString ip2;
  int offset1 = 0;
  int offset2 = 0;
  bool Slavesynch1 = false;
  bool Slavesynch2 = false;
};

class IJQDExport {
 public:
  virtual ~IJQDExport() = default;

  // Slot is the board's 0-based slot, Card its model code, Tdm its TDM start.
  virtual void InsertBoard(int slot, int card, int tdm) = 0;
  virtual void InsertQX401Line(int slot, int lineNumber, int gain) = 0;
  virtual void InsertQX402Line(int slot, int lineNumber, int frequency) = 0;
  virtual void InsertQX403Line(int slot, int lineNumber, int gain, int line, bool phantom) = 0;
  virtual void InsertQX413(int slot, int channels, bool tmode, bool sync) = 0;
  virtual void InsertQX415(int slot, const TJQDQX415Row& row) = 0;
  virtual void InsertQX416(int slot, const TJQDQX416Row& row) = 0;
  virtual void InsertQX417(int slot, bool enabled1, bool enabled2, bool power1, bool power2, int messages) = 0;
  virtual void InsertQXMADI(int slot, const TJQDQXMADIRow& row) = 0;
  // Interfaces 1 to 5.
  virtual void InsertQXRVLN(int slot, const std::array<int, 5>& channels, const std::array<QString, 5>& addresses) = 0;

  virtual void InsertInput(int idInput, const QString& name, int layerCount, int routingMode) = 0;
  virtual void InsertInputLayer(int idInput, int idHWLine, int layer, int idSignalType, bool audioProcess,
                                int ioType) = 0;
  virtual void InsertOutput(int idOutput, const QString& name, int layerCount) = 0;
  virtual void InsertOutputLayer(int idOutput, int idHWLine, int layer, int idSignalType, bool audioProcess,
                                 int ioType) = 0;
  // The highest crosspoint id already stored (of any frame), 0 when none.
  virtual int MaxCrosspointId() = 0;
  virtual void AddCrosspoint(int idCrosspoint, int idInput, int idOutput) = 0;
};

}  // namespace talmaro
