/*
 * Holds the decisions and the database work behind the card settings pages, without any page
 * widgets. A board model selects a page through BoardPageOf, and the page selects its table
 * through BoardPageTable, which LineListSql also builds on. TCardRow carries one row through an
 * edit: Load starts it, Set collects changes and Post or Cancel ends it. The MADI functions
 * compare the layout a page opened with and the present one, and ValidateMadiPage talks to the
 * user through message boxes. The remaining functions turn stored codes into texts and limits, or
 * read and write single kernel values.
 */
#include "setup/shell/CardSettingsRules.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupLog.h"

namespace talmaro {

// Several models share a page, and a model not listed gets None, for which BoardPageTable returns
// an empty name.
TBoardPage BoardPageOf(int boardModel, bool fromFrame) {
  switch (boardModel) {
    case 1:
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
      return TBoardPage::QX401;
    case 2:
    case 6:
    case 7:
      return TBoardPage::QX402;
    case 3:
    case 243:
      return TBoardPage::QX403;
    case 11:
    case 12:
    case 225:
    case 226:
      return TBoardPage::Madi;
    case 13:
      return TBoardPage::QX413;
    case 14:
    case 24:
      return TBoardPage::QX414;
    case 113:
      return TBoardPage::QXRVLN;
    case 15:
      return TBoardPage::QX415;
    case 16:
      return TBoardPage::QX416;
    case 17:
      return TBoardPage::QX417;
    case 18:
      return TBoardPage::QX418;
    case 19:
      return TBoardPage::QX419;
    case 20:
      return fromFrame ? TBoardPage::QX420 : TBoardPage::None;
    default:
      return TBoardPage::None;
  }
}

// The names go into SQL text as they are, so each must match a kernel table. Only Madi differs
// from its enumerator's name.
QString BoardPageTable(TBoardPage page) {
  switch (page) {
    case TBoardPage::QX401:
      return QStringLiteral("QX401");
    case TBoardPage::QX402:
      return QStringLiteral("QX402");
    case TBoardPage::QX403:
      return QStringLiteral("QX403");
    case TBoardPage::Madi:
      return QStringLiteral("QXMADI");
    case TBoardPage::QX413:
      return QStringLiteral("QX413");
    case TBoardPage::QX414:
      return QStringLiteral("QX414");
    case TBoardPage::QXRVLN:
      return QStringLiteral("QXRVLN");
    case TBoardPage::QX415:
      return QStringLiteral("QX415");
    case TBoardPage::QX416:
      return QStringLiteral("QX416");
    case TBoardPage::QX417:
      return QStringLiteral("QX417");
    case TBoardPage::QX418:
      return QStringLiteral("QX418");
    case TBoardPage::QX419:
      return QStringLiteral("QX419");
    case TBoardPage::QX420:
      return QStringLiteral("QX420");
    case TBoardPage::None:
      break;
  }
  return {};
}

bool IsLinePage(TBoardPage page) {
  return page == TBoardPage::QX401 || page == TBoardPage::QX402 || page == TBoardPage::QX403;
}

QString SetupBoardCaption(int rackSlot, const QString& boardText) {
  const qsizetype dash = boardText.indexOf(QLatin1Char('-'));
  const QString model = dash < 0 ? boardText : boardText.left(dash);
  // The two-argument arg fills both places in one pass, so a "%1" or "%2" inside the slot name or
  // model is not replaced again. A board text "QX401-A" gives the model "QX401"; a text without a
  // dash is used whole.
  return Translate(QStringLiteral("Setup Board: [%1] - %2")).arg(TdmKernel::SlotName(rackSlot), model);
}

QString FrequencyText(const QVariant& code) {
  // Tested before toInt, because a null value converts to 0 and would be shown as "48 kHz".
  if (code.isNull() || !code.isValid()) return {};
  switch (code.toInt()) {
    case 0:
      return QStringLiteral("48 kHz");
    case 1:
      return QStringLiteral("32 kHz");
    case 2:
      return QStringLiteral("44,1 kHz");
    case 3:
      return QStringLiteral("96 kHz");
    default:
      return {};
  }
}

// Lines count from 1, so an odd line starts its pair: 5 and 6 both give (5, 6).
std::pair<int, int> StereoPair(int lineNumber) {
  return lineNumber % 2 != 0 ? std::pair{lineNumber, lineNumber + 1} : std::pair{lineNumber - 1, lineNumber};
}

QString DspWorkModeText(const QVariant& workMode) {
  // A null mode would convert to 0 and read as "VU Meter"; it falls through to "<not setup>"
  // instead, as do unknown codes.
  if (workMode.isValid() && !workMode.isNull()) {
    switch (workMode.toInt()) {
      case 0:
        return Translate(QStringLiteral("VU Meter"));
      case 1:
        return Translate(QStringLiteral("Matrix (distributing & summing)"));
      case 2:
        return Translate(QStringLiteral("Process"));
      case 3:
        return Translate(QStringLiteral("Routing (distributing)"));
      case 4:
        return Translate(QStringLiteral("Backup"));
      case 5:
        return Translate(QStringLiteral("Codecs"));
      default:
        break;
    }
  }
  return Translate(QStringLiteral("<not setup>"));
}

// The second pair of numbers splits the same capacity between inputs and outputs. With 2 boards,
// 64 meters a board and 16 of them for outputs, the text gives 128 inputs, or 96 inputs and 32
// outputs.
QString VuCapacityText(int vuBoards, int maxVumeter, int maxOutputsByDspVumeter) {
  return Translate(QStringLiteral("Currently there are %1 DSP boards used for VU Meters. System can process up to %2 "
                                  "Input VUMeters or a maximum of %3 Inputs and %4 Outputs"))
      .arg(vuBoards)
      .arg(vuBoards * maxVumeter)
      .arg(vuBoards * (maxVumeter - maxOutputsByDspVumeter))
      .arg(vuBoards * maxOutputsByDspVumeter);
}

// Link 0 enables one pair of options and every other value the other pair, so an unknown link is
// handled like T1 and J1.
TLinkTypeRule LinkTypeRule(int link) {
  TLinkTypeRule rule;
  if (link == 0) {
    rule.Impedance = rule.CRC4 = true;
    rule.MaxBandwidth = 1984;
  } else {
    rule.Framing = rule.Distance = true;
    rule.MaxBandwidth = 1536;
  }
  return rule;
}

// Each step is 2.5 dB: code 1 gives 2.50 and code 15 gives 37.50, with the locale's decimal
// separator. Code 0 has a fixed text whose comma does not follow the locale.
QString ThresholdText(int code, const QLocale& locale) {
  if (code == 0) return QStringLiteral("> - 2,5dB");
  return QStringLiteral("- %1dB").arg(locale.toString(code * 2.5, 'f', 2));
}

// Must agree with MaxBandwidth in LinkTypeRule, which gives the same two values for the same link.
int EthernetMaxBandwidth(int linkedMultiplexerLink) { return linkedMultiplexerLink != 0 ? 1536 : 1984; }

// Each check applies only while its option is on and compares the length alone. When both fail,
// only the MAC message is returned.
QString ValidateEthernetPage(bool address, const QString& mac, bool hashActive, const QString& hash) {
  if (address && mac.size() != kMacLength) return Translate(QStringLiteral("MAC Address Error!"));
  if (hashActive && hash.size() != kHashLength) return Translate(QStringLiteral("Multicast hash filter Error!"));
  return {};
}

QString MacFilterLimitText(bool source) {
  return Translate(source ? QStringLiteral("Maximum 8 Source MAC Filters")
                          : QStringLiteral("Maximum 8 Target MAC Filters"));
}

bool IsTwoInterfaceMadi(int boardModel) { return boardModel == 12 || boardModel == 226; }

bool MadiLayoutChanged(const TMadiLayout& opened, const TMadiLayout& now) {
  return opened.Is64 != now.Is64 || opened.InterMadi1 != now.InterMadi1 || opened.InterMadi2 != now.InterMadi2 ||
         opened.BackupMode != now.BackupMode;
}

// Flags mark the interfaces to be updated, and Active tells their new state. A change of Is64
// flags every interface the card has, changed or not; otherwise only a changed interface is
// flagged. The second interface's fields stay false on cards with one interface.
TMadiRegeneration MadiRegeneration(int boardModel, const TMadiLayout& opened, const TMadiLayout& now) {
  TMadiRegeneration r;
  r.Is64 = now.Is64;
  r.WorkModeChanged = now.Is64 != opened.Is64;
  const bool two = IsTwoInterfaceMadi(boardModel);
  if (r.WorkModeChanged) {
    r.Interface1Flag = true;
    r.Interface1Active = now.InterMadi1;
    if (two) {
      r.Interface2Flag = true;
      r.Interface2Active = now.InterMadi2;
    }
  } else {
    r.Interface1Flag = now.InterMadi1 != opened.InterMadi1;
    // Active is false for an unchanged interface even when it is switched on, so it has a meaning
    // only together with its flag. Switching interface 1 off gives flag true and active false.
    r.Interface1Active = r.Interface1Flag && now.InterMadi1;
    if (two) {
      r.Interface2Flag = now.InterMadi2 != opened.InterMadi2;
      r.Interface2Active = r.Interface2Flag && now.InterMadi2;
    }
  }
  return r;
}

// Models with one interface are checked for that interface only, and models that are not MADI
// cards pass at once. For two-interface cards the checks run on after a failure, so the user can
// get more than one message in a single call.
bool ValidateMadiPage(int boardModel, TMadiChoice& choice) {
  const QString noInterface = Translate(QStringLiteral("Must select a Madi interface!"));
  if (boardModel == 11 || boardModel == 225) {
    if (choice.Interface1) return true;
    MessageDlg(noInterface, MsgDlgType::Information, mbOK);
    return false;
  }
  if (!IsTwoInterfaceMadi(boardModel)) return true;
  bool ok = true;
  if (!choice.Interface1 && !choice.Interface2) {
    MessageDlg(noInterface, MsgDlgType::Information, mbOK);
    ok = false;
  }
  if (choice.TransportMode && choice.SatelliteMode) {
    MessageDlg(Translate(QStringLiteral("MADI can only work on Satellite or Transport mode at a time. \r\n"
                                        "Please select only one.")),
               MsgDlgType::Error, mbCancel);
    ok = false;
  }
  if (!choice.SatelliteMode && choice.SendReturn) {
    // Any answer but Yes refuses the save and leaves the choice as it was.
    if (MessageDlg(Translate(QStringLiteral("Send return only works on Satellite mode. Correct This?")),
                   MsgDlgType::Error, mbYesNoCancel, mbNo) != mrYes)
      return false;
    // The caller's choice is changed here even when an earlier check has already failed and the
    // result is false.
    choice.SendReturn = false;
  }
  return ok;
}

QString MadiChannelsQuestion() {
  return Translate(
      QStringLiteral("Really change MADI channels? Physic and Logic lines of book \r\n"
                     "may be inconsistent after this operation (if decreasing number). \r\n"
                     "Continue?"));
}

QString MadiRegenerationQuestion() {
  return Translate(
      QStringLiteral("Data has changed. Board lines will be deleted and regenerated!\n\r"
                     "Are you sure you want to proceed?"));
}

// Only transport mode without the router lays out no channels: with 32 channels it gives 0, and
// with the router on it gives 32.
int QX413LaidChannels(bool transportMode, bool transportRouter, int channels) {
  return transportMode && !transportRouter ? 0 : channels;
}

int QX414LaidChannels(bool transportMode, int channels) { return transportMode ? 0 : channels; }

int QX414MaxChannels(int boardModel) { return boardModel == 24 ? 64 : 32; }

// ---- TCardRow --------------------------------------------------------------

TCardRow::TCardRow(QString table, QStringList keyColumns)
    : table_(std::move(table)), keyColumns_(std::move(keyColumns)) {}

// The key values must come in the order of keyColumns_, since they are bound by position. Edits
// still pending from an earlier row are dropped first. When no row is found, the values stay
// empty, so Int gives 0 and Text an empty string.
bool TCardRow::Load(const QSqlDatabase& db, const QVariantList& key) {
  Cancel();
  values_.clear();
  key_ = key;
  QStringList where;
  for (const QString& column : keyColumns_) where << column + QStringLiteral(" = ?");
  QSqlQuery q =
      OpenSql(db, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table_, where.join(QStringLiteral(" AND "))), key);
  if (!q.next()) {
    qCInfo(lcSetup) << "no" << table_ << "row for" << key;
    return false;
  }
  const QSqlRecord record = q.record();
  for (int i = 0; i < record.count(); ++i) values_.insert(record.fieldName(i).toLower(), record.value(i));
  editing_ = true;
  return true;
}

