#pragma once
// The lines wizard's run without its window: the cards it offers, the names,
// gains and layers of the lines it makes for whole cards (a pure plan), and
// writing that plan into the open book card by card, each card in one
// transaction that first removes the lines the book had on its hardware.

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

namespace talmaro {

class TdmBook;

// A card the wizard offers, with the choices the user makes for it.
struct TWizardBoard {
  int IdBoard = 0;
  int IdRack = 0;
  int RackSlot = 0;
  int Model = 0;
  QString BoardModel;  // the model's description
  bool Generate = true;
  bool Stereo = false;
  QString LineName;  // "Logic Line Name"; blank: the card has no name
};

// The cards of the kernel the wizard can make lines for: line cards (models
// below 20 and 24, 113, 224, 225, 243) by frame and slot, without the cards
// of frames that are satellites of another frame. Every card starts chosen,
// in mono. Raises EDatabaseError.
std::vector<TWizardBoard> WizardBoards(const QSqlDatabase& book);

// What the book lacks for a run, as a message (untranslated); empty when
// nothing is missing. A run needs a signal type and a working group (one
// group may serve inputs and outputs), and a book made new has neither:
// without them the defaults cannot be chosen and the run cannot start.
// Raises EDatabaseError.
QString WizardMissingData(const QSqlDatabase& book);

// One hardware line of a card as the plan needs it.
struct TWizardKernelLine {
  int IdKernelLine = 0;
  int IOType = 1;  // 1 input, 2 output
  int LineStyle = 0;
  bool Mic = false;
};

// A card of a run: its name (blank: none), mode and lines, inputs first.
struct TWizardCard {
  QString Name;
  bool Stereo = false;
  std::vector<TWizardKernelLine> Lines;
};

struct TWizardPhysic {
  int Card = 0;  // index in the run's cards
  int IdKernelLine = 0;
  int IOType = 1;
  int Gain = 24;
  QString Name;
};

struct TWizardLogic {
  int Card = 0;
  int Type = 1;  // 1 input, 2 output
  QString Name;
  // Indexes in the plan's physical lines: layer 1 and, for a stereo pair,
  // layer 2 (-1 for none).
  int Layer1 = -1;
  int Layer2 = -1;
};

struct TWizardPlan {
  std::vector<TWizardPhysic> Physic;
  std::vector<TWizardLogic> Logic;
};

// The lines of a run over the cards in order. Cards without a name share
// one numbering across the run; a named card numbers from 1. Mono: a logic
// line per physical line ("N INP 0001", "N OUT 0001"; "INP 0001" without a
// name). Stereo: physical lines tagged " L" and " R" by channel, a logic
// line per pair ("N IN 0001", "N OUT 0001"), a data line (style 6) a logic
// line of its own. A pair's left layer is the line of the same direction
// written before it, also when that was on the card before. Names are cut
// to 30 characters.
TWizardPlan PlanWizardLines(const std::vector<TWizardCard>& cards);

// The defaults chosen on the wizard's fourth page.
struct TWizardDefaults {
  int IdSignalType = 0;
  int InputGroup = 0;
  int OutputGroup = 0;
};

// Writes a run into the open book.
class TWizardRun {
 public:
  TWizardRun(TdmBook& book, const TWizardDefaults& defaults);

  // Called before each card with the number of cards done and the count.
  std::function<void(int done, int count)> Progress;

  // Replaces the lines of every chosen card (Generate set) in list order.
  // First every logic line of the book without a layer goes, whichever
  // card it was meant for, with what refers to it. Then each card is one
  // change: its old lines and the logic lines with a layer on them go, with
  // what refers to those, and its new lines are written. The run stops at the first card that fails: that card and
  // those after it stay as they were, the cards before it are kept, and
  // Error names the card. The run reaches the disk once, at its end.
  // Access profiles of removed lines are dropped once their cards are kept.
  bool Run(const std::vector<TWizardBoard>& boards, QString& error);

  // The ids of the logic lines a card's hardware carries: a layer on one of
  // the book's physical lines on the card's kernel lines.
  std::vector<int> CardLogicLines(int idBoard);
  // The ids of the book's logic lines that have no layer at all.
  std::vector<int> LogicLinesWithoutLayers();
  // Removes a logic line and what refers to it: macro crosspoint steps,
  // salvo contents, crosspoint presets, panel lines, working groups,
  // layers, DSP settings and presets. Answers its access profile (0 for
  // none) for the caller to drop once the change is kept. Raises
  // EDatabaseError.
  int RemoveLogicLine(int idLogicLine);

 private:
  std::vector<TWizardKernelLine> CardLines(int idBoard);
  void WriteCard(int idBoard, const TWizardPlan& plan, int card, std::vector<int>& physicIds,
                 std::vector<int>& profiles);

  TdmBook& book_;
  TWizardDefaults defaults_;
};

}  // namespace talmaro
