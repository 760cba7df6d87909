/*
 * Holds a view as three flat lists of panels, VU lines and status items, which LoadFromView fills
 * from rows, the edit methods change and SaveToView packs again. An item is tied to its panel by
 * idPanel alone and ordered by Pos, so its place in the list has no meaning beyond breaking ties.
 * Panels have no Pos: their order is that of panels_. Edits and deletions name an item by panel
 * and Pos, while moves take an index into the sorted list of the panel.
 */
#include "control/views/VuStatusCustomModel.h"

#include <algorithm>

namespace talmaro {

namespace {

// Loaded and edited texts pass through here before they are stored. TitleFont and ItemFont are
// public fields that can be set directly, so they are cut only when saved.
QString Cut(const QString& text) { return text.left(kVuViewTextSize); }

template <class Entry>
std::vector<Entry> OfPanel(const std::vector<Entry>& all, int idPanel) {
  std::vector<Entry> out;
  for (const Entry& e : all)
    if (e.idPanel == idPanel) out.push_back(e);
  // Rows with equal Pos keep the order they have in the list, so the same data is shown and saved
  // in the same order each time.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.Pos < b.Pos; });
  return out;
}

// A new row goes after every row of its panel. (Loaded rows keep their row
// numbers as positions, so the count of rows + 1 could land among them.)
template <class Entry>
int NextPos(const std::vector<Entry>& all, int idPanel) {
  // Starting at 0 gives the first row of an empty panel position 1. With loaded positions 3 and 4
  // the next is 5, where a count of rows + 1 would give 3 again.
  int pos = 0;
  for (const Entry& e : all)
    if (e.idPanel == idPanel) pos = std::max(pos, e.Pos);
  return pos + 1;
}

// The pointer leads into the vector itself: use it before anything is added to or erased from that
// list.
template <class Entry>
Entry* Find(std::vector<Entry>& all, int idPanel, int pos) {
  for (Entry& e : all)
    if (e.idPanel == idPanel && e.Pos == pos) return &e;
  return nullptr;
}

// The rows left keep their Pos. Gaps do no harm, since only the order of the positions counts.
template <class Entry>
void Remove(std::vector<Entry>& all, int idPanel, int pos) {
  std::erase_if(all, [&](const Entry& e) { return e.idPanel == idPanel && e.Pos == pos; });
}

// Swaps the Pos values of two neighbours and leaves the elements where they are. With positions 3,
// 5 and 9, moving index 2 up gives the last row 5 and the middle one 9.
template <class Entry>
void Move(std::vector<Entry>& all, int idPanel, int index, bool up) {
  const std::vector<Entry> shown = OfPanel(all, idPanel);
  const int n = static_cast<int>(shown.size());
  const int other = up ? index - 1 : index + 1;
  if (n == 0 || index < 0 || index >= n || other < 0 || other >= n) return;
  const int a = shown[static_cast<size_t>(index)].Pos;
  const int b = shown[static_cast<size_t>(other)].Pos;
  // OfPanel returned copies, so the originals are looked up by position. Both are found before
  // either is changed: once the first had taken position b, a search for b could return it instead
  // of its neighbour.
  Entry* first = Find(all, idPanel, a);
  Entry* second = Find(all, idPanel, b);
  first->Pos = b;
  second->Pos = a;
}

}  // namespace

TVuStatusCustomModel::TVuStatusCustomModel() = default;

void TVuStatusCustomModel::LoadFromView(const TVuViewRows& rows) {
  panels_.clear();
  lines_.clear();
  status_.clear();
  // Without rows the lists end up empty, but the fonts, sizes and colours keep their present
  // values.
  if (rows.isEmpty()) return;
  const TVuViewRow& h = rows.first();
  TitleSize = h.Field2;
  ItemSize = h.Field3;
  TitleBold = h.Field4 == 1;
  ItemBold = h.Field5 == 1;
  StatusColour = h.Field6;
  TitleFont = h.Field7;
  ItemFont = h.Field8;
  FontColour = h.Field10;
  // Row 0 is the header read above. Items carry their panel's id in Field2, so they need not
  // directly follow its row here. Their Field1, the row number, becomes Pos.
  for (qsizetype i = 1; i < rows.size(); ++i) {
    const TVuViewRow& r = rows[i];
    if (r.IsPanel())
      panels_.push_back({r.Field2, Cut(r.Field7), r.Field5, Cut(r.Field8), Cut(r.Field9), r.Field6});
    else if (r.IsStatusItem())
      status_.push_back({r.Field2, r.Field3, r.Field1, r.Field4, r.Field5, Cut(r.Field7), r.Field10});
    else
      lines_.push_back({r.Field2, r.Field4, r.Field1, r.Field5, Cut(r.Field7), r.Field10});
  }
}

// The header row is written even when there are no panels. Items get new row numbers in the output
// only; the entries in memory keep their Pos, so positions held by a caller stay valid after a
// save.
TVuViewRows TVuStatusCustomModel::SaveToView() const {
  TVuViewRows rows;
  rows.append({1, TitleSize, ItemSize, TitleBold ? 1 : 0, ItemBold ? 1 : 0, StatusColour, Cut(TitleFont), Cut(ItemFont),
               QString(), FontColour});
  // The header has taken number 1. A first panel with two items then gets 2, its items 3 and 4,
  // and the next panel 5.
  int next = 2;
  for (const TVuPanelEntry& p : panels_) {
    rows.append({next++, p.idPanel, 0, 0, p.PnlType, p.VUType, p.pnlName, p.PnlText, p.PnlText2, 0});
    if (p.PnlType == 1) {
      for (const TVuStatusEntry& s : StatusOf(p.idPanel))
        rows.append({next++, p.idPanel, s.IdType, s.RackSlot, s.Port, 0, s.Name, QString(), QString(), s.AlarmTime});
    } else {
      for (const TVuLineEntry& l : LinesOf(p.idPanel))
        rows.append({next++, p.idPanel, 0, l.Level, l.idLogicLine, 0, l.Name, QString(), QString(), l.OffSet});
    }
  }
  return rows;
}

std::vector<TVuLineEntry> TVuStatusCustomModel::LinesOf(int idPanel) const { return OfPanel(lines_, idPanel); }
std::vector<TVuStatusEntry> TVuStatusCustomModel::StatusOf(int idPanel) const { return OfPanel(status_, idPanel); }

// Looks at the last panel only, so deleting the last of panels 1, 2 and 3 makes 3 free for the
// next one.
int TVuStatusCustomModel::NextPanelId() const { return panels_.empty() ? 1 : panels_.back().idPanel + 1; }

QString TVuStatusCustomModel::NewPanelName() const { return QStringLiteral("PANEL %1").arg(NextPanelId()); }

TVuPanelEntry* TVuStatusCustomModel::Panel(int idPanel) {
  for (TVuPanelEntry& p : panels_)
    if (p.idPanel == idPanel) return &p;
  return nullptr;
}

void TVuStatusCustomModel::AddPanel(const QString& name, int typeIndex, const QString& text, const QString& text2,
                                    int vuSizeIndex) {
  // The indexes count from 0 and the stored values from 1: typeIndex 1 with vuSizeIndex 2 is
  // stored as PnlType 2 and VUType 3. A status panel gets VUType 0.
  const int type = typeIndex + 1;
  panels_.push_back({NextPanelId(), Cut(name), type, Cut(text), Cut(text2), type == 2 ? vuSizeIndex + 1 : 0});
}

// The type of a panel is fixed once it is added; a status panel ignores vuSizeIndex. An unknown id
// changes nothing.
void TVuStatusCustomModel::EditPanel(int idPanel, const QString& name, const QString& text, const QString& text2,
                                     int vuSizeIndex) {
  TVuPanelEntry* p = Panel(idPanel);
  if (!p) return;
  p->pnlName = Cut(name);
  p->PnlText = Cut(text);
  p->PnlText2 = Cut(text2);
  if (p->PnlType == 2) p->VUType = vuSizeIndex + 1;
}

void TVuStatusCustomModel::DeletePanel(int idPanel) {
  TVuPanelEntry* p = Panel(idPanel);
  if (!p) return;
  // The type decides which list holds the items, so it is read before the panel is erased; after
  // that, p must not be used.
  if (p->PnlType == 1)
    std::erase_if(status_, [idPanel](const TVuStatusEntry& s) { return s.idPanel == idPanel; });
  else
    std::erase_if(lines_, [idPanel](const TVuLineEntry& l) { return l.idPanel == idPanel; });
  std::erase_if(panels_, [idPanel](const TVuPanelEntry& e) { return e.idPanel == idPanel; });
}

void TVuStatusCustomModel::AddLines(int idPanel, const QList<int>& ids, const std::function<QString(int)>& nameOf) {
  for (int id : ids) {
    // Searches lines_ as it grows, so an id given twice in ids is added once. The same logic line
    // may still stand in other panels.
    const bool present = std::any_of(lines_.cbegin(), lines_.cend(), [&](const TVuLineEntry& l) {
      return l.idPanel == idPanel && l.idLogicLine == id;
    });
    if (present) continue;
    lines_.push_back({idPanel, 1, NextPos(lines_, idPanel), id, Cut(nameOf ? nameOf(id) : QString()), 0});
  }
}

void TVuStatusCustomModel::EditLine(int idPanel, int pos, const QString& name, int level, int offset) {
  if (TVuLineEntry* l = Find(lines_, idPanel, pos)) {
    l->Name = Cut(name);
    l->Level = level;
    l->OffSet = offset;
  }
}

void TVuStatusCustomModel::DeleteLine(int idPanel, int pos) { Remove(lines_, idPanel, pos); }

bool TVuStatusCustomModel::AddStatus(int idPanel, int idType, int rackSlot, int port, const QString& name,
                                     int alarmTime) {
  const bool duplicate = std::any_of(status_.cbegin(), status_.cend(), [&](const TVuStatusEntry& s) {
    if (s.idPanel != idPanel || s.IdType != idType) return false;
    // For type 3 RackSlot holds a logic line id and the port plays no part; it is stored as 0
    // below. A GPO and a GPI with the same slot and port are no duplicates, as their types differ.
    return idType == 3 ? s.RackSlot == rackSlot : s.RackSlot == rackSlot && s.Port == port;
  });
  if (duplicate) return false;
  status_.push_back(
      {idPanel, idType, NextPos(status_, idPanel), rackSlot, idType == 3 ? 0 : port, Cut(name), alarmTime});
  return true;
}

void TVuStatusCustomModel::EditStatus(int idPanel, int pos, const QString& name, int alarmTime) {
  if (TVuStatusEntry* s = Find(status_, idPanel, pos)) {
    s->Name = Cut(name);
    s->AlarmTime = s->IdType == 1 ? 0 : alarmTime;
  }
}

void TVuStatusCustomModel::DeleteStatus(int idPanel, int pos) { Remove(status_, idPanel, pos); }

// index counts from 0 in the list LinesOf returns; it is not the Pos that EditLine and DeleteLine
// take.
void TVuStatusCustomModel::MoveLine(int idPanel, int index, bool up) { Move(lines_, idPanel, index, up); }
void TVuStatusCustomModel::MoveStatus(int idPanel, int index, bool up) { Move(status_, idPanel, index, up); }

}  // namespace talmaro
