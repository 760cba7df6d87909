// Schedules, panels and the system log of the book; line, DSP preset,
// process-count and multiplexer questions.

#include <QSqlError>

#include "common/CardModels.h"
#include "common/CodecTable.h"
#include "common/GainDspTexts.h"
#include "common/Tasks.h"
#include "common/udmResources.h"
#include "database/udmBook.h"

namespace talmaro {

// ---------------------------------------------------------------------------
// Schedules, panels, control units, system log
// ---------------------------------------------------------------------------

QString TdmBook::CrossDescription(int input, int output, int protect, int connected) {
  // The same table is joined twice, once for each side. If either line does not exist there is no
  // row, and the text consists of the state words alone.
  QString text = SqlValue(Book(),
                          QStringLiteral("Select bounded(L1.Name, 'LogicLines', 'Name') || ' -> ' || "
                                         "bounded(L2.Name, 'LogicLines', 'Name') as CrossDesc From LogicLines L1, "
                                         "LogicLines L2 Where L1.IdLogicLine = ? and L2.IdLogicLine = ?"),
                          {input, output})
                     .toString();
  // Values other than 0 and 1 add no word. Lines "Mic" and "Out" with connected 1 and protect 0
  // give "Mic -> Out Conn Unprot".
  if (connected == 0)
    text += QStringLiteral(" Rel");
  else if (connected == 1)
    text += QStringLiteral(" Conn");
  if (protect == 0)
    text += QStringLiteral(" Unprot");
  else if (protect == 1)
    text += QStringLiteral(" Prot");
  return text;
}

// Anything not above 0 reads as a release, including a null column that the caller has turned into
// 0. For an unknown salvo only the verb remains.
QString TdmBook::SalvoActionText(int idSalvo, int connected) {
  const QString name =
      SqlValue(Book(), QStringLiteral("Select Name From Salvos Where IdSalvo = ?"), {idSalvo}).toString();
  return (connected > 0 ? QStringLiteral("TAKE ") : QStringLiteral("RELEASE ")) + name;
}

QString TdmBook::MacroName(int idMacro) {
  return SqlValue(Book(), QStringLiteral("Select Name From Macros Where IdMacro = ?"), {idMacro}).toString();
}

QString TdmBook::IOResourceName(int idLogicIOResource) {
  return SqlValue(Book(), QStringLiteral("Select Name From LogicIOResources Where IdLogicIOResource = ?"),
                  {idLogicIOResource})
      .toString();
}

// Lists the status rows that belong to no schedule, in order of their event id. The work is done
// in two passes: the rows are read first, and the names, which need queries of their own, are
// looked up once that query is closed.
std::vector<TSchedulerTask> TdmBook::SchedulerTasks() {
  struct Row {
    TSchedulerTask task;
    // Raw numbers of the row, kept until the second pass turns them into text. Which of them
    // matter depends on ObjectType.
    int conflict, state, input, output, protect, connected, salvo, macro, io;
  };
  std::vector<Row> rows;
  {
    QSqlQuery q = OpenSql(
        Book(), QStringLiteral("Select S.IdEvent, S.Name, S.ObjectType, S.ConflictAction, S.IdHwScStatus, "
                               "O.InputLine, O.OutputLine, O.Protect, O.Connected, O.IdSalvo, O.IdMacro, "
                               "O.IdIOResource From ScheduleStatus S, ScheduleObject O "
                               "Where (S.idSchedule is null) and (S.idObject = O.idObject) Order By S.IdEvent"));
    while (q.next()) {
      Row r;
      r.task.IdEvent = q.value(0).toInt();
      r.task.Name = q.value(1).toString();
      r.task.ObjectType = q.value(2).toInt();
      r.conflict = q.value(3).toInt();
      r.state = q.value(4).toInt();
      r.input = q.value(5).toInt();
      r.output = q.value(6).toInt();
      // A null column becomes 0 here, so a crosspoint without a protect value is described as "
      // Unprot".
      r.protect = q.value(7).toInt();
      r.connected = q.value(8).toInt();
      r.salvo = q.value(9).toInt();
      r.macro = q.value(10).toInt();
      r.io = q.value(11).toInt();
      rows.push_back(r);
    }
  }
  std::vector<TSchedulerTask> tasks;
  for (Row& r : rows) {
    r.task.OnConflict = TaskModeText(r.conflict);
    r.task.Status = TaskStateText(r.state);
    // The object type picks the id to describe: 1 a crosspoint, 2 a salvo, 3 a macro, 4 an IO
    // resource.
    switch (r.task.ObjectType) {
      case 1:
        r.task.Action = CrossDescription(r.input, r.output, r.protect, r.connected);
        break;
      case 2:
        r.task.Action = SalvoActionText(r.salvo, r.connected);
        break;
      case 3:
        r.task.Action = MacroName(r.macro);
        break;
      case 4:
        r.task.Action = IOResourceName(r.io);
        break;
      // A task of another type is still listed, with an empty action.
      default:
        break;
    }
    tasks.push_back(r.task);
  }
  return tasks;
}

void TdmBook::AddLocalPanel() {
  // Number and name both come from the count: with three panels stored the new row is 4, "Local
  // Panel4". The insert names no columns, so the values must match the table's column order.
  const int count = Count(QStringLiteral("Select count(*) from LocalPanel"));
  Exec(QStringLiteral("Insert Into LocalPanel values (?, ?)"),
       {count + 1, QStringLiteral("Local Panel%1").arg(count + 1)});
}

bool TdmBook::CountCUsUsingVCU(int idVcu) {
  // A VCU can stand in any of four columns of a control unit, so its id is bound four times; one
  // match is enough.
  return Count(QStringLiteral("Select count(*) from CU Where (VCU1=?) or (VCU2=?) or (VCU3=?) or (VCUI=?)"),
               {idVcu, idVcu, idVcu, idVcu}) > 0;
}

void TdmBook::SaveSystemLog(bool active, const QStringList& lines, int device) {
  // Worked on as a copy, because the device is written as an extra last line of the text.
  // LoadSystemLog gives that line back among the others.
  QStringList data = lines;
  // Only the two log devices exist; another number writes no device line.
  if (device == 0)
    data << QStringLiteral("Ram Log");
  else if (device == 1)
    data << QStringLiteral("USB Device Log");
  const QString text = data.join(QLatin1Char('\n'));
  InTransaction([&] {
    // The table is kept at one row: the first save inserts it and later saves update it, which is
    // why the update needs no Where clause. Count and write share a transaction so that they see
    // the same state.
    if (Count(QStringLiteral("Select count(*) From SystemLog")) == 0)
      Exec(QStringLiteral("Insert Into SystemLog (Active, Data) Values (?, ?)"), {SqlBool(active), text});
    else
      Exec(QStringLiteral("Update SystemLog Set Active = ?, Data = ?"), {SqlBool(active), text});
  });
}

// Returns the active flag and hands the text over through Lines. False alone does not say that no
// log is stored: in that case Lines is null, while an inactive log leaves a list, possibly empty.
bool TdmBook::LoadSystemLog(std::unique_ptr<QStringList>& lines) {
  lines.reset();
  QSqlQuery q = OpenSql(Book(), QStringLiteral("Select Active, Data From SystemLog"));
  if (!q.next()) return false;
  QString data = q.value(1).toString();
  // Text stored with Windows line ends would otherwise leave a carriage return at the end of each
  // line after the split.
  data.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines = std::make_unique<QStringList>();
  // Splitting an empty text would give a list with one empty line, so the list is left empty
  // instead.
  if (!data.isEmpty()) *lines = data.split(QLatin1Char('\n'));
  return q.value(0).toInt() != 0;
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

QString TdmBook::GetLayerPhysicLineName(int idLogicLine, int crossLayer) {
  return SqlValue(Book(),
                  QStringLiteral("SELECT p.Name FROM PhysicLines AS p INNER JOIN PLLayers AS pl ON p.IdPhysicLine = "
                                 "pl.IdPhysicLine WHERE (pl.IdLogicLine=?) AND (pl.CrossLayer=?)"),
                  {idLogicLine, crossLayer})
      .toString();
}

// Gives the id after the highest one in use, not the highest itself: 12 in the table gives 13, and
// an empty table gives 1.
int TdmBook::MaxLogicLineId() {
  return SqlValue(Book(), QStringLiteral("Select max(idLogicLine) From LogicLines")).toInt() + 1;
}

bool TdmBook::ListUsedKernelLines() {
  // One statement instead of a look-up per line: a physical line without
  // kernel line, or whose kernel line is gone, makes the answer false.
  return Count(QStringLiteral("Select count(*) From PhysicLines p Where p.IdKernelLine Is Null Or Not Exists "
                              "(Select 1 From KernelPhysicalLine k Where k.IdKernelPhysicalLine = p.IdKernelLine)")) ==
         0;
}

// Asks the kernel database directly, while the methods for physical lines join the
// KernelPhysicalLine table found through the book. True means style 6; a line that is not found
// reads as 0 and gives false.
bool TdmBook::GetKernelLineStyle(int idKernelPhysicalLine) {
  return SqlValue(KernelDb(), QStringLiteral("Select LineStyle From KernelPhysicalLine Where IdKernelPhysicalLine=?"),
                  {idKernelPhysicalLine})
             .toInt() == 6;
}

bool TdmBook::GetPhysicLineStyle(int idPhysicLine) { return GetPhysicLineStyleValue(idPhysicLine) == 6; }

int TdmBook::GetPhysicLineStyleValue(int idPhysicLine) {
  const QVariant v = SqlValue(Book(),
                              QStringLiteral("Select k.LineStyle From KernelPhysicalLine k, PhysicLines p "
                                             "Where (k.IdKernelPhysicalLine= p.IdKernelLine) and (p.IdPhysicLine=?)"),
                              {idPhysicLine});
  // A physical line without a matching kernel line gives -1, which keeps it apart from a stored
  // style 0 and makes GetPhysicLineStyle answer false.
  return v.isValid() ? v.toInt() : -1;
}

// Returns the board only if the line has style 5; 0 stands both for another style and for a line
// that is not found.
int TdmBook::GetPhysicLineBoardAndStyle(int idPhysicLine) {
  QSqlQuery q = OpenSql(Book(),
                        QStringLiteral("Select k.IdBoard, k.LineStyle From KernelPhysicalLine k, PhysicLines p "
                                       "Where (k.IdKernelPhysicalLine= p.IdKernelLine) and (p.IdPhysicLine=?)"),
                        {idPhysicLine});
  if (q.next() && q.value(1).toInt() == 5) return q.value(0).toInt();
  return 0;
}

// The same question as GetPhysicLineBoardAndStyle, with the same meaning of 0, but asked by the
// kernel line's id in the kernel database.
int TdmBook::GetKernelLineBoardAndStyle(int idKernelPhysicalLine) {
  QSqlQuery q = OpenSql(
      KernelDb(), QStringLiteral("Select IdBoard, LineStyle From KernelPhysicalLine Where IdKernelPhysicalLine=?"),
      {idKernelPhysicalLine});
  if (q.next() && q.value(1).toInt() == 5) return q.value(0).toInt();
  return 0;
}

// One microphone among the layers is enough. The rows are read completely first, so that the hook
// is not called while the query is open.
bool TdmBook::LogicLineIsMic(int idLogicLine) {
  struct Row {
    // The rows are filled by position, and the query's columns come in another order: board is
    // column 1, model column 4 and line column 3.
    int board, model, line;
  };
  std::vector<Row> rows;
  {
    QSqlQuery q =
        OpenSql(Book(),
                QStringLiteral("SELECT PLL.IdLogicLine, KPL.IdBoard, KPL.IOType, KPL.LineNumber, B.BoardModel "
                               "FROM ((PhysicLines PL INNER JOIN PLLayers PLL ON PL.IdPhysicLine = "
                               "PLL.IdPhysicLine) INNER JOIN KernelPhysicalLine KPL ON PL.IdKernelLine = "
                               "KPL.IdKernelPhysicalLine) INNER JOIN Board B ON KPL.IdBoard = B.IdBoard "
                               "WHERE ((PLL.IdLogicLine=?) AND (KPL.IOType=?))"),
                {idLogicLine, 2});
    while (q.next()) rows.push_back({q.value(1).toInt(), q.value(4).toInt(), q.value(3).toInt()});
  }
  for (const Row& r : rows) {
    // On this board model the line counts as a microphone without a further question.
    if (r.model == 3) return true;
    // On a MADI board it depends on the single line, which only the hook can tell; while no hook
    // is set such a line counts as no microphone.
    if (IsMadiBoardModel(r.model) && IsLineMicHook && IsLineMicHook(r.board, r.model, r.line)) return true;
  }
  return false;
}

void TdmBook::ListBoardKernelLines(int idBoard, int bitRate) {
  // Only the rate 192 is passed on to the lines; for any other value the stored rates stay as they
  // are.
  if (bitRate != 192) return;
  InTransaction([&] {
    Exec(QStringLiteral("UPDATE PhysicLines set BitRate = ? where IdKernelLine IN (Select IdKernelPhysicalLine From "
                        "KernelPhysicalLine Where (IdBoard = ?) and (LineStyle = 6))"),
         {192, idBoard});
  });
}

// ---------------------------------------------------------------------------
// DSP presets of the layers
// ---------------------------------------------------------------------------

void TdmBook::InsertLogicLinePreset(int idLogicLine, int crossLayer, int idDspType, int idPreset, bool active) {
  // Layer -1 means all layers of the line. That case goes to DeleteLayerPresets, which also writes
  // the new presets. Its parameters come in another order, so preset and type must not be swapped.
  if (crossLayer == -1) {
    DeleteLayerPresets(idLogicLine, -1, active, idPreset, idDspType);
    return;
  }
  // A preset belongs to a layer: none is written for a layer the line does
  // not have.
  Exec(QStringLiteral(
           "Insert Into LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) "
           "Select ?, ?, ?, ?, ? Where Exists (Select 1 From PLLayers Where IdLogicLine = ? and CrossLayer = ?)"),
       {idLogicLine, crossLayer, idDspType, idPreset, SqlBool(active), idLogicLine, crossLayer});
}

// Replaces rather than only deletes: for each layer found, the presets of the given DSP type are
// removed and the new one is written. Layer -1 takes all layers of the line; a layer the line does
// not have gives an empty list, so nothing is changed.
void TdmBook::DeleteLayerPresets(int idLogicLine, int crossLayer, bool active, int idPreset, int idDspType) {
  std::vector<int> layers;
  {
    QSqlQuery q =
        crossLayer == -1
            ? OpenSql(Book(), QStringLiteral("Select PL.CrossLayer From PLLayers PL Where (PL.IdLogicLine = ?)"),
                      {idLogicLine})
            : OpenSql(Book(),
                      QStringLiteral("Select PL.CrossLayer From PLLayers PL Where (PL.IdLogicLine = ?) and "
                                     "(PL.CrossLayer = ?)"),
                      {idLogicLine, crossLayer});
    while (q.next()) layers.push_back(q.value(0).toInt());
  }
  InTransaction([&] {
    for (int layer : layers) {
      // Deleted before the insert so that the layer ends with a single preset of this type.
      // Presets of other types are untouched.
      Exec(QStringLiteral(
               "Delete from LogicLinePreset where (IdLogicLine = ?) and (Crosslayer = ?) and (IdDSPType = ?)"),
           {idLogicLine, layer, idDspType});
      Exec(QStringLiteral(
               "Insert Into LogicLinePreset (IdLogicLine, CrossLayer, IdDSPType, IdPreset, Active) values (?,?,?,?,?)"),
           {idLogicLine, layer, idDspType, idPreset, SqlBool(active)});
    }
  });
}

// Takes the presets of all layers and all DSP types of the line, and writes none in their place.
void TdmBook::DeleteLogicLinePresets(int idLogicLine) {
  Exec(QStringLiteral("Delete from LogicLinePreset where idLogicLine = ?"), {idLogicLine});
}

void TdmBook::SetLayerProcessActive(int idLogicLine, int crossLayer, bool active) {
  // Again -1 stands for all layers, so the condition on CrossLayer is left out.
  if (crossLayer == -1)
    Exec(QStringLiteral("Update PLLayers set ProcessActive = ? Where IdLogicLine = ?"), {SqlBool(active), idLogicLine});
  else
    Exec(QStringLiteral("Update PLLayers set ProcessActive = ? Where IdLogicLine = ? and CrossLayer = ?"),
         {SqlBool(active), idLogicLine, crossLayer});
}

QString TdmBook::PresetName(int idDspType, int idPreset) {
  const QString table = DspPresetTable(idDspType);
  // A type without a table of its own has no presets to name, and an empty table name would make
  // the statement invalid.
  if (table.isEmpty()) return {};
  // The one argument fills both places, as the key column is the table name with ID in front: a
  // table T is searched by IDT.
  return SqlValue(Book(), QStringLiteral("select Name from %1 where ID%1=?").arg(table), {idPreset}).toString();
}

QString TdmBook::PresetDspParams(int idDspType, int idPreset) {
  const QString table = DspPresetTable(idDspType);
  // Stays empty when the type has no table or the preset is not found; the summary is made even
  // then, from the type and an empty configuration.
  QByteArray config;
  if (!table.isEmpty())
    config = SqlValue(Book(), QStringLiteral("select DSPConfig from %1 where ID%1=?").arg(table), {idPreset})
                 .toString()
                 .toLatin1();
  return DspSummaryText(idDspType, config);
}

// ---------------------------------------------------------------------------
// Counts and capacity
// ---------------------------------------------------------------------------

void TdmBook::CountPresetsByDspType(std::array<int, 9>& counts) {
  counts.fill(0);
  // Presets are kept per layer: each preset row of a layer that exists
  // counts once (joining on the line alone would count it once per layer
  // of its line).
  QSqlQuery q =
      OpenSql(Book(), QStringLiteral("SELECT LL.IdDSPType, Count(*) FROM LogicLinePreset AS LL INNER JOIN PLLayers "
                                     "AS PL ON LL.IdLogicLine = PL.IdLogicLine AND LL.CrossLayer = PL.CrossLayer "
                                     "Group by LL.IdDSPType"));
  while (q.next()) {
    // Types that are not counted have a negative index and are passed over, which also keeps the
    // array access in range.
    const int index = DspProcessCountIndex(q.value(0).toInt());
    if (index >= 0) counts[static_cast<size_t>(index)] = q.value(1).toInt();
  }
  q.finish();
  // One QX420 in work mode 0 is enough to clear slot 6. This has to come before the sum, which
  // would otherwise still contain the cleared count.
  if (CountQX420InMode(0) > 0) counts[6] = 0;
  int sum = 0;
  // Slots 0 to 7 are the single counts and slot 8 is their total, so the loop must stop before it.
  for (size_t i = 0; i < 8; ++i) sum += counts[i];
  counts[8] = sum;
}

int TdmBook::CountQX420InMode(int workMode) {
  return SqlValue(KernelDb(), QStringLiteral("Select count(*) From QX420 WHERE WorkMode = ?"), {workMode}).toInt();
}

// The hook sorts each multiplexer line (style 5) into the first four slots by its frequency, bit
// rate and codec. Without a hook all the counts stay 0.
void TdmBook::OpenMultiplexerLineSettings(std::array<int, 5>& counts) {
  counts.fill(0);
  QSqlQuery q =
      OpenSql(Book(), QStringLiteral("Select p.Frequency, p.BitRate, p.Codec From KernelPhysicalLine k, PhysicLines p "
                                     "Where (k.IdKernelPhysicalLine= p.IdKernelLine) and (k.LineStyle= 5)"));
  while (q.next())
    if (CountCodecChannelHook)
      CountCodecChannelHook(counts, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt());
  // Slot 4 is the total and is written last, over whatever it held before.
  counts[4] = counts[0] + counts[1] + counts[2] + counts[3];
}

int TdmBook::BoardBitRate(int idBoard, int ioType) {
  int total = 0;
  {
    // Blocked lines and lines without a codec come back too and are left out in the loop, so they
    // add nothing to the total.
    QSqlQuery q = OpenSql(Book(),
                          QStringLiteral("SELECT PL.IdPhysicLine, PL.IdKernelLine, PL.Blocked, PL.Codec, PL.Frequency, "
                                         "PL.BitRate FROM PhysicLines PL, KernelPhysicalLine KPL WHERE "
                                         "(PL.IdKernelLine=KPL.IdKernelPhysicalLine) AND (KPL.LineStyle= 5) AND "
                                         "(KPL.IdBoard=?) AND (PL.IOType=?) ORDER BY PL.IdPhysicLine"),
                          {idBoard, ioType});
    while (q.next())
      if (q.value(2).toInt() == 0 && q.value(3).toInt() > 0)
        total += ChannelBitRate(q.value(4).toInt(), q.value(5).toInt());
  }
  // The rate of a style 6 line on the board is added as stored, without ChannelBitRate. Its IOType
  // is fixed at 1, so it counts whichever direction the caller asks for.
  total += SqlValue(Book(),
                    QStringLiteral("SELECT PL.BitRate FROM PhysicLines PL, KernelPhysicalLine KPL WHERE "
                                   "(PL.IdKernelLine=KPL.IdKernelPhysicalLine) AND (KPL.LineStyle= 6) AND "
                                   "(KPL.IdBoard=?) AND (PL.IOType=1)"),
                    {idBoard})
               .toInt();
  // Rounds up to a whole multiple of 64: 130 becomes (2 + 1) * 64 = 192, while 128 and 0 stay as
  // they are.
  if (total % 64 != 0) total = (total / 64 + 1) * 64;
  return total;
}

bool TdmBook::SumBoardBitRate(int idBoard, int ioType) {
  const int total = BoardBitRate(idBoard, ioType);
  const QVariant link = SqlValue(Book(), QStringLiteral("SELECT Link FROM QX415 WHERE (IdBoard=?)"), {idBoard});
  // A board without a row in QX415 has no link to compare with, so the answer is no.
  if (!link.isValid()) return false;
  // The link setting decides the limit. The total is already rounded up, and both limits are
  // multiples of 64: with link 0 a raw sum of 1930 becomes 1984 and fits, while 1985 becomes 2048
  // and does not. An unknown setting accepts nothing.
  switch (link.toInt()) {
    case 0:
      return total <= 1984;
    case 1:
    case 2:
      return total <= 1536;
    default:
      return false;
  }
}

}  // namespace talmaro
