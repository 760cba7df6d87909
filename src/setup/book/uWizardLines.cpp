// The lines wizard's run: the cards offered, the plan of names and layers,
// and writing it into the book card by card.

#include "setup/book/uWizardLines.h"

#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>

#include "common/CardModels.h"
#include "common/ResourceIds.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uBookPhysicLine.h"

namespace talmaro {

namespace {

// Applies to physical and logic line names alike. A card name of up to 19 characters leaves room
// for the whole rest: 19, a space, "INP ", "0001" and " L" make 19 + 1 + 4 + 4 + 2 = 30. With a
// longer name the cut takes characters from the end, the side mark first.
constexpr int kNameLength = 30;

// Four digits are the minimum width, not a limit: 7 gives "0007", 12345 stays "12345".
QString Numbered(int number) { return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')); }

// One set of name counters: channels and numbers of each direction, and the
// last physical line of each direction written under them (the left layer
// of the next pair).
struct TNameCounters {
  int Channel[2] = {1, 1};
  int Number[2] = {1, 1};
  // Index 0 is input and 1 output, as in the arrays above; -1 means no line of that direction yet,
  // so there is nothing to pair with.
  int Last[2] = {-1, -1};
};

}  // namespace

QString WizardMissingData(const QSqlDatabase& book) {
  const bool signalTypes = SqlValue(book, QStringLiteral("Select count(*) From SignalTypes")).toInt() > 0;
  const bool groups = SqlValue(book, QStringLiteral("Select count(*) From WorkingGroup")).toInt() > 0;
  if (!signalTypes && !groups)
    return QStringLiteral(
        "This book has no signal types and no working groups. Add them on Book Data Page "
        "before generating lines.");
  if (!signalTypes)
    return QStringLiteral("This book has no signal types. Add one on Book Data Page before generating lines.");
  if (!groups)
    return QStringLiteral("This book has no working groups. Add one on Book Data Page before generating lines.");
  return {};
}

std::vector<TWizardBoard> WizardBoards(const QSqlDatabase& book) {
  // The subquery counts the rack entries that name this board's frame as slave of a different
  // master. A frame entered as its own master does not count, so its cards stay in the list.
  QSqlQuery q = OpenSql(book, QStringLiteral("SELECT B.IdBoard, B.IdRack, B.RackSlot, B.BoardModel, M.Description "
                                             "FROM Board B, BoardModel M WHERE (B.BoardModel = M.IdBoardModel) and "
                                             "((B.BoardModel < 20) OR (B.BoardModel IN (24, 113, 224, 225, 243))) and "
                                             "((Select count(*) From RACKS R Where R.IdSlaveRack = B.IdRack and "
                                             "R.IdMasterRack <> B.IdRack) = 0) ORDER BY B.IdRack, B.RackSlot asc"));
  std::vector<TWizardBoard> boards;
  while (q.next()) {
    TWizardBoard b;
    b.IdBoard = q.value(0).toInt();
    b.IdRack = q.value(1).toInt();
    b.RackSlot = q.value(2).toInt();
    b.Model = q.value(3).toInt();
    b.BoardModel = q.value(4).toString().left(150);
    boards.push_back(b);
  }
  return boards;
}

TWizardPlan PlanWizardLines(const std::vector<TWizardCard>& cards) {
  TWizardPlan plan;
  TNameCounters run;
  for (int c = 0; c < static_cast<int>(cards.size()); ++c) {
    const TWizardCard& card = cards[static_cast<size_t>(c)];
    const QString name = card.Name.trimmed();
    const bool named = !name.isEmpty();
    TNameCounters own;
    // A named card counts in a fresh set, an unnamed one goes on where the last unnamed card
    // stopped. Two unnamed mono cards with 8 inputs each give INP 0001 to 0008 and INP 0009 to
    // 0016, and a named card between them does not disturb that.
    TNameCounters& s = named ? own : run;
    const QString prefix = named ? name + QLatin1Char(' ') : QString();
    for (const TWizardKernelLine& line : card.Lines) {
      const bool input = line.IOType == 1;
      const int dir = input ? 0 : 1;
      const QString tag = input ? QStringLiteral("INP ") : QStringLiteral("OUT ");
      const QString number = Numbered(s.Number[dir]);
      // The position this line will get in plan.Physic. It holds because one physical line is
      // appended per turn, at the end of the loop body.
      const int index = static_cast<int>(plan.Physic.size());
      TWizardPhysic physic{c, line.IdKernelLine, line.IOType, KernelLineGain(line.Mic, line.IOType),
                           prefix + tag + number};
      TWizardLogic logic{c, input ? 1 : 2, QString(), index, -1};
      if (!card.Stereo) {
        logic.Name = physic.Name.left(kNameLength);
        plan.Logic.push_back(logic);
        ++s.Number[dir];
      } else {
        // The side comes from the channel counter, not from the line's place on its card. Mono
        // cards move that counter too: after an unnamed card with three inputs, the next unnamed
        // stereo card starts with a right input, paired with the third one before it.
        const bool left = s.Channel[dir] % 2 != 0;
        physic.Name += left ? QStringLiteral(" L") : QStringLiteral(" R");
        // A named card's input pair reads "IN"; every other logic line keeps
        // the physical line's tag.
        logic.Name = (named && input ? prefix + QStringLiteral("IN ") : prefix + tag) + number;
        // A left line normally adds no logic line and leaves Number alone, so the right one gets
        // the same number. Two inputs at indexes 0 and 1 of an unnamed card become INP 0001 L and
        // INP 0001 R, joined by the logic line INP 0001 with layers 0 and 1; Number is then 2.
        bool add = false;
        // Style 6 keeps the single layer set above and uses up a number by itself, whichever side
        // it falls on.
        if (line.LineStyle == 6) {
          add = true;
        } else if (!left && s.Last[dir] >= 0) {
          logic.Layer1 = s.Last[dir];
          logic.Layer2 = index;
          add = true;
        }
        if (add) {
          logic.Name.truncate(kNameLength);
          plan.Logic.push_back(logic);
          ++s.Number[dir];
        }
      }
      ++s.Channel[dir];
      // Set after the pairing test, which needs the line before this one.
      s.Last[dir] = index;
      physic.Name.truncate(kNameLength);
      plan.Physic.push_back(physic);
    }
  }
  return plan;
}

// ---------------------------------------------------------------------------
// Writing a run
// ---------------------------------------------------------------------------

TWizardRun::TWizardRun(TdmBook& book, const TWizardDefaults& defaults) : book_(book), defaults_(defaults) {}

std::vector<TWizardKernelLine> TWizardRun::CardLines(int idBoard) {
  QSqlQuery q =
      OpenSql(book_.Book(),
              QStringLiteral("SELECT K.IdKernelPhysicalLine, K.IOType, K.LineStyle, K.LineNumber, B.BoardModel "
                             "FROM KernelPhysicalLine K, Board B WHERE K.IdBoard = ? and K.IdBoard = "
                             "B.IdBoard ORDER BY K.LineNumber, K.IOType"),
              {idBoard});
  std::vector<TWizardKernelLine> lines;
  while (q.next()) {
    TWizardKernelLine line;
    line.IdKernelLine = q.value(0).toInt();
    line.IOType = q.value(1).toInt();
    line.LineStyle = q.value(2).toInt();
    const int model = q.value(4).toInt();
    // For a MADI model the question is put per line to a hook; without a hook the line counts as
    // not mic. For other models the board model decides for the whole card. The plan passes the
    // flag to KernelLineGain.
    line.Mic = IsMadiBoardModel(model)
                   ? (book_.IsLineMicHook && book_.IsLineMicHook(idBoard, model, q.value(3).toInt()))
                   : IsMicBoardModel(model);
    lines.push_back(line);
  }
  return lines;
}

// Goes from the card's kernel lines over their physical lines to the layers, so it has to be asked
// before those rows are deleted. Distinct is needed because a stereo line with both layers on the
// card would otherwise come twice.
std::vector<int> TWizardRun::CardLogicLines(int idBoard) {
  QSqlQuery q = OpenSql(book_.Book(),
                        QStringLiteral("Select Distinct L.IdLogicLine From PLLayers L, PhysicLines P, "
                                       "KernelPhysicalLine K Where L.IdPhysicLine = P.IdPhysicLine and "
                                       "P.IdKernelLine = K.IdKernelPhysicalLine and K.IdBoard = ? "
                                       "Order By L.IdLogicLine"),
                        {idBoard});
  std::vector<int> ids;
  while (q.next()) ids.push_back(q.value(0).toInt());
  return ids;
}

std::vector<int> TWizardRun::LogicLinesWithoutLayers() {
  QSqlQuery q = OpenSql(book_.Book(), QStringLiteral("Select L.IdLogicLine From LogicLines L Where Not Exists "
                                                     "(Select 1 From PLLayers Y Where Y.IdLogicLine = L.IdLogicLine) "
                                                     "Order By L.IdLogicLine"));
  std::vector<int> ids;
  while (q.next()) ids.push_back(q.value(0).toInt());
  return ids;
}

// Deletes the referring rows first and the line's own row last. It opens no transaction; Run calls
// it inside one, so a failure halfway can be undone.
int TWizardRun::RemoveLogicLine(int id) {
  const QSqlDatabase db = book_.Book();
  std::vector<int> steps;
  {
    // A crosspoint step holds its line ids inside the text of ActionData, so the match is made
    // here after parsing. The step ids are gathered first, and the query ends with this block,
    // before rows of the same table are deleted.
    QSqlQuery q =
        OpenSql(db, QStringLiteral("Select IdAction, ActionData From MacroActions Where IdMacroActionType = 1"));
    while (q.next()) {
      int input = -1, output = -1, action = -1;
      ParseCrosspointResourceId(q.value(1).toString(), input, output, action);
      if (input == id || output == id) steps.push_back(q.value(0).toInt());
    }
  }
  for (int step : steps) ExecSql(db, QStringLiteral("Delete From MacroActions Where IdAction = ?"), {step});
  ExecSql(db, QStringLiteral("Delete From SalvosContent Where InputLine = ? or OutputLine = ?"), {id, id});
  ExecSql(db, QStringLiteral("Delete From CrossPointsCheck Where InputLine = ? or OutputLine = ?"), {id, id});
  ExecSql(db, QStringLiteral("Delete From PanelLines Where IdLogicLine = ?"), {id});
  ExecSql(db, QStringLiteral("Delete From LLLayersSettings Where IdLogicLine = ?"), {id});
  ExecSql(db, QStringLiteral("Delete From LogicLinesSettings Where IdLogicLine = ?"), {id});
  ExecSql(db, QStringLiteral("Delete From LogicLinesWG Where IdLogicLine = ?"), {id});
  ExecSql(db, QStringLiteral("Delete From PLLayers Where IdLogicLine = ?"), {id});
  // Has to be read before the LogicLines row goes. A null profile reads as 0, which Run skips.
  const int profile =
      SqlValue(db, QStringLiteral("Select IdAccessProfile From LogicLines Where IdLogicLine = ?"), {id}).toInt();
  ExecSql(db, QStringLiteral("Delete From LogicLinePreset Where IdLogicLine = ?"), {id});
  ExecSql(db, QStringLiteral("Delete From LogicLines Where IdLogicLine = ?"), {id});
  return profile;
}

namespace {

// The insert statements of a card, prepared once.
class TCardWriter {
 public:
  explicit TCardWriter(const QSqlDatabase& db)
      : physic_(Prepare(db,
                        "Insert Into PhysicLines (IdSignalType, IdKernelLine, Name, Blocked, IOType, Gain) "
                        "Values (?, ?, ?, ?, ?, ?)")),
        logic_(Prepare(db,
                       "Insert Into LogicLines (IdLogicLine, IdLogicLineType, Name, LevelGain, IdRoutingMode, "
                       "AllowMixing) Values (?, ?, ?, 24, 2, 0)")),
        group_(Prepare(db, "Insert Into LogicLinesWG (IdLogicLine, IdWorkingGroup) Values (?, ?)")),
        layer_(Prepare(db, "Insert Into PLLayers (IdLogicLine, CrossLayer, IdPhysicLine) Values (?, ?, ?)")) {}

