/*
 * Loads, edits and stores one alarm function of the book and runs the dialog for it. The event
 * data is a hex text that free functions turn into cards, or into a threshold with logic lines,
 * and back; AlarmEventRule tells by event id which cards an event takes. TBookAlarmEdit is the
 * working copy, read in its constructor and written by Save. The dialog puts changes of kind,
 * event, cards, lines and threshold into that copy at once, but copies names, delays, schedule,
 * macros and conflict choice on OK. OK then runs Refusals, ListError, ConflictingLines and Save in
 * that order, and the first three can stop it.
 */
#include "setup/book/uBookAlarmFunction.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

#include "common/HexCodec.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uBookVCU.h"
#include "setup/book/uSelectFrameBoards.h"
#include "setup/book/uSelectLogicLine.h"
#include "ui/BoundedStyle.h"
#include "ui/ColumnFit.h"
#include "ui/LayoutCheck.h"

namespace talmaro {

namespace {

// Handed to both name edits and checked again in Refusals. The refusal text spells out 30, so the
// two must change together.
constexpr int kAlarmNameLength = 30;
constexpr int kDspOverloadEvent = 5;
// The same number stands as text in the BoardFilter of event 5. The picker gets the text and
// AddPickedCards compares with this one, so they must stay equal.
constexpr int kDspCardModel = 20;

// An empty text passes, so callers check the length themselves. The test for 128 comes first
// because isxdigit is defined just for values that fit an unsigned char.
bool IsHex(QStringView text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()) != 0; });
}

// Needs a text that passed IsHex: toUInt gives 0 for what it cannot parse, which would look like a
// real frame, slot or index 0.
int HexValueOf(QStringView text) { return static_cast<int>(text.toUInt(nullptr, 16)); }

// Frame first, then slot. Both the reader and AddPickedCards end with this, so the stored text
// does not depend on the order of picking.
void SortCards(std::vector<TAlarmCard>& cards) {
  std::sort(cards.begin(), cards.end(), [](const TAlarmCard& a, const TAlarmCard& b) {
    return std::tie(a.Frame, a.Slot) < std::tie(b.Frame, b.Slot);
  });
}

// Frame and slot identify a card; the model is left out, since cards fresh from the event data
// still have model 0.
bool Listed(const std::vector<TAlarmCard>& cards, int frame, int slot) {
  return std::any_of(cards.begin(), cards.end(),
                     [&](const TAlarmCard& c) { return c.Frame == frame && c.Slot == slot; });
}

// Null, zero and negative ids all become null. It is applied on loading and on saving, so a stored
// 0 is "none" in the dialog and goes back as null.
QVariant NullableId(const QVariant& v) { return v.isNull() || v.toInt() <= 0 ? QVariant() : v; }

}  // namespace

// Ids that no branch names, such as 4 or 25, get the default TAlarmEventRule unchanged. OneFrame
// and MasterModel20 are applied in AddPickedCards, while BoardFilter is handed to the board
// picker.
TAlarmEventRule AlarmEventRule(int id) {
  TAlarmEventRule rule;
  if ((id >= 7 && id <= 10) || id == 12) {
    rule.Supported = false;
    return rule;
  }
  if (id == 1 || id == 2) {
    rule.HasCards = true;
    rule.OneFrame = true;
  } else if (id == 3 || id == 6) {
    rule.HasCards = true;
  } else if (id == kDspOverloadEvent) {
    rule.HasCards = true;
    rule.BoardFilter = QStringLiteral("20");
    rule.OneFrame = true;
    rule.MasterModel20 = true;
  } else if (id >= 13 && id <= 20) {
    // For events 13 to 24 the board model is limited through the picker's filter alone;
    // AddPickedCards checks the model again just for event 5.
    rule.HasCards = true;
    rule.BoardFilter = QStringLiteral("15");
  } else if (id == 21 || id == 22) {
    rule.HasCards = true;
    rule.BoardFilter = QStringLiteral("16");
  } else if (id == 23 || id == 24) {
    rule.HasCards = true;
    rule.BoardFilter = QStringLiteral("17");
  }
  return rule;
}

bool AlarmEventOffered(int id) { return AlarmEventRule(id).Supported; }

// Sixteen texts, from -60 to +15 in steps of 5. The event data stores the position in this list,
// not the decibels: 0 is "-60", 12 is "0" and 13 is "+5". Changing the start, step or order
// changes the meaning of stored alarms.
QStringList AlarmThresholds() {
  QStringList list;
  for (int db = -60; db <= 15; db += 5) list << (db > 0 ? QStringLiteral("+%1").arg(db) : QString::number(db));
  return list;
}

// Four hex digits a card, two for the frame and two for the slot: frame 2, slot 5 gives "0205".
// The model is not stored; ReadCards looks it up again.
QString CardsEventData(const std::vector<TAlarmCard>& cards) {
  QByteArray data;
  for (const TAlarmCard& c : cards) data = AppendHexByte(AppendHexByte(data, c.Frame), c.Slot);
  return QString::fromLatin1(data);
}

