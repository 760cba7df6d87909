#pragma once
// The alarm function editor "Book Alarm & Warning Function": an alarm of
// the open book watches a system event on chosen cards, or the audio level
// of chosen logic lines, and runs a macro when it starts and another when it
// ends. The dialog edits a working copy (TBookAlarmEdit) whose card and line
// lists become the stored EventData on OK only.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace talmaro {

class TdmBook;

// The event of an audio-modulation alarm.
constexpr int kAudioModulationEvent = 11;

enum TAlarmKind { akSystemEvent, akAudioModulation };

// How the dialog treats a system event.
struct TAlarmEventRule {
  bool Supported = true;
  bool HasCards = false;
  // The board-model filter handed to the board picker.
  QString BoardFilter;
  // All cards in one frame (1, 2, 5); the master frame and model 20 only (5).
  bool OneFrame = false;
  bool MasterModel20 = false;
};
TAlarmEventRule AlarmEventRule(int idSystemEvent);
// The event list offers every event but 7 to 10 and 12.
bool AlarmEventOffered(int idSystemEvent);

// "Fire when audio below": "-60" ... "+15" (dB); the index is stored.
QStringList AlarmThresholds();

struct TAlarmCard {
  int Frame = 0;
  int Slot = 0;
  int Model = 0;
  bool operator==(const TAlarmCard&) const = default;
};

// EventData of the two kinds, built and read back. The readers keep what
// they can read and answer false when the text is not what a writer gives
// (not hex, cut short, a threshold outside the list).
QString CardsEventData(const std::vector<TAlarmCard>& cards);
bool ReadCardsEventData(const QString& data, std::vector<TAlarmCard>& cards);
QString AudioEventData(int threshold, const std::vector<int>& lines);
bool ReadAudioEventData(const QString& data, int& threshold, std::vector<int>& lines);

// The frame the board picker starts on for "Add Board": the master frame
// for event 5, the frame of the current card for events 1 and 2, else -1.
int AlarmReferenceFrame(int idSystemEvent, int masterRack, const std::vector<TAlarmCard>& cards, int currentRow);
// Adds the cards of the picker's answer (frame, slot, model triples) by the
// event's rules, each card once, and sorts the list by frame and slot.
void AddPickedCards(std::vector<TAlarmCard>& cards, int idSystemEvent, int referenceFrame, const QString& picked);

// The working copy of one alarm function.
class TBookAlarmEdit {
 public:
  // Alarm Id of the book, or a new one for -1. Raises EBookError when the
  // stored alarm does not exist.
  TBookAlarmEdit(TdmBook& book, int idAlarmFunction);

  int Id() const { return id_; }
  bool IsNew() const { return id_ < 0; }
  QString Name;
  QString Alias;
  QVariant IdSchedule;
  QVariant IdMacroOn;
  QVariant IdMacroOff;
  int InitDelay = 0;
  int EndDelay = 0;
  int ConflictAction = 0;
  int Threshold = 0;
  std::vector<int> Lines;
  std::vector<TAlarmCard> Cards;

  TAlarmKind Kind() const { return kind_; }
  // Leaving an audio-modulation alarm for "System Event" clears its event
  // and its stored data.
  void SetKind(TAlarmKind kind);
  int Event() const { return event_; }
  // Event 11 switches to "Audio Modulation"; an event with cards reads its
  // card list again from the stored data.
  void SetEvent(int idSystemEvent);
  // The stored EventData was not what a writer gives, or named lines that
  // are no longer in the book; the readable rest is shown.
  bool DataDamaged() const { return damaged_; }

  // The checks of the name and the event, each untranslated; both run.
  QStringList Refusals() const;
  // The check of the lists, untranslated; empty when they may be saved.
  QString ListError() const;
  // Listed lines that another audio-modulation alarm monitors under a
  // different threshold.
  std::vector<int> ConflictingLines() const;
  // The EventData OK stores, without the lines left out.
  QString EventData(const std::vector<int>& leftOut = {}) const;
  // Writes the row with the lines left out; False and Error when nothing
  // was written.
  bool Save(const std::vector<int>& leftOut, QString& error);

 private:
  void ReadCards();

  TdmBook& book_;
  int id_;
  TAlarmKind kind_ = akSystemEvent;
  int event_ = 0;
  QString storedData_;
  bool damaged_ = false;
};

class TfmBookAlarmFunction : public QDialog {
  Q_OBJECT
 public:
  // MasterRack: the kernel's master frame (-1 when there is none).
  TfmBookAlarmFunction(TdmBook& book, int masterRack, int idAlarmFunction, QWidget* parent = nullptr);
  ~TfmBookAlarmFunction() override;

  TBookAlarmEdit& Edit() { return *edit_; }

  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QComboBox* cbSchedule = nullptr;
  QToolButton* btClearSchedule = nullptr;
  QRadioButton* rbSystemEvent = nullptr;
  QRadioButton* rbAudio = nullptr;
  QStackedWidget* pgKind = nullptr;
  QComboBox* cbEvent = nullptr;
  QWidget* paCards = nullptr;
  QPushButton* btAddBoard = nullptr;
  QPushButton* btDeleteBoard = nullptr;
  QTableWidget* grCards = nullptr;
  QComboBox* cbThreshold = nullptr;
  QListWidget* lbLines = nullptr;
  QToolButton* btAddLine = nullptr;
  QToolButton* btRemoveLine = nullptr;
  QSpinBox* edInitDelay = nullptr;
  QComboBox* cbMacroOn = nullptr;
  QToolButton* btClearMacroOn = nullptr;
  QLabel* lbDelayNote = nullptr;
  QComboBox* cbMacroOff = nullptr;
  QToolButton* btClearMacroOff = nullptr;
  QSpinBox* edEndDelay = nullptr;
  std::array<QRadioButton*, 3> rbConflict{};
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  void ShowKind();
  void ShowCards();
  void ShowLines();
  void EventChosen();
  void AddBoardClick();
  void AddLineClick();
  void OkClick();

  TdmBook& book_;
  int masterRack_;
  std::unique_ptr<TBookAlarmEdit> edit_;
};

// Edits alarm function Id (-1: a new one) over the kernel's master frame;
// true when it closed with OK.
bool ShowBookAlarmFunction(TdmBook& book, int masterRack, int idAlarmFunction, QWidget* parent = nullptr);

}  // namespace talmaro