  int Physic(int signalType, const TWizardPhysic& p) {
    Run(physic_, {signalType, p.IdKernelLine, p.Name, SqlBool(false), p.IOType, p.Gain});
    return physic_.lastInsertId().toInt();
  }
  // The caller supplies the id here, while for physical lines the database generates it. Level
  // gain 24, routing mode 2 and mixing 0 are fixed in the statement.
  void Logic(int id, int type, const QString& name, int group) {
    Run(logic_, {id, type, name});
    Run(group_, {id, group});
  }
  void Layer(int id, int crossLayer, int idPhysicLine) { Run(layer_, {id, crossLayer, idPhysicLine}); }

 private:
  static QSqlQuery Prepare(const QSqlDatabase& db, const char* sql) {
    QSqlQuery q(db);
    if (!q.prepare(QString::fromLatin1(sql))) throw EDatabaseError(q.lastError().text());
    return q;
  }
  static void Run(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    if (!q.exec()) throw EDatabaseError(q.lastError().text());
  }

  QSqlQuery physic_, logic_, group_, layer_;
};

}  // namespace

void TWizardRun::WriteCard(int idBoard, const TWizardPlan& plan, int card, std::vector<int>& physicIds,
                           std::vector<int>& profiles) {
  const QSqlDatabase db = book_.Book();
  // A logic line that also has a layer on a different card is removed as a whole.
  for (int id : CardLogicLines(idBoard)) profiles.push_back(RemoveLogicLine(id));
  ExecSql(db,
          QStringLiteral("Delete From PhysicLines Where IdKernelLine In (Select IdKernelPhysicalLine From "
                         "KernelPhysicalLine Where IdBoard = ?)"),
          {idBoard});
  TCardWriter writer(db);
  for (size_t i = 0; i < plan.Physic.size(); ++i)
    if (plan.Physic[i].Card == card) physicIds[i] = writer.Physic(defaults_.IdSignalType, plan.Physic[i]);
  // Ids go on from the highest one left after the removals: with 57 there, the card's lines get
  // 58, 59 and so on. On an empty table max is null and reads as 0, so the first id is 1.
  int next = SqlValue(db, QStringLiteral("Select max(IdLogicLine) From LogicLines")).toInt() + 1;
  for (const TWizardLogic& l : plan.Logic) {
    if (l.Card != card) continue;
    const int id = next++;
    writer.Logic(id, l.Type, l.Name, l.Type == 1 ? defaults_.InputGroup : defaults_.OutputGroup);
    writer.Layer(id, 1, physicIds[static_cast<size_t>(l.Layer1)]);
    if (l.Layer2 >= 0) writer.Layer(id, 2, physicIds[static_cast<size_t>(l.Layer2)]);
  }
}

bool TWizardRun::Run(const std::vector<TWizardBoard>& boards, QString& error) {
  // chosen and cards are filled side by side, so one index serves both, and the Card fields of the
  // plan use it too. Boards that are not chosen take no index and no numbers.
  std::vector<const TWizardBoard*> chosen;
  std::vector<TWizardCard> cards;
  try {
    for (const TWizardBoard& b : boards) {
      if (!b.Generate) continue;
      chosen.push_back(&b);
      cards.push_back({b.LineName, b.Stereo, CardLines(b.IdBoard)});
    }
  } catch (const EDatabaseError& e) {
    error = e.Message();
    qCWarning(lcBookEdit) << "lines wizard: the cards' lines cannot be read:" << error;
    return false;
  }
  // Planned in one go before anything is written, since unnamed cards share their numbers across
  // the run. With no card chosen the plan is empty; the run still clears the lines without layers
  // and answers true.
  const TWizardPlan plan = PlanWizardLines(cards);
  std::vector<int> physicIds(plan.Physic.size(), 0);
  const int count = static_cast<int>(chosen.size());
  // One transaction for the run, a savepoint for each card: a card that
  // fails is rolled back to where it started, the cards before it are kept,
  // and the book is written to disk once.
  QSqlDatabase db = book_.Book();
  if (!db.transaction()) {
    error = db.lastError().text();
    qCWarning(lcBookEdit) << "lines wizard: no transaction on the book:" << error;
    return false;
  }
  std::vector<int> profiles;
  // A logic line without layers carries nothing: every run clears them
  // out of the book, not only those of the chosen cards.
  try {
    for (int id : LogicLinesWithoutLayers()) profiles.push_back(RemoveLogicLine(id));
  } catch (const EDatabaseError& e) {
    error = Translate(QStringLiteral("The logic lines without layers could not be removed: %1")).arg(e.Message());
    qCWarning(lcBookEdit) << "lines wizard: the logic lines without layers were not removed:" << e.Message();
    db.rollback();
    return false;
  }
  bool ok = true;
  for (int c = 0; c < count && ok; ++c) {
    if (Progress) Progress(c, count);
    const TWizardBoard& b = *chosen[static_cast<size_t>(c)];
    // Kept apart until the savepoint is released. If the card fails, its old lines come back and
    // their profiles must not be dropped.
    std::vector<int> cardProfiles;
    try {
      ExecSql(db, QStringLiteral("SAVEPOINT WizardCard"));
      try {
        WriteCard(b.IdBoard, plan, c, physicIds, cardProfiles);
      } catch (const EDatabaseError&) {
        // Rolling back to a savepoint undoes the work but leaves the savepoint open, so it is
        // released as well. The first error then goes on to the outer handler, which words the
        // message.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO WizardCard"));
        QSqlQuery(db).exec(QStringLiteral("RELEASE WizardCard"));
        throw;
      }
      ExecSql(db, QStringLiteral("RELEASE WizardCard"));
      profiles.insert(profiles.end(), cardProfiles.begin(), cardProfiles.end());
    } catch (const EDatabaseError& e) {
      // The last two values go in with one arg call, so a percent sign followed by a digit in the
      // board's description is not taken for a place to fill.
      error = Translate(QStringLiteral("The lines of the board in frame %1, slot %2 (%3) could not be written: %4"))
                  .arg(b.IdRack)
                  .arg(b.RackSlot)
                  .arg(b.BoardModel, e.Message());
      qCWarning(lcBookEdit) << "lines wizard stopped at board" << b.IdBoard << ":" << e.Message();
      ok = false;
    }
  }
  // Also reached after a card has failed: the finished cards are part of this transaction and need
  // the commit to be kept.
  if (!db.commit()) {
    error = Translate(QStringLiteral("The lines could not be written: %1")).arg(db.lastError().text());
    qCWarning(lcBookEdit) << "lines wizard: the run was not written:" << db.lastError().text();
    db.rollback();
    return false;
  }
  // Waits for the commit, as a rollback would bring the old lines back. It also runs when a card
  // failed, for the lines removed before it.
  for (int profile : profiles)
    if (profile > 0 && book_.DeleteAccessProfileHook) book_.DeleteAccessProfileHook(profile);
  if (!ok) return false;
  if (Progress) Progress(count, count);
  return true;
}

}  // namespace talmaro