// Keeps what can be read and returns false when something could not. "0103zz050103" gives one
// card, frame 1 slot 3: the middle group is skipped and makes the result false, and the last is
// dropped as a duplicate, which does not count as damage. An empty text is sound and gives no
// cards.
bool ReadCardsEventData(const QString& data, std::vector<TAlarmCard>& cards) {
  cards.clear();
  // Digits left over after the last full group of four are not read by the loop, so the length has
  // to report them.
  bool sound = data.size() % 4 == 0;
  for (qsizetype at = 0; at + 4 <= data.size(); at += 4) {
    const QStringView group = QStringView(data).mid(at, 4);
    if (!IsHex(group)) {
      sound = false;
      continue;
    }
    const int frame = HexValueOf(group.left(2));
    const int slot = HexValueOf(group.mid(2));
    if (Listed(cards, frame, slot)) continue;
    cards.push_back({frame, slot, 0});
  }
  SortCards(cards);
  return sound;
}

QString AudioEventData(int threshold, const std::vector<int>& lines) {
  QByteArray data = HexText(threshold, 2);
  for (int line : lines) AppendHexTo(data, line, 4);
  return QString::fromLatin1(data);
}

// The counterpart of AudioEventData. It keeps the stored order and repeated lines, unlike the card
// reader. An empty text is not sound here, because the threshold digits are missing.
bool ReadAudioEventData(const QString& data, int& threshold, std::vector<int>& lines) {
  threshold = 0;
  lines.clear();
  bool sound = data.size() >= 2 && (data.size() - 2) % 4 == 0;
  const QStringView head = QStringView(data).left(2);
  // The index must lie in AlarmThresholds, as the dialog uses it as a combo position. "10" is 16,
  // one past the last index 15, so the threshold stays 0 and the result is false; the lines after
  // it are still read.
  if (head.size() == 2 && IsHex(head) && HexValueOf(head) < AlarmThresholds().size())
    threshold = HexValueOf(head);
  else
    sound = false;
  for (qsizetype at = 2; at + 4 <= data.size(); at += 4) {
    const QStringView group = QStringView(data).mid(at, 4);
    if (IsHex(group))
      lines.push_back(HexValueOf(group));
    else
      sound = false;
  }
  return sound;
}

// The frame that new cards must come from, or -1 when none is settled. Event 5 is tied to the
// master rack; events 1 and 2 follow the cards already listed.
int AlarmReferenceFrame(int id, int masterRack, const std::vector<TAlarmCard>& cards, int currentRow) {
  if (id == kDspOverloadEvent) return masterRack;
  if ((id == 1 || id == 2) && !cards.empty()) {
    // Without a valid current row the first card decides.
    const int row = currentRow >= 0 && currentRow < static_cast<int>(cards.size()) ? currentRow : 0;
    return cards[static_cast<size_t>(row)].Frame;
  }
  return -1;
}

// The picker's answer holds six hex digits a board: frame, slot and model. "020514" is frame 2,
// slot 5, model 20. Boards that break the event's rule or are already listed are passed over
// without a message, and a rest shorter than six digits is ignored.
void AddPickedCards(std::vector<TAlarmCard>& cards, int id, int referenceFrame, const QString& picked) {
  const TAlarmEventRule rule = AlarmEventRule(id);
  int reference = referenceFrame;
  for (qsizetype at = 0; at + 6 <= picked.size(); at += 6) {
    const QStringView triple = QStringView(picked).mid(at, 6);
    if (!IsHex(triple)) {
      qCWarning(lcBookEdit) << "board picker answer not understood:" << triple;
      continue;
    }
    const TAlarmCard card{HexValueOf(triple.left(2)), HexValueOf(triple.mid(2, 2)), HexValueOf(triple.mid(4, 2))};
    if (rule.OneFrame) {
      // With no frame settled, the first readable board settles it: picks from frames 2, 2 and 3
      // keep the first two. This happens before the model and duplicate checks.
      if (reference < 0) reference = card.Frame;
      if (card.Frame != reference) continue;
    }
    if (rule.MasterModel20 && card.Model != kDspCardModel) continue;
    if (Listed(cards, card.Frame, card.Slot)) continue;
    cards.push_back(card);
  }
  SortCards(cards);
}

// ---- TBookAlarmEdit ------------------------------------------------------------

