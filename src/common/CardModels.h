#pragma once
// The board models (card families) both programs test directly: which
// settings table and settings class a model uses, its TDM group, where it
// sits in a frame and whether the New Board dialog lists it; the small model
// tests shared by the programs; and the entries of the model list.
//
// The model number keys the kernel's BoardModel table; the counts of inputs,
// outputs, GPIs, GPOs and slots come from that table, not from here.

#include <QString>
#include <span>

namespace talmaro {

// Where a card is placed in a frame.
enum class TCardPlace {
  Rear,       // rear slots 1 to 21
  Front,      // front positions 2 to 21, stored as slots 22 to 41
  FixedSlot,  // one fixed slot (the controller card 42, the local panel 44)
};

// The per-card data class that holds a model's settings for the frame's
// board list.
enum class TCardDataClass {
  None,
  QX401,
  QX402,
  QX403,
  QX408_409,
  QX411_12,
  QX413,
  QX414,
  QX415,
  QX416,
  QX417,
  QX418,
  QX419,
  QXRVLN,
};

struct TCardModel {
  int Model;
  // The per-card settings table ("" when the model has none).
  const char* SettingsTable;
  // The table holds one row per kernel line: per input line, per output line.
  bool PerLineInputs;
  bool PerLineOutputs;
  // Output lines get a fixed sample rate (the digital output card).
  bool ForceFrequency;
  // Adding a board of the model writes its default settings row (one row per
  // card); the router card's rows are written by the hardware editor.
  bool RowOnAdd;
  TCardDataClass DataClass;
  // The class writes no part of its own into the frame's board list.
  bool NoBoardListPart;
  // TDM group of the remote-board query: 1 line cards, 2 commentary control
  // unit, 3 link and router cards, 4 Ethernet, 5 VoIP; 0 none.
  int TdmGroup;
  TCardPlace Place;
  // The slot of a FixedSlot model, 0 otherwise.
  int FixedSlot;
  // Never offered by the New Board dialog; offered only with [SHOW] CU.
  bool NeverListed;
  bool ListedOnlyWithCU;
  // Number of MADI interfaces (0 for cards that are not MADI cards).
  int MadiInterfaces;
};

// Every model the programs know, in model order.
std::span<const TCardModel> CardModels();
// The entry of a model, nullptr for a model the programs do not know.
const TCardModel* FindCardModel(int model);

// Microphone card models (3 and 243).
bool IsMicBoardModel(int model);
// MADI card models (11, 12, 225 and 226).
bool IsMadiBoardModel(int model);
// MADI interfaces of a model: 2 for 12 and 226, 1 for 11 and 225, else 0.
int MadiInterfaceCount(int model);
// TDM group of a model, 0 when it has none.
int CardTdmGroup(int model);

// The texts of one board model.
class TBoard {
 public:
  TBoard(const QString& model, const QString& description) : Description(description), Model(model) {}
  QString Description;
  // The card's code text.
  QString Model;
};

// One entry of the model list: the texts, the model number and the counts of
// its BoardModel row (set by the creator).
class TBoardInfo : public TBoard {
 public:
  TBoardInfo(int modelId, const QString& model, const QString& description)
      : TBoard(model, description), IdBoardModel(modelId) {}
  int IdBoardModel;
  int NumSlots = 0;
  int NumGPI = 0;
  int NumGPO = 0;
  int NumInputs = 0;
  int NumOutputs = 0;
};

// An item of the model list: its text and its entry.
struct TBoardModelItem {
  QString Text;
  TBoardInfo Info;
};

// A front card: models 20 to 23 without GPIs, GPOs, inputs or outputs.
bool IsKind20To23Board(const TBoardInfo& info);

}  // namespace talmaro