QVariant TCardRow::Value(const QString& column) const { return values_.value(column.toLower()); }

void TCardRow::Set(const QString& column, const QVariant& value) {
  // Without a loaded row, or after Post or Cancel, a change is ignored silently.
  if (!editing_) return;
  const QString name = column.toLower();
  values_.insert(name, value);
  // A column set twice is listed once, so the UPDATE names it once and writes its last value.
  if (!changed_.contains(name)) changed_ << name;
}

void TCardRow::SetBool(const QString& column, bool value) { Set(column, SqlBool(value)); }

void TCardRow::Post(const QSqlDatabase& db) {
  if (!editing_) return;
  if (!changed_.isEmpty()) {
    QStringList sets;
    QVariantList values;
    for (const QString& name : std::as_const(changed_)) {
      sets << name + QStringLiteral(" = ?");
      values << values_.value(name);
    }
    QStringList where;
    for (const QString& column : keyColumns_) where << column + QStringLiteral(" = ?");
    ExecSql(db,
            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(table_, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
            values + key_);
  }
  // Reached only when the UPDATE did not raise. After an error the row stays in editing with its
  // changes, so Post can be repeated or Cancel called.
  changed_.clear();
  editing_ = false;
}

void TCardRow::Cancel() {
  changed_.clear();
  editing_ = false;
}

// ---- Kernel reads and writes -----------------------------------------------

void SetDspWorkMode(const QSqlDatabase& db, int idBoard, int mode) {
  ExecSql(db, QStringLiteral("UPDATE QX420 SET WorkMode = ? WHERE IdBoard = ?"), {mode, idBoard});
}

QVariant GetDspWorkMode(const QSqlDatabase& db, int idBoard) {
  return SqlValue(db, QStringLiteral("SELECT WorkMode FROM QX420 WHERE IdBoard = ?"), {idBoard});
}

int CountDspBoardsInMode(const QSqlDatabase& db, int mode) {
  // The join with Board leaves out settings rows whose board no longer exists.
  return SqlValue(
             db, QStringLiteral("SELECT COUNT(*) FROM Board B, QX420 BC WHERE BC.IdBoard = B.IdBoard AND WorkMode = ?"),
             {mode})
      .toInt();
}

void SetFrequency(const QSqlDatabase& db, int idBoard, int lineNumber, int code) {
  const auto [first, last] = StereoPair(lineNumber);
  ExecSql(db, QStringLiteral("UPDATE QX402 SET Frequency = ? WHERE idBoard = ? AND LineNumber BETWEEN ? AND ?"),
          {code, idBoard, first, last});
}

QString LineListSql(TBoardPage page) {
  const QString table = BoardPageTable(page);
  QString columns;
  switch (page) {
    case TBoardPage::QX401:
      columns = QStringLiteral("Q.Gain, Q.Phase");
      break;
    case TBoardPage::QX402:
      columns = QStringLiteral("Q.Frequency, Q.Phase");
      break;
    case TBoardPage::QX403:
      columns = QStringLiteral(
          "Q.Gain, Q.Phantom, CASE WHEN Q.IsMic <> 0 THEN 'MIC' ELSE 'LINE' END AS MicLine, Q.Phase, Q.IsMic, "
          "Q.MicType");
      break;
    default:
      // Pages outside IsLinePage get an empty text, so the caller must not run the result for
      // them.
      return {};
  }
  // A line without its KernelPhysicalLine or Board row drops out of the list, while a missing
  // style or I/O type only leaves its description null. The single placeholder takes the board's
  // id.
  return QStringLiteral(
             "SELECT Q.LineNumber, LS.Description AS LineTypeDesc, IOT.Description AS IOTypeDesc, %1, B.IdRack, "
             "B.RackSlot, K.IOType FROM %2 Q "
             "JOIN KernelPhysicalLine K ON K.IdBoard = Q.IdBoard AND K.LineNumber = Q.LineNumber "
             "LEFT JOIN LineStyles LS ON LS.IdLineStyle = K.LineStyle "
             "JOIN Board B ON B.IdBoard = Q.IdBoard "
             "LEFT JOIN IOTypes IOT ON IOT.IOType = K.IOType "
             "WHERE Q.IdBoard = ? ORDER BY Q.LineNumber")
      .arg(columns, table);
}

}  // namespace talmaro
