#pragma once
// The level path of the VU meters: the one module that turns the VU level
// datagrams of the controller into levels on the meters of the open VU
// windows. It keeps two level indexes, inputs and outputs, from TDM position
// to the meters showing that position, and it loads from the book the
// physical lines behind each logic line a VU window shows.
//
// VU level datagram (plain ASCII, not scrambled): "Q", then n records of 10
// hexadecimal characters (upper or lower case, most significant digit
// first), then one trailing character that carries nothing:
//   1-4   TdmPos  16-bit TDM position of the physical line
//   5-6   Kind    1 input level, any other value output level
//   7-8   Level   raw level 0-255
//   9-10  Peak    raw peak 0-255
// Each meter scales the raw values by its precision (ScaleLevel). Only
// whole records are applied: a datagram cut by the listener's buffer ends in
// part of a record, which is dropped rather than read as zeros.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "common/SortList.h"
#include "common/cdsIni.h"

namespace talmaro {

class TdmNetwork;
class TdmSQLEngine;
class TBookDataSet;

// How a meter reads raw levels.
enum TVuPrecission { vpLowPrecision, vpMedPrecision, vpBigPrecision };

// Raw level (0-255) to meter level: standard meters (full scale 43),
// medium meters (103) and big meters (213, which show raw levels directly).
int ScaleLowPrecision(int raw);
int ScaleMedPrecision(int raw);
int ScaleBigPrecision(int raw);
int ScaleLevel(TVuPrecission precision, int raw);

// What a meter registered with the level path offers: its precision, the
// levels (already scaled for it) and its hint text.
// A meter destroyed while still registered leaves the level indexes, so no
// later level reaches it.
class TVuLevelMeter {
 public:
  TVuLevelMeter() = default;
  TVuLevelMeter(const TVuLevelMeter&) = delete;
  TVuLevelMeter& operator=(const TVuLevelMeter&) = delete;
  virtual ~TVuLevelMeter();
  virtual TVuPrecission TypePrecission() const = 0;
  virtual void SetLevels(int value, int peak) = 0;
  virtual void SetHint(const QString& hint) = 0;

  // How many index entries hold this meter.
  int Registrations() const { return registrations_; }

 private:
  friend class TdmVuMeters;
  int registrations_ = 0;
};

// The VU entry of one physical line of a logic line.
class TVuMeterPhysicLine {
 public:
  TVuMeterPhysicLine() = default;
  // A copy that carries only the position and IO type (the currency of
  // ACTVUMTR requests).
  TVuMeterPhysicLine(int tdmPos, int ioType) : IOType(ioType), TdmPos(tdmPos) {}

  QString DescIOType;
  TVuLevelMeter* Meter = nullptr;  // not owned; set by the frame that makes the meter
  int IdPhysicLine = 0;
  int IOType = 0;  // 1 input, anything else output
  QString DescLineStyle;
  int CrossLayer = 0;
  QString Location;  // "(rack id, rack slot, line number)" or "INTERNAL"
  QString NamePhysicLine;
  QString DescSignalType;
  int TdmPos = 0;

  bool IsInput() const { return IOType == 1; }
  // The hint of the line's meter: name, location, line style and IO type,
  // or the location alone for a line without a name.
  QString MeterHint() const;
  void SetMeterHint() const;
};

// An owning list of physical lines.
class TVuMeterPhysicLineList {
 public:
  TVuMeterPhysicLineList() = default;
  TVuMeterPhysicLineList(const TVuMeterPhysicLineList&) = delete;
  TVuMeterPhysicLineList& operator=(const TVuMeterPhysicLineList&) = delete;

  TVuMeterPhysicLine* Add(std::unique_ptr<TVuMeterPhysicLine> line);
  int Count() const { return static_cast<int>(items_.size()); }
  TVuMeterPhysicLine* GetItem(int index) const { return items_[static_cast<size_t>(index)].get(); }
  void Delete(int index) { items_.erase(items_.begin() + index); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TVuMeterPhysicLine>> items_;
};

// One logic line shown by a VU frame, with its physical lines in cross-layer
// order.
class TVuMeterLogicLine {
 public:
  TVuMeterLogicLine(int idLogicLine, const QString& name, const QString& displayText, const QString& lineType)
      : IdLogicLine(idLogicLine), Name(name), DisplayText(displayText), LineType(lineType) {}

