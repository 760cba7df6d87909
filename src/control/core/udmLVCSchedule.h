#pragma once
// The operator program's data module for schedules and tasks. It translates
// between three ways of naming an action: the book's objects (logic lines,
// salvos, macros, GPIO resources, schedule objects), the hardware numbers
// the controller uses (hardware logic-line ids, TDM positions, hardware
// action and GPO ids) and the hex action texts that tasks carry:
//
//   crosspoint: 01, word input hw id, word output hw id, byte Connected
//               (0 release, 1 connect, 2 no change), byte Protect (0
//               unprotect, 1 protect, 2 no change) and, unless Connected is
//               2, per layer pair: word input TDM, word output TDM;
//   GPO:        00, byte hw GPO id, byte mode (0 Level, 1 Pulse, 2 Change),
//               word duration, byte state (0 Off, 1 On).
//
// The action texts and the object descriptions are read once, when the
// module is made (a snapshot of the book at that moment); the other tables
// on first use. Every statement runs on the book connection with its values
// bound. Lookups answer -1, 0, false or an empty text; database errors
// (EDatabaseError) pass to the caller.

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace talmaro {

class TdmBook;

// Schedule object types.
enum TScheduleObjectType : int { sotCrosspoint = 1, sotSalvo = 2, sotMacro = 3, sotGpio = 4 };

// What a hardware action id stands for (FindHwAction).
enum THwActionType : int {
  hatMacro = 1,
  hatSalvoTake = 2,
  hatSalvoRelease = 3,
  hatGpo = 4,
  hatCrosspointTake = 5,
  hatCrosspointRelease = 6,
};

// One physical crosspoint of a logic crosspoint.
struct TCrosspointStep {
  int InputTdm = 0;
  int OutputTdm = 0;
  int InputHw = 0;
  int OutputHw = 0;
  bool Connect = false;
  // Input and output TDM position, four hex digits each.
  QByteArray Text() const;
};

// The steps of a crosspoint; Text() joins theirs in order.
class TCrosspointSteps : public std::vector<TCrosspointStep> {
 public:
  QByteArray Text() const;
};

class TdmLVCSchedule {
 public:
  // Reads the action texts and the object descriptions at once. Book
  // answers the book module as it is now: the module is made anew when the
  // book is opened again (the save into the frame), and a schedule view
  // outlives it.
  TdmLVCSchedule(std::function<TdmBook*()> book, const QSqlDatabase& db);

  // Hardware id of a logic line: as input, lines of type 3, 4 and 8 give
  // their IO id, the others their line id; as output always the line id.
  // -1 when the line is absent (or the id is not set).
  int LineHwId(int idLogicLine, bool asInput);
  int InputHwId(int idLogicLine) { return LineHwId(idLogicLine, true); }
  int OutputHwId(int idLogicLine) { return LineHwId(idLogicLine, false); }
  // TDM position of a kernel line (its first layer): as input, lines of
  // type 3, 8 and 9 give TDMInPos, the others TDMPos; -1 when absent.
  int KernelLineTdmPos(int idKernelLine, bool asInput);
  int InputTdmPos(int idKernelLine) { return KernelLineTdmPos(idKernelLine, true); }
  int OutputTdmPos(int idKernelLine) { return KernelLineTdmPos(idKernelLine, false); }
  // The logic line of a hardware id; 0 when none fits. As input: a plain
  // input line of that id (one without IO id) first, then a line whose IO
  // id it is, then an output-side line of that id; as output: an
  // output-side line, then an input line.
  int FindLogicLineByHw(int hwId, bool asInput);

  // One step per layer pair of the two logic lines.
  TCrosspointSteps CrosspointLayerPairs(int inputLine, int outputLine, bool connect);
  // The crosspoint text; false and an empty text when a hardware id is
  // missing.
  bool CrosspointActionText(int inputLine, int outputLine, int connected, int protect, QByteArray& text);
  // The lines (found by hardware id) and senses of a crosspoint text;
  // false when it is no crosspoint text. The layer pairs are ignored.
  bool ParseCrosspointAction(QByteArrayView text, int& inputLine, int& outputLine, int& connected, int& protect);

  int GpoHwId(int idLogicIOResource);
  // The logic GPO resource of a hardware GPO number, -1 when none has it.
  int GpoResourceOfHw(int hwGpo);
  int MacroHwAction(int idMacro);
  int SalvoHwAction(int idSalvo, bool release);
  // The book object and action type of a hardware action id.
  bool FindHwAction(int hwAction, int& idObject, int& actionType);
  // First working group of a macro (type 1) or salvo (2, 3); -1 otherwise.
  int WorkingGroupOfAction(int actionType, int idObject);
  // The crosspoint text of a schedule object; empty when it is absent or
  // has no input line.
  void ScheduleObjectActionText(int idObject, QByteArray& text);
  // "CONN: ", "REL: ", "TAKE: ", "EXEC", "GPO ON: " or "GPO OFF: " and the
  // object's text; Inverted gives the ending sense. Text is left as it was
  // when the object is not a schedule's.
  void ScheduleObjectDescription(int idObject, bool inverted, QString& text);
  // "Exec: ", "Take Salvo: " or "Release Salvo: " and the name; empty when
  // the action is unknown.
  void ActionDescription(int hwAction, QString& text);
  QString GpoName(int hwGpo);
  QString GpoActionDescription(QByteArrayView text);
  QString CrosspointActionDescription(QByteArrayView text);
  // By hardware action (1 or more) or else by action text; Text is left as
  // it was when there is neither.
  void TaskActionDescription(int hwAction, QByteArrayView actionText, QString& text);

 private:
  struct LineRow {
    int IdLogicLine = 0;
    int Type = 0;
    std::optional<int> HwLine;
    std::optional<int> HwIO;
    bool IsInput = false;
  };
  struct KernelRow {
    int Type = 0;
    int TdmPos = 0;
    int TdmInPos = 0;
  };
  struct ObjectRow {
    int IdInput = 0;
    int IdOutput = 0;
    int Connected = 0;
    int Protect = 0;
  };
  struct ObjectText {
    int Type = 0;
    QString Detail;
    std::optional<int> Sense;
  };

  void LoadLines();
  void LoadKernelLines();
  void LoadActions();
  void LoadScheduleObjects();
  int IntOrMinus(const QString& sql, int id);

  std::function<TdmBook*()> book_;
  // The book module now; raises EDatabaseError when no book is open.
  TdmBook& Book() const;
  QSqlDatabase db_;
  // Snapshots of the module's creation.
  QHash<int, QString> taskActions_;  // hw action -> "Exec: ..." (first row)
  QHash<int, ObjectText> objects_;   // idObject -> type, text, sense (first row)
  // Read on first use.
  bool linesLoaded_ = false;
  QHash<int, LineRow> linesById_;
  std::vector<LineRow> hwLines_;  // ordered by IdHwLogicLine
  bool kernelLoaded_ = false;
  QHash<int, KernelRow> kernel_;  // first row of each kernel line
  bool actionsLoaded_ = false;
  QHash<int, std::pair<int, int>> actions_;  // hw action -> (type, object), first row
  bool objectsLoaded_ = false;
  QHash<int, ObjectRow> scheduleObjects_;
};

}  // namespace talmaro