TBookAlarmEdit::TBookAlarmEdit(TdmBook& book, int id) : book_(book), id_(id < 0 ? -1 : id) {
  // A negative id means a new function: the members keep their defaults and nothing is read.
  if (IsNew()) return;
  QSqlQuery row = OpenSql(book_.Book(),
                          QStringLiteral("SELECT Name, Alias, IdEventSourceType, idMacroON, idMacroOFF, InitDelay, "
                                         "EndDelay, idSchedule, EventData, ConflictAction FROM AlarmFunctions "
                                         "WHERE IdAlarmFunction = ?"),
                          {id_});
  if (!row.next()) throw EBookError(Translate(QStringLiteral("The alarm function is no longer in the book.")));
  Name = row.value(0).toString();
  Alias = row.value(1).toString();
  event_ = row.value(2).toInt();
  IdMacroOn = NullableId(row.value(3));
  IdMacroOff = NullableId(row.value(4));
  InitDelay = row.value(5).toInt();
  EndDelay = row.value(6).toInt();
  IdSchedule = NullableId(row.value(7));
  storedData_ = row.value(8).toString();
  // Kept within 0 to 2 because the dialog uses the value as an index into its conflict buttons.
  ConflictAction = std::clamp(row.value(9).toInt(), 0, 2);
  if (event_ == kAudioModulationEvent) {
    kind_ = akAudioModulation;
    std::vector<int> lines;
    damaged_ = !ReadAudioEventData(storedData_, Threshold, lines);
    for (int line : lines) {
      // A line that has left the book is dropped from the working copy, so the next save removes
      // it from the stored data too. Marking the data as damaged lets ShowBookAlarmFunction tell
      // the user beforehand.
      if (!LogicLineExists(book_, line)) {
        qCWarning(lcBookEdit) << "alarm" << id_ << "monitors the logic line" << line << "that is no longer in the book";
        damaged_ = true;
        continue;
      }
      Lines.push_back(line);
    }
  } else {
    ReadCards();
  }
  if (damaged_) qCWarning(lcBookEdit) << "alarm" << id_ << "has damaged event data:" << storedData_;
}

// Builds the cards from the event data as it was loaded, not from the current list: cards added or
// deleted since then are replaced. Each model is fetched from the kernel database, since the text
// does not hold it. Damage found here is added to the flag; a clean read does not reset it.
void TBookAlarmEdit::ReadCards() {
  Cards.clear();
  if (!AlarmEventRule(event_).HasCards) return;
  if (!ReadCardsEventData(storedData_, Cards)) damaged_ = true;
  for (TAlarmCard& card : Cards) {
    card.Model =
        SqlValue(book_.KernelDb(), QStringLiteral("SELECT BoardModel FROM Board WHERE IdRack = ? AND RackSlot = ?"),
                 {card.Frame, card.Slot})
            .toInt();
  }
}

// Switching to audio leaves event_ and the cards alone, so switching back brings the earlier
// system event up again. If event_ is the audio event itself, it is reset to 0 and the stored text
// is cleared, as ReadCards would otherwise take threshold and line digits for frames and slots.
void TBookAlarmEdit::SetKind(TAlarmKind kind) {
  if (kind == akSystemEvent && event_ == kAudioModulationEvent) {
    event_ = 0;
    storedData_.clear();
    Cards.clear();
  }
  kind_ = kind;
}

// The event decides the kind. A system event reads the cards again under the new event's rule; the
// audio event returns before that and leaves the cards as they are.
void TBookAlarmEdit::SetEvent(int id) {
  event_ = id;
  if (id == kAudioModulationEvent) {
    kind_ = akAudioModulation;
    return;
  }
  kind_ = akSystemEvent;
  ReadCards();
}

// Gives at most one text about the names and one about the event, the name first. The texts are
// untranslated because OkClick compares the first with the event text to place the focus;
// rewording that one here means changing it there.
QStringList TBookAlarmEdit::Refusals() const {
  QStringList refusals;
  if (Name.trimmed().isEmpty())
    refusals << QStringLiteral("You must indicate an alarm name!");
  else if (Name.size() > kAlarmNameLength || Alias.size() > kAlarmNameLength)
    refusals << QStringLiteral("An alarm name or description has at most 30 characters.");
  else if (Name.contains(QLatin1Char('#')) || Alias.contains(QLatin1Char('#')))
    refusals << QStringLiteral("An alarm name or description cannot hold \"#\".");
  // Event 0 is what SetKind leaves when coming from the audio event. The audio event is refused
  // under this kind, since its data has another form.
  if (kind_ == akSystemEvent && (event_ <= 0 || !AlarmEventOffered(event_) || event_ == kAudioModulationEvent))
    refusals << QStringLiteral("Please select a System Event!");
  return refusals;
}

// An empty text means no objection. It expects Refusals to have passed, so that event_ is an
// offered event.
QString TBookAlarmEdit::ListError() const {
  if (kind_ == akAudioModulation) {
    if (Lines.empty()) return QStringLiteral("At least must add a line to audio modulation list");
    return {};
  }
  const TAlarmEventRule rule = AlarmEventRule(event_);
  if (!rule.HasCards) return {};
  if (Cards.empty()) return QStringLiteral("At least must add a board.");
  // AddPickedCards keeps new cards to one frame, but cards read from stored data may span several,
  // so the frames are compared again.
  if ((event_ == 1 || event_ == 2) &&
      std::any_of(Cards.begin(), Cards.end(), [&](const TAlarmCard& c) { return c.Frame != Cards.front().Frame; }))
    return QStringLiteral("Can not define this kind of alarm using two or more frames");
  return {};
}

