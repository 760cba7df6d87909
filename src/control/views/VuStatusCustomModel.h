#pragma once
// The rules of the view customisation dialog, without the dialog: the view
// rows unpacked into panels, the VU lines and the status items of each
// panel and the view-wide fonts and colours; edited; packed back into rows
// in list order. Texts longer than 20 characters are cut.

#include <functional>
#include <vector>

#include "control/views/VuStatusRows.h"

namespace talmaro {

struct TVuPanelEntry {
  int idPanel = 0;
  QString pnlName;
  int PnlType = 1;  // 1 "Status", 2 "Vu Meter"
  QString PnlText;
  QString PnlText2;
  int VUType = 0;  // 0 "None", 1 "Standard", 2 "Medium", 3 "Big"
};

struct TVuLineEntry {
  int idPanel = 0;
  int Level = 1;
  int Pos = 0;
  int idLogicLine = 0;
  QString Name;
  int OffSet = 0;
};

struct TVuStatusEntry {
  int idPanel = 0;
  int IdType = 1;  // 1 GPO, 2 GPI, 3 audio modulation
  int Pos = 0;
  int RackSlot = 0;  // board slot, or the logic line id of an audio modulation
  int Port = 0;
  QString Name;
  int AlarmTime = 0;
};

class TVuStatusCustomModel {
 public:
  // The designed settings of a new view.
  TVuStatusCustomModel();

  void LoadFromView(const TVuViewRows& rows);
  TVuViewRows SaveToView() const;

  // View-wide settings.
  int TitleSize = 16;
  int ItemSize = 14;
  bool TitleBold = false;
  bool ItemBold = false;
  int StatusColour = 0x3E3E3E;  // a colour value, red in the low byte (designed dark grey)
  QString TitleFont = QStringLiteral("Arial Black");
  QString ItemFont = QStringLiteral("Arial Black");
  int FontColour = 1;  // 0 "Black", 1 "White"

  const std::vector<TVuPanelEntry>& Panels() const { return panels_; }
  // The rows of a panel, in the order shown (by Pos).
  std::vector<TVuLineEntry> LinesOf(int idPanel) const;
  std::vector<TVuStatusEntry> StatusOf(int idPanel) const;

  // Panels. The id a new panel gets (the last panel's + 1, or 1) and its
  // offered name "PANEL <id>".
  int NextPanelId() const;
  QString NewPanelName() const;
  // typeIndex 0 status, 1 VU; vuSizeIndex 0-2 (Standard, Medium, Big),
  // kept only for a VU panel.
  void AddPanel(const QString& name, int typeIndex, const QString& text, const QString& text2, int vuSizeIndex);
  void EditPanel(int idPanel, const QString& name, const QString& text, const QString& text2, int vuSizeIndex);
  // The panel and its items.
  void DeletePanel(int idPanel);

  // VU lines: each chosen line not yet in the panel, named by nameOf, at
  // level 1.
  void AddLines(int idPanel, const QList<int>& ids, const std::function<QString(int)>& nameOf);
  void EditLine(int idPanel, int pos, const QString& name, int level, int offset);
  void DeleteLine(int idPanel, int pos);

  // Status items: false (nothing added) for a duplicate of the same type
  // and board and port (GPO, GPI) or the same type and logic line (audio
  // modulation).
  bool AddStatus(int idPanel, int idType, int rackSlot, int port, const QString& name, int alarmTime);
  // A GPO item's alarm time is stored as 0.
  void EditStatus(int idPanel, int pos, const QString& name, int alarmTime);
  void DeleteStatus(int idPanel, int pos);

  // Swaps the position of the row at `index` of the panel's list with its
  // neighbour; nothing at either end or on an empty list.
  void MoveLine(int idPanel, int index, bool up);
  void MoveStatus(int idPanel, int index, bool up);

 private:
  TVuPanelEntry* Panel(int idPanel);
  std::vector<TVuPanelEntry> panels_;
  std::vector<TVuLineEntry> lines_;
  std::vector<TVuStatusEntry> status_;
};

}  // namespace talmaro
