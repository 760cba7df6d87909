#pragma once
// The rules of the card settings editor, apart from its window: which page a
// card model gets, the texts its pages show, the checks made before a page
// is saved, and the card's settings row held while a page edits it.

#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <utility>

namespace talmaro {

// The editor's pages, one per card family.
enum class TBoardPage {
  None,
  QX401,
  QX402,
  QX403,
  Madi,
  QX413,
  QX414,
  QXRVLN,
  QX415,
  QX416,
  QX417,
  QX418,
  QX419,
  QX420
};

// The page of a model; the DSP card (20) has one only when the editor was
// opened from the hardware tree.
TBoardPage BoardPageOf(int boardModel, bool fromFrame);
// The kernel table that holds the settings of a page's cards (empty for
// none).
QString BoardPageTable(TBoardPage page);
// The line pages: one settings row per line of the card.
bool IsLinePage(TBoardPage page);

// The caption of a page with a settings row: the slot's name and the model
// part of BoardText (the text before its first "-").
QString SetupBoardCaption(int rackSlot, const QString& boardText);

// "Sampling Frequency" of a digital output line: the text of a stored code,
// empty for none or an unknown one.
QString FrequencyText(const QVariant& code);
// The two lines of the stereo pair of a line (odd first).
std::pair<int, int> StereoPair(int lineNumber);
// QX403: whether the group's choice makes the line a microphone line.
inline bool IsMicType(int micType) { return micType > 0; }

// The DSP card's work mode as its label shows it.
QString DspWorkModeText(const QVariant& workMode);
// The line below "Set this board for VU Meter".
QString VuCapacityText(int vuBoards, int maxVumeter, int maxOutputsByDspVumeter);

// ---- Multiplexer and Ethernet cards ---------------------------------------

// What "Link Type" (0 E1, 1 T1, 2 J1) enables, and the largest bandwidth.
struct TLinkTypeRule {
  bool Impedance = false;
  bool CRC4 = false;
  bool Framing = false;
  bool Distance = false;
  int MaxBandwidth = 0;
};
TLinkTypeRule LinkTypeRule(int link);
// The receive threshold of a multiplexer card (code 0..15) as shown.
QString ThresholdText(int code, const QLocale& locale = QLocale());
inline constexpr int kMaxThreshold = 15;
// The bandwidth an Ethernet card may have: 1536 when its multiplexer card
// works on T1 or J1, else 1984.
int EthernetMaxBandwidth(int linkedMultiplexerLink);
// The message of the first check the Ethernet page fails, empty when it
// passes: a MAC of 12 characters when "Address" is ticked, a hash of 16
// while the multicast filter is active.
QString ValidateEthernetPage(bool address, const QString& mac, bool hashActive, const QString& hash);
inline constexpr int kMacLength = 12;
inline constexpr int kHashLength = 16;
// The message shown when a MAC filter of that kind is refused.
QString MacFilterLimitText(bool source);

// ---- MADI, transport and router cards -------------------------------------

bool IsTwoInterfaceMadi(int boardModel);
// The values the MADI page compares with those it opened with.
struct TMadiLayout {
  bool Is64 = false;
  bool InterMadi1 = false;
  bool InterMadi2 = false;
  bool BackupMode = false;
};
bool MadiLayoutChanged(const TMadiLayout& opened, const TMadiLayout& now);
// The arguments of the kernel's MADI line update after a layout change.
struct TMadiRegeneration {
  bool Interface1Flag = false;
  bool Interface2Flag = false;
  bool Interface1Active = false;
  bool Interface2Active = false;
  bool Is64 = false;
  bool WorkModeChanged = false;
};
TMadiRegeneration MadiRegeneration(int boardModel, const TMadiLayout& opened, const TMadiLayout& now);
// The choices of the MADI page its checks look at.
struct TMadiChoice {
  bool Interface1 = false;
  bool Interface2 = false;
  bool TransportMode = false;
  bool SatelliteMode = false;
  bool SendReturn = false;
};
// The checks before a MADI card is saved, with their messages and the
// question about "Send Return" (Yes clears it in Choice). True when the card
// may be saved.
bool ValidateMadiPage(int boardModel, TMadiChoice& choice);
// The question asked before the channel counts of a MADI card change.
QString MadiChannelsQuestion();
QString MadiRegenerationQuestion();

// Channels the transport cards lay out.
int QX413LaidChannels(bool transportMode, bool transportRouter, int channels);
int QX414LaidChannels(bool transportMode, int channels);
int QX414MaxChannels(int boardModel);
inline constexpr int kMaxRouterInterfaces = 5;

// ---- The settings row ------------------------------------------------------

// One kernel row of a card's settings table, held while a page edits it:
// read by its key, changed column by column, written by Post (only the
// changed columns, every value bound) or dropped by Cancel.
class TCardRow {
 public:
  TCardRow(QString table, QStringList keyColumns);

  // Reads the row with that key; false (and not editing) when there is none.
  bool Load(const QSqlDatabase& db, const QVariantList& key);
  bool Editing() const { return editing_; }
  const QString& Table() const { return table_; }

  QVariant Value(const QString& column) const;
  bool Bool(const QString& column) const { return Value(column).toInt() != 0; }
  int Int(const QString& column) const { return Value(column).toInt(); }
  QString Text(const QString& column) const { return Value(column).toString(); }
  // Changes a column while editing (Booleans as the databases store them).
  void Set(const QString& column, const QVariant& value);
  void SetBool(const QString& column, bool value);

  // Writes the changed columns; raises EDatabaseError. Editing ends.
  void Post(const QSqlDatabase& db);
  // Drops the changes; editing ends.
  void Cancel();

 private:
  QString table_;
  QStringList keyColumns_;
  QVariantList key_;
  QVariantMap values_;   // by lower-case column name
  QStringList changed_;  // lower-case names, in order of change
  bool editing_ = false;
};

// ---- Kernel reads and writes of the pages ----------------------------------

// The DSP card's work mode.
void SetDspWorkMode(const QSqlDatabase& db, int idBoard, int mode);
QVariant GetDspWorkMode(const QSqlDatabase& db, int idBoard);
int CountDspBoardsInMode(const QSqlDatabase& db, int mode);
// Both lines of the stereo pair of a digital card's line get the code.
void SetFrequency(const QSqlDatabase& db, int idBoard, int lineNumber, int code);
// The list of a line page: the table's rows of the board with their kernel
// line (LineNumber, LineTypeDesc, IOTypeDesc, IdRack, RackSlot, IOType and
// the table's columns), by line number.
QString LineListSql(TBoardPage page);

}  // namespace talmaro