  int IdLogicLine;
  QString Name;
  QString DisplayText;
  QString LineType;  // description of the logic line type
  TVuMeterPhysicLineList PhysicLines;

  int CountInputs() const;
  int CountOutputs() const;
  bool HasPhysicLines() const { return PhysicLines.Count() > 0; }
};

// One position of a level index: the meters registered for it, in
// registration order (not owned). Value holds the cross layer of the line
// that made the entry.
class TSortItemVuMeter : public TSortItem {
 public:
  TSortItemVuMeter(int tdmPos, int crossLayer) : TSortItem(tdmPos, crossLayer) {}
  QList<TVuLevelMeter*> Meters;
};
using TSortVuMeterList = TSortListOf<TSortItemVuMeter>;

// The texts of a logic line for a VU frame.
struct TVuLogicLineInfo {
  QString Name;
  QString LineType;
  QString DisplayText;
};

class TdmVuMeters {
 public:
  // Reads [VUMETER] ActivePaintZero; the line-data query is opened on the
  // book of the given engine when a book is connected. Without an engine
  // the module only hands levels to the meters registered with it.
  explicit TdmVuMeters(TdmSQLEngine* engine = nullptr);
  // Writes [VUMETER] ActivePaintZero back.
  ~TdmVuMeters();
  TdmVuMeters(const TdmVuMeters&) = delete;
  TdmVuMeters& operator=(const TdmVuMeters&) = delete;

  // One VU level datagram: the text between its leading Q and its last
  // character. Applied unless a datagram is being applied at that moment,
  // in which case it is dropped whole.
  void ReceiveLevels(QByteArrayView text);

  // Adds each line's meter to the input or output index at its position
  // (lines without a meter are skipped).
  void RegisterPhysicLines(const TVuMeterPhysicLineList& lines);
  // Removes the line's meter from its index; an entry left without meters
  // goes.
  void UnregisterPhysicLine(const TVuMeterPhysicLine& line);
  // Unregisters every line, from the last to the first, deleting each from
  // the list (which ends empty).
  void UnregisterPhysicLines(TVuMeterPhysicLineList& lines);

  // Fills the logic line's list from the book, in cross-layer order. A
  // layer without a kernel line (an internal resource) gets its TDM position
  // as IdPhysicLine, Location "INTERNAL" and counts as an output.
  void LoadPhysicLines(TVuMeterLogicLine& line);
  // Name, line type and display text of a logic line; three empty texts
  // when it does not exist.
  TVuLogicLineInfo GetLogicLineInfo(int idLogicLine);
  // A new VU object of a logic line from the line data (name, display text
  // and type description); none when the line is not in it.
  std::unique_ptr<TVuMeterLogicLine> CreateLogicLine(int idLogicLine);

  // The line data of every logic line (IdLogicLine, Name, DisplayText,
  // Description), open while a book was connected at creation or since
  // OpenLineData.
  TBookDataSet* qryLineData() const { return qryLineData_.get(); }
  void OpenLineData();

  bool Busy() const { return busy_; }
  bool ActivePaintZero = false;
  const TSortVuMeterList& Inputs() const { return inputs_; }
  const TSortVuMeterList& Outputs() const { return outputs_; }

  TdsIni IniTalmaro;

 private:
  void ApplyLevels(QByteArrayView text);
  void ApplyLevelRecord(TSortVuMeterList& index, int tdmPos, int level, int peak);
  static void AddToIndex(TSortVuMeterList& index, const TVuMeterPhysicLine& line);
  static void RemoveFromIndex(TSortVuMeterList& index, const TVuMeterPhysicLine& line);
  // Drops every entry of a meter that is being destroyed.
  void ForgetMeter(TVuLevelMeter* meter);
  friend class TVuLevelMeter;
  TdmSQLEngine& Engine() const;

  TdmSQLEngine* engine_;
  bool busy_ = false;
  TSortVuMeterList inputs_;
  TSortVuMeterList outputs_;
  std::unique_ptr<TBookDataSet> qryLineData_;
};

// Hands every accepted VU datagram of the link to the VU meters module that
// Meters answers at that moment (the session's; none drops it).
void RouteVuLevelsToMeters(TdmNetwork& link, std::function<TdmVuMeters*()> meters);

}  // namespace talmaro
