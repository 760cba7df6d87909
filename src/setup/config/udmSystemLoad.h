#pragma once
// The configuration build's reader of the hardware settings that the card
// editors store in the kernel: one per-card settings object per card, a few
// counts, channel positions and frame addresses, and the copies of a master
// card's settings into its backup card. It only reads; one instance serves
// one build and is made anew for the next.

#include <QSqlDatabase>
#include <QString>

#include "common/CardData.h"

namespace talmaro {

class TdmSQLEngine;
class TMxMACList;

class TdmSystemLoad {
 public:
  // Reads through the engine's kernel and book connections.
  explicit TdmSystemLoad(TdmSQLEngine* engine);

  // Slot of the card that carries the automatic mixer (the book's ISIDs
  // row), set by the build.
  int ISSlot = 0;

  // Per-card loaders. A card without its settings row gets an object filled
  // from nothing (zeros, false, empty texts, backup slot -1).
  TQX401Data LoadQX401Settings(int idBoard);
  TQX402Data LoadQX402Settings(int idBoard);
  TQX403Data LoadQX403Settings(int idBoard);
  TQX411_12Data LoadQXMADISettings(int idBoard);
  TQX413Data LoadQX413Settings(int idBoard);
  TQX414Data LoadQX414Settings(int idBoard);
  TQX415Data LoadQX415Settings(int idBoard);
  TQX416Data LoadQX416Settings(int idBoard);
  // OnISSlot: the card sits in the automatic mixer's slot, which keeps two
  // of its message channels.
  TQX417Data LoadQX417Settings(int idBoard, bool onISSlot);
  TQX418Data LoadQX418Settings(int idBoard);
  TQX419Data LoadQX419Settings(int idBoard);
  TQXRVLNData LoadQXRVLNSettings(int idBoard);

  // Appends one record per MAC row of the card: interface 0 below number 9
  // (source filter), else 1 (target filter).
  void LoadMacFilters(int idBoard, int slotIndex, TMxMACList& list);

  // Master to backup copies; synch priority, backup slot, automatic backup
  // and remote synch stay the backup card's own.
  static void CopyQX413Settings(const TQX413Data& source, TQX413Data& target);
  static void CopyQX414Settings(const TQX414Data& source, TQX414Data& target);
  static void CopyQX415Settings(const TQX415Data& source, TQX415Data& target);
  static void CopyQX417Settings(const TQX417Data& source, TQX417Data& target);
  static void CopyQXMADISettings(const TQX411_12Data& source, TQX411_12Data& target);

  // The highest line used by a physical line of the book on a MADI card's
  // interface (counted from the interface's first line), over its inputs
  // and outputs; never below 0.
  int GetLastLineUsed(int rackSlot, bool interface2, bool is64);
  // The card's kernel lines of IO type 1.
  int CountInputLines(int idBoard);
  // Count plus the 192-unit blocks of the multiplexer card's MaxBitRate (a
  // started block counts whole); Count when the card has no row. The Min
  // form takes at least Minimum blocks.
  int AddQX415Slots(int idBoard, int count);
  int AddQX415SlotsMin(int idBoard, int count, int minimum);
  // The larger of the multiplexer card's input and output channels.
  int GetQX415Channels(int idBoard);
  // The 0-based slot of the first non-backup multiplexer card linked to the
  // Ethernet card; 0 when none, which is also the answer for a card in slot
  // 1: whether a link exists is told by Linked.
  int GetQX416LinkSlot(int idBoard, bool* linked = nullptr);
  // The 192-unit blocks of the Ethernet card's MaxBitRate; 0 without a row.
  int GetQX416Slots(int idBoard);
  // The address of the main frame, of a board's frame: the cluster address,
  // or the first address when it is empty or "0.0.0.0"; empty without a row.
  QString GetMainFrameIP();
  QString GetBoardFrameIP(int idBoard);
  // Some MADI link names the board.
  bool IsSatelliteBoard(int idBoard);

 private:
  QSqlDatabase Kernel() const;
  QSqlDatabase Book() const;

  TdmSQLEngine* engine_;
};

// Blocks of 192 units a bit rate takes, a started block counting whole; 0
// for a rate of 0 or below.
int Blocks192(int bitRate);

}  // namespace talmaro