std::vector<int> TBookAlarmEdit::ConflictingLines() const {
  if (kind_ != akAudioModulation) return {};
  std::set<int> elsewhere;
  QSqlQuery q = OpenSql(book_.Book(),
                        QStringLiteral("SELECT EventData FROM AlarmFunctions WHERE IdEventSourceType = ? AND "
                                       "IdAlarmFunction <> ?"),
                        {kAudioModulationEvent, id_});
  while (q.next()) {
    int threshold = 0;
    std::vector<int> lines;
    // Damaged data still counts as long as some line could be read from it.
    if (!ReadAudioEventData(q.value(0).toString(), threshold, lines) && lines.empty()) continue;
    if (threshold == Threshold) continue;
    elsewhere.insert(lines.begin(), lines.end());
  }
  // Follows the order of Lines and names a line once, even if Lines holds it twice.
  std::vector<int> conflicting;
  for (int line : Lines)
    if (elsewhere.count(line) && std::find(conflicting.begin(), conflicting.end(), line) == conflicting.end())
      conflicting.push_back(line);
  return conflicting;
}

// Lines in leftOut are omitted from the text but stay in Lines. For system events leftOut has no
// effect.
QString TBookAlarmEdit::EventData(const std::vector<int>& leftOut) const {
  if (kind_ == akAudioModulation) {
    std::vector<int> kept;
    for (int line : Lines)
      if (std::find(leftOut.begin(), leftOut.end(), line) == leftOut.end()) kept.push_back(line);
    return AudioEventData(Threshold, kept);
  }
  // Stored as an empty text, never as no value.
  return AlarmEventRule(event_).HasCards ? CardsEventData(Cards) : QStringLiteral("");
}

