#pragma once
// The modal dialogs the hardware editor opens on a frame or a card. Each
// one reads and writes the kernel through the session's TdmKernel at once;
// the hardware editor only reloads its lists afterwards.

#include <QString>

class QWidget;

namespace talmaro {

class TSetupSession;

// One card of the hardware editor's boards list.
struct TBoardToEdit {
  int IdRack = 0;
  int IdBoard = 0;
  int BoardModel = 0;
  // The model and its description joined by "-".
  QString BoardText;
  int RackSlot = 0;
  bool Backup = false;
};

// "&Setup Board Interface": the card settings editor for Board, shown only
// when the card has a settings page. True when the user saved (OK).
bool EditBoardSettings(TSetupSession& session, const TBoardToEdit& board, QWidget* parent = nullptr);
// The card settings editor as the satellite dialogs open it: shown even
// without a page; true on OK.
bool ShowSpecialBoards(TSetupSession& session, int idBoard, int boardModel, const QString& boardText, int rackSlot,
                       QWidget* parent = nullptr);

// "Connect Sub Frames" and "Setup SubFrame Channels" (IdRack of a sub-frame).
void ShowConnectSatellites(TSetupSession& session, QWidget* parent = nullptr);
void ShowSatelliteChannels(TSetupSession& session, int idRack, QWidget* parent = nullptr);

// The frame's time source and time zone; true when stored.
bool ShowRackNTPConfig(TSetupSession& session, int idRack, QWidget* parent = nullptr);
// "Config. Backup": 22 to make the card a backup card, the partner slot (0
// automatic) to make it an active card, -1 when cancelled.
int ShowBackupCard(TSetupSession& session, int idBoard, int boardModel, int backupSlot, QWidget* parent = nullptr);

// The VoIP wizard, and one VoIP channel (Slot 0 or below: a new channel);
// true when saved.
void ShowVoipWizard(TSetupSession& session, QWidget* parent = nullptr);
bool ShowVoipChannel(TSetupSession& session, int slot, int channel, QWidget* parent = nullptr);

}  // namespace talmaro