// Inserts or updates depending on IsNew. The id is kept in a local until the transaction has
// succeeded, so after a failed insert the object still counts as new and another OK inserts again.
bool TBookAlarmEdit::Save(const std::vector<int>& leftOut, QString& error) {
  const QSqlDatabase db = book_.Book();
  int id = id_;
  const bool ok = InBookTransaction(
      db,
      [&] {
        // Checked inside the transaction, just before writing. Lines that are left out need no
        // check because they are not written.
        if (kind_ == akAudioModulation)
          for (int line : Lines)
            if (std::find(leftOut.begin(), leftOut.end(), line) == leftOut.end()) RequireLogicLine(book_, line);
        // Under the audio kind event_ may still hold the earlier system event, which SetKind
        // keeps, so the kind decides what is stored.
        const int event = kind_ == akAudioModulation ? kAudioModulationEvent : event_;
        // The order must match the placeholders of both statements below; the UPDATE appends the
        // id for its WHERE.
        const QVariantList values{event,
                                  Name,
                                  Alias,
                                  NullableId(IdMacroOn),
                                  NullableId(IdMacroOff),
                                  InitDelay,
                                  EndDelay,
                                  NullableId(IdSchedule),
                                  EventData(leftOut),
                                  ConflictAction};
        if (IsNew()) {
          ExecSql(db,
                  QStringLiteral("INSERT INTO AlarmFunctions (IdEventSourceType, Name, Alias, idMacroON, idMacroOFF, "
                                 "InitDelay, EndDelay, idSchedule, EventData, ConflictAction) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  values);
          // SQLite keeps this value per connection, so it has to be read on the same connection,
          // before another insert.
          id = SqlValue(db, QStringLiteral("SELECT last_insert_rowid()")).toInt();
        } else {
          // An UPDATE that matches no row is not an error in SQL, so a function deleted in the
          // meantime has to be detected by counting first.
          if (SqlValue(db, QStringLiteral("SELECT count(*) FROM AlarmFunctions WHERE IdAlarmFunction = ?"), {id})
                  .toInt() == 0)
            throw EBookError(Translate(QStringLiteral("The alarm function is no longer in the book.")));
          ExecSql(db,
                  QStringLiteral("UPDATE AlarmFunctions SET IdEventSourceType = ?, Name = ?, Alias = ?, idMacroON = ?, "
                                 "idMacroOFF = ?, InitDelay = ?, EndDelay = ?, idSchedule = ?, EventData = ?, "
                                 "ConflictAction = ? WHERE IdAlarmFunction = ?"),
                  values + QVariantList{id});
        }
      },
      error);
  if (ok) id_ = id;
  return ok;
}

// ---- TfmBookAlarmFunction ---------------------------------------------------------

namespace {

QToolButton* ClearButton(QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(QStringLiteral("X"));
  return b;
}

// The query must give the id in column 0 and the shown name in column 1. A database error is
// logged and leaves the combo with the rows read so far.
void FillIdCombo(QComboBox* combo, const QSqlDatabase& db, const QString& sql, const QString& what) {
  try {
    QSqlQuery q = OpenSql(db, sql);
    while (q.next()) combo->addItem(q.value(1).toString(), q.value(0).toInt());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << what << "not read:" << e.Message();
  }
}

// An id that is not in the list makes findData return -1, so the field is blank. ChosenId then
// gives null, and OK stores "none" in its place.
void SelectId(QComboBox* combo, const QVariant& id) {
  combo->setCurrentIndex(id.isNull() ? -1 : combo->findData(id.toInt()));
}

QVariant ChosenId(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentData().toInt());
}

}  // namespace

// Builds the widgets, fills the lists, shows the working copy and connects the signals last, so
// that setting the fields does not write back into edit_. Lists come before values because a combo
// can select just what it already holds. An exception from loading the function leaves the
// constructor before any widget is made.
TfmBookAlarmFunction::TfmBookAlarmFunction(TdmBook& book, int masterRack, int idAlarmFunction, QWidget* parent)
    : QDialog(parent),
      book_(book),
      masterRack_(masterRack),
      edit_(std::make_unique<TBookAlarmEdit>(book, idAlarmFunction)) {
  setObjectName(QStringLiteral("fmBookAlarmFunction"));
  setWindowTitle(Translate(QStringLiteral("Book Alarm & Warning Function")));

  edName = new QLineEdit(this);
  edAlias = new QLineEdit(this);
  SetBookNameEdit(edName, kAlarmNameLength);
  SetBookNameEdit(edAlias, kAlarmNameLength);
  cbSchedule = new QComboBox(this);
  btClearSchedule = ClearButton(this);
  auto* scheduleRow = new QHBoxLayout;
  scheduleRow->addWidget(cbSchedule, 1);
  scheduleRow->addWidget(btClearSchedule);
  auto* head = new QFormLayout;
  head->addRow(Translate(QStringLiteral("Name:")), edName);
  head->addRow(Translate(QStringLiteral("Description:")), edAlias);
  head->addRow(Translate(QStringLiteral("Schedule:")), scheduleRow);

  auto* source = new QGroupBox(Translate(QStringLiteral("Event Source of Alarm/Warning")), this);
  rbSystemEvent = new QRadioButton(Translate(QStringLiteral("System Event")), source);
  rbAudio = new QRadioButton(Translate(QStringLiteral("Audio Modulation")), source);
  auto* sourceLayout = new QHBoxLayout(source);
  sourceLayout->addWidget(rbSystemEvent);
  sourceLayout->addWidget(rbAudio);

  // The kind pages, without tabs.
  pgKind = new QStackedWidget(this);
  auto* systemPage = new QGroupBox(Translate(QStringLiteral("Select System Event")), pgKind);
  cbEvent = new QComboBox(systemPage);
  // An event is chosen by its description, read whole: the window widens
  // for the longest one its field holds.
  KeepLongestItemWhole(*cbEvent);
  paCards = new QWidget(systemPage);
  btAddBoard = new QPushButton(Translate(QStringLiteral("Add Board")), paCards);
  btDeleteBoard = new QPushButton(Translate(QStringLiteral("Delete Board")), paCards);
  // Push buttons in a QDialog are auto-default, so without this Enter could press them instead of
  // OK.
  btAddBoard->setAutoDefault(false);
  btDeleteBoard->setAutoDefault(false);
  grCards = new QTableWidget(0, 3, paCards);
  grCards->setHorizontalHeaderLabels({Translate(QStringLiteral("Frame")), Translate(QStringLiteral("Slot")),
                                      Translate(QStringLiteral("Board Model"))});
  grCards->setSelectionBehavior(QAbstractItemView::SelectRows);
  grCards->setSelectionMode(QAbstractItemView::SingleSelection);
  grCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grCards->verticalHeader()->hide();
  SetMinimumRows(grCards, 3);
  auto* cardButtons = new QHBoxLayout;
  cardButtons->addWidget(btAddBoard);
  cardButtons->addWidget(btDeleteBoard);
  cardButtons->addStretch();
  auto* cardsLayout = new QVBoxLayout(paCards);
  cardsLayout->setContentsMargins(0, 0, 0, 0);
  cardsLayout->addLayout(cardButtons);
  cardsLayout->addWidget(grCards);
  auto* systemLayout = new QVBoxLayout(systemPage);
  systemLayout->addWidget(cbEvent);
  systemLayout->addWidget(paCards, 1);
  pgKind->addWidget(systemPage);

  auto* audioPage = new QGroupBox(Translate(QStringLiteral("Logic Line List To Monitor")), pgKind);
  cbThreshold = new QComboBox(audioPage);
  cbThreshold->addItems(AlarmThresholds());
  lbLines = new QListWidget(audioPage);
  btAddLine = new QToolButton(audioPage);
  btAddLine->setText(QStringLiteral("+"));
  btRemoveLine = new QToolButton(audioPage);
  btRemoveLine->setText(QStringLiteral("-"));
  auto* thresholdRow = new QHBoxLayout;
  thresholdRow->addWidget(new QLabel(Translate(QStringLiteral("Fire when audio below")), audioPage));
  thresholdRow->addWidget(cbThreshold);
  thresholdRow->addWidget(new QLabel(Translate(QStringLiteral("db´s")), audioPage));
  thresholdRow->addStretch();
  thresholdRow->addWidget(btAddLine);
  thresholdRow->addWidget(btRemoveLine);
  auto* audioLayout = new QVBoxLayout(audioPage);
  audioLayout->addLayout(thresholdRow);
  audioLayout->addWidget(new QLabel(Translate(QStringLiteral("Line Name")), audioPage));
  audioLayout->addWidget(lbLines, 1);
  SetMinimumRows(lbLines, 3);
  // Added second, so it is page 1 and the system events are page 0; ShowKind selects by these
  // positions.
  pgKind->addWidget(audioPage);

  auto* fired = new QGroupBox(Translate(QStringLiteral("On event fired :")), this);
  edInitDelay = new QSpinBox(fired);
  // Up to one hour. A stored delay outside the range is pulled to its nearest end by setValue, and
  // OK then stores that value.
  edInitDelay->setRange(0, 3600000);
  cbMacroOn = new QComboBox(fired);
  btClearMacroOn = ClearButton(fired);
  lbDelayNote = new QLabel(Translate(QStringLiteral("This time will be increased 2 seconds")), fired);
  auto* firedLayout = new QGridLayout(fired);
  firedLayout->addWidget(new QLabel(Translate(QStringLiteral("Wait (msecs):")), fired), 0, 0);
  firedLayout->addWidget(edInitDelay, 0, 1);
  firedLayout->addWidget(lbDelayNote, 0, 2);
  firedLayout->addWidget(new QLabel(Translate(QStringLiteral("Execute:")), fired), 1, 0);
  firedLayout->addWidget(cbMacroOn, 1, 1, 1, 2);
  firedLayout->addWidget(btClearMacroOn, 1, 3);

  auto* finished = new QGroupBox(Translate(QStringLiteral("On event finished :")), this);
  cbMacroOff = new QComboBox(finished);
  btClearMacroOff = ClearButton(finished);
  // The schedule and both macros are each one a function may go without:
  // an empty choice is "none".
  for (QComboBox* optional : {cbSchedule, cbMacroOn, cbMacroOff}) AllowBlankChoice(optional);
  edEndDelay = new QSpinBox(finished);
  edEndDelay->setRange(0, 3600000);
  auto* finishedLayout = new QGridLayout(finished);
  finishedLayout->addWidget(new QLabel(Translate(QStringLiteral("Execute:")), finished), 0, 0);
  finishedLayout->addWidget(cbMacroOff, 0, 1);
  finishedLayout->addWidget(btClearMacroOff, 0, 2);
  finishedLayout->addWidget(new QLabel(Translate(QStringLiteral("Wait (msecs):")), finished), 1, 0);
  finishedLayout->addWidget(edEndDelay, 1, 1);

  auto* conflict = new QGroupBox(Translate(QStringLiteral(" On Conflict ")), this);
  auto* conflictLayout = new QHBoxLayout(conflict);
  const QString conflictTexts[3] = {QStringLiteral("Normal"), QStringLiteral("Cancel"), QStringLiteral("Overwrite")};
  // The position of a button is the stored ConflictAction: 0 Normal, 1 Cancel, 2 Overwrite.
  for (size_t i = 0; i < rbConflict.size(); ++i) {
    rbConflict[i] = new QRadioButton(Translate(conflictTexts[i]), conflict);
    conflictLayout->addWidget(rbConflict[i]);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(source);
  layout->addWidget(pgKind, 1);
  layout->addWidget(fired);
  layout->addWidget(finished);
  layout->addWidget(conflict);
  layout->addLayout(OkCancelRow(this, btOK, btCancel));
  // Room for a frame's name and a board's model side by side in the cards.
  resize(480, sizeHint().height());

  // Lists.
  FillIdCombo(cbSchedule, book_.Book(),
              QStringLiteral("Select idSchedule, Name From Schedule Where isAlarm ORDER BY Name"),
              QStringLiteral("alarm schedules"));
  for (QComboBox* macros : {cbMacroOn, cbMacroOff})
    FillIdCombo(macros, book_.Book(), QStringLiteral("SELECT IdMacro, Name FROM Macros ORDER BY Name"),
                QStringLiteral("macros"));
  try {
    QSqlQuery q = OpenSql(book_.KernelDb(),
                          QStringLiteral("SELECT IdSystemEvent, Description FROM SystemEvents ORDER BY IdSystemEvent"));
    // Unsupported events are left out, so they cannot be chosen anew.
    while (q.next())
      if (AlarmEventOffered(q.value(0).toInt())) cbEvent->addItem(q.value(1).toString(), q.value(0).toInt());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "system events not read:" << e.Message();
  }

  // The working copy.
  edName->setText(edit_->Name);
  edAlias->setText(edit_->Alias);
  SelectId(cbSchedule, edit_->IdSchedule);
  SelectId(cbMacroOn, edit_->IdMacroOn);
  SelectId(cbMacroOff, edit_->IdMacroOff);
  edInitDelay->setValue(edit_->InitDelay);
  edEndDelay->setValue(edit_->EndDelay);
  rbConflict[static_cast<size_t>(edit_->ConflictAction)]->setChecked(true);
  cbThreshold->setCurrentIndex(edit_->Threshold);
  (edit_->Kind() == akAudioModulation ? rbAudio : rbSystemEvent)->setChecked(true);
  // Event 0, or a stored event that is not offered, is not found and leaves the field blank.
  cbEvent->setCurrentIndex(cbEvent->findData(edit_->Event()));
  ShowLines();
  // For a function stored with an unsupported event this opens the message of ShowKind before the
  // dialog itself appears.
  ShowKind();

  connect(edName, &QLineEdit::editingFinished, this, [this] {
    if (edAlias->text().isEmpty()) edAlias->setText(edName->text());
  });
  connect(btClearSchedule, &QToolButton::clicked, this, [this] { cbSchedule->setCurrentIndex(-1); });
  connect(btClearMacroOn, &QToolButton::clicked, this, [this] { cbMacroOn->setCurrentIndex(-1); });
  connect(btClearMacroOff, &QToolButton::clicked, this, [this] { cbMacroOff->setCurrentIndex(-1); });
  // The clicked signal comes from the user and not from setChecked, so EventChosen can set these
  // buttons without running SetKind again.
  connect(rbSystemEvent, &QRadioButton::clicked, this, [this] {
    edit_->SetKind(akSystemEvent);
    cbEvent->setCurrentIndex(cbEvent->findData(edit_->Event()));
    ShowKind();
  });
  connect(rbAudio, &QRadioButton::clicked, this, [this] {
    edit_->SetKind(akAudioModulation);
    ShowKind();
  });
  // The activated signal is likewise not sent by setCurrentIndex, so selecting the event from code
  // does not reread the cards.
  connect(cbEvent, &QComboBox::activated, this, [this] { EventChosen(); });
  connect(cbThreshold, &QComboBox::currentIndexChanged, this, [this](int index) { edit_->Threshold = index; });
  connect(btAddBoard, &QPushButton::clicked, this, [this] { AddBoardClick(); });
  // Grid rows and Cards share their positions, as ShowCards fills them in the same order; sorting
  // the grid alone would delete the wrong card.
  connect(btDeleteBoard, &QPushButton::clicked, this, [this] {
    const int row = grCards->currentRow();
    if (row < 0 || row >= static_cast<int>(edit_->Cards.size())) return;
    edit_->Cards.erase(edit_->Cards.begin() + row);
    ShowCards();
  });
  connect(btAddLine, &QToolButton::clicked, this, [this] { AddLineClick(); });
  connect(btRemoveLine, &QToolButton::clicked, this, [this] {
    const int row = lbLines->currentRow();
    if (row < 0 || row >= static_cast<int>(edit_->Lines.size())) return;
    edit_->Lines.erase(edit_->Lines.begin() + row);
    ShowLines();
  });
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  edName->setFocus();
}

// The edit_ member is gone before the base class deletes the child widgets. findChildren searches
// at every depth, so widgets inside the group boxes are disconnected too.
TfmBookAlarmFunction::~TfmBookAlarmFunction() {
  // Deleting the children moves the focus, and an edit losing it reports
  // its edit finished: by then this dialog is half destroyed.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

// Brings the pages in line with the kind and event of the working copy; call it after either has
// changed. The audio page needs no refresh here, since ShowLines runs when the lines change.
void TfmBookAlarmFunction::ShowKind() {
  const bool audio = edit_->Kind() == akAudioModulation;
  pgKind->setCurrentIndex(audio ? 1 : 0);
  lbDelayNote->setVisible(audio);
  if (audio) return;
  const TAlarmEventRule rule = AlarmEventRule(edit_->Event());
  paCards->setVisible(rule.Supported && rule.HasCards);
  ShowCards();
  if (!rule.Supported) MessageDlg(Translate(QStringLiteral("Event not supported")), MsgDlgType::Warning, mbCancel);
}

// Redraws the grid from Cards. The boards are read anew each time to find names by frame and slot;
// a card with no board found shows its frame number and a blank model, so it can still be seen and
// deleted.
void TfmBookAlarmFunction::ShowCards() {
  std::map<std::pair<int, int>, TFrameBoardRow> boards;
  try {
    for (TFrameBoardRow& row : FrameBoards(book_.KernelDb(), -1, TBoardModelFilter{}))
      boards[{row.IdRack, row.RackSlot}] = std::move(row);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "boards not read:" << e.Message();
  }
  const int current = grCards->currentRow();
  grCards->setRowCount(static_cast<int>(edit_->Cards.size()));
  for (size_t r = 0; r < edit_->Cards.size(); ++r) {
    const TAlarmCard& card = edit_->Cards[r];
    const auto board = boards.find({card.Frame, card.Slot});
    const bool known = board != boards.end();
    const int row = static_cast<int>(r);
    grCards->setItem(row, 0, new QTableWidgetItem(known ? board->second.Frame : QString::number(card.Frame)));
    grCards->setItem(row, 1, new QTableWidgetItem(TdmKernel::SlotName(card.Slot)));
    grCards->setItem(row, 2, new QTableWidgetItem(known ? board->second.Model : QString()));
  }
  FitColumns(grCards, 2);
  // Keeps the selection near where it was: after deleting row 3 of rows 0 to 3, row 2 becomes
  // current, and with no earlier selection row 0 does. An empty list must be skipped, because
  // clamp needs an upper bound that is not below the lower.
  if (!edit_->Cards.empty())
    grCards->setCurrentCell(std::clamp(current, 0, static_cast<int>(edit_->Cards.size()) - 1), 0);
}

// Items stand in the order of Lines, which the remove button relies on. A line without a name
// shows its id.
void TfmBookAlarmFunction::ShowLines() {
  lbLines->clear();
  for (int line : edit_->Lines) {
    const TLineLabels labels = LogicLineLabels(book_, line);
    lbLines->addItem(labels.Name.isEmpty() ? QString::number(line) : labels.Name);
  }
}

// A blank field counts as event 0, which Refusals turns down on OK.
void TfmBookAlarmFunction::EventChosen() {
  const int id = cbEvent->currentIndex() < 0 ? 0 : cbEvent->currentData().toInt();
  edit_->SetEvent(id);
  (edit_->Kind() == akAudioModulation ? rbAudio : rbSystemEvent)->setChecked(true);
  ShowKind();
}

void TfmBookAlarmFunction::AddBoardClick() {
  const int event = edit_->Event();
  // The same frame goes to the picker and to AddPickedCards, so the answer is tested against what
  // the picker was asked for.
  const int reference = AlarmReferenceFrame(event, masterRack_, edit_->Cards, grCards->currentRow());
  QString picked;
  SelectFrameBoards(book_.KernelDb(), reference, AlarmEventRule(event).BoardFilter, picked, this);
  if (picked.isEmpty()) return;
  AddPickedCards(edit_->Cards, event, reference, picked);
  ShowCards();
}

void TfmBookAlarmFunction::AddLineClick() {
  std::vector<int> chosen;
  SelectLogicLines(book_, {1, 2, 3, 4, 5, 6, 7, 8}, true, false, chosen, this);
  // Picked lines go to the end, so rows already shown keep their places; an empty choice changes
  // nothing.
  edit_->Lines.insert(edit_->Lines.end(), chosen.begin(), chosen.end());
  ShowLines();
}

// The fields are copied before the checks, so a refused OK has already changed the working copy.
// The book is untouched until Save, and the next OK copies them again.
void TfmBookAlarmFunction::OkClick() {
  edit_->Name = edName->text();
  edit_->Alias = edAlias->text();
  edit_->IdSchedule = ChosenId(cbSchedule);
  edit_->IdMacroOn = ChosenId(cbMacroOn);
  edit_->IdMacroOff = ChosenId(cbMacroOff);
  edit_->InitDelay = edInitDelay->value();
  edit_->EndDelay = edEndDelay->value();
  for (size_t i = 0; i < rbConflict.size(); ++i)
    if (rbConflict[i]->isChecked()) edit_->ConflictAction = static_cast<int>(i);

  const QStringList refusals = edit_->Refusals();
  if (!refusals.isEmpty()) {
    for (const QString& text : refusals) MessageDlg(Translate(text), MsgDlgType::Information, mbOK);
    // When both a name and the event are refused, the name text is first and its field gets the
    // focus.
    if (refusals.first() != QStringLiteral("Please select a System Event!"))
      edName->setFocus();
    else
      cbEvent->setFocus();
    return;
  }
  const QString listError = edit_->ListError();
  if (!listError.isEmpty()) {
    MessageDlg(Translate(listError), MsgDlgType::Error, mbOK);
    return;
  }
  std::vector<int> leftOut;
  try {
    // Found just before saving and handed to Save. The list in the dialog is not shortened, so
    // answering No leaves it as it was.
    leftOut = edit_->ConflictingLines();
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return;
  }
  if (!leftOut.empty() &&
      MessageDlg(Translate(QStringLiteral("Can´t monitor one same line with differents thresholds. Those \r\nlines "
                                          "will be deleted from this alarm. Continue?")),
                 MsgDlgType::Warning, mbYesNoCancel, mbNo) != mrYes)
    return;
  AcceptBookEdit(
      *this, {}, {}, [this, &leftOut](QString& error) { return edit_->Save(leftOut, error); },
      QStringLiteral("The alarm function was not saved:"));
}

// Returns true when the dialog was accepted. A database error while loading is shown and gives
// false without opening the dialog; a warning about damaged data comes first, and the dialog then
// opens with the readable part.
bool ShowBookAlarmFunction(TdmBook& book, int masterRack, int idAlarmFunction, QWidget* parent) {
  std::unique_ptr<TfmBookAlarmFunction> dialog;
  try {
    dialog = std::make_unique<TfmBookAlarmFunction>(book, masterRack, idAlarmFunction, parent);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
  if (dialog->Edit().DataDamaged())
    MessageDlg(Translate(QStringLiteral("The stored data of this alarm is damaged; only its readable part is shown.")),
               MsgDlgType::Warning, mbOK);
  return dialog->exec() == QDialog::Accepted;
}

}  // namespace talmaro
