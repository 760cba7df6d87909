/*
 * Routes level datagrams from the controller to the meters on screen and reads from the book which
 * physical lines a logic line consists of. Two indexes keyed by TDM position, one for inputs and
 * one for outputs, hold the meters. A caller gets a line from CreateLogicLine, fills it with
 * LoadPhysicLines, gives its physical lines their meters and then registers them. From then on,
 * each record that ReceiveLevels accepts is looked up by position and scaled to the precision of
 * each meter found. Each meter counts its registrations, so that either side can be destroyed
 * first.
 */
#include "control/views/udmVuMeters.h"

#include <QSqlQuery>
#include <algorithm>

#include "common/HexCodec.h"
#include "common/SettingsKeys.h"
#include "control/core/uNetwork.h"
#include "control/views/ViewsLog.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

// Every module alive, for meters destroyed while registered.
QList<TdmVuMeters*>& LiveModules() {
  // Built on first use, so the list exists before the first module enters itself.
  static QList<TdmVuMeters*> modules;
  return modules;
}

// The length of one level record: position, kind, level and peak.
constexpr qsizetype kLevelRecordSize = 10;

// Raw values above Top read as Top; the two ranges below it are shifted by
// Base and Base + 1 (the controller's scale repeats one step at 173/174).
int ScaleShifted(int raw, int base) {
  if (raw < base) return 0;
  if (raw <= 173) return raw - base;
  // With base 137, raw 173 gives 36 and raw 174 gives 36 again, then 175 gives 37 and 187 gives
  // 49.
  if (raw <= 187) return raw - base - 1;
  return 187;
}

}  // namespace

int ScaleLowPrecision(int raw) { return ScaleShifted(raw, 137); }
// With base 88 more of the low range shows: raw 100 gives 12 here but 0 in low precision.
int ScaleMedPrecision(int raw) { return ScaleShifted(raw, 88); }
// Not shifted; a level byte can reach 255, and 206 to 255 all read as 205.
int ScaleBigPrecision(int raw) { return std::clamp(raw, 0, 205); }

int ScaleLevel(TVuPrecission precision, int raw) {
  switch (precision) {
    case vpMedPrecision:
      return ScaleMedPrecision(raw);
    case vpBigPrecision:
      return ScaleBigPrecision(raw);
    case vpLowPrecision:
      break;
  }
  // Reached by vpLowPrecision and by any value outside the enumeration.
  return ScaleLowPrecision(raw);
}

// A meter still registered takes itself out of every living module, so that no index keeps a
// pointer to it. The count spares unregistered meters the search.
TVuLevelMeter::~TVuLevelMeter() {
  if (registrations_ == 0) return;
  for (TdmVuMeters* module : LiveModules()) module->ForgetMeter(this);
}

// --- line classes -------------------------------------------------------------------

QString TVuMeterPhysicLine::MeterHint() const {
  if (NamePhysicLine.isEmpty()) return Location;
  // The four texts are filled in by one call, so a percent sign followed by a digit inside a name
  // is not taken for a placeholder.
  return QStringLiteral("%1 - %2 - %3 - %4").arg(NamePhysicLine, Location, DescLineStyle, DescIOType);
}

void TVuMeterPhysicLine::SetMeterHint() const {
  if (Meter) Meter->SetHint(MeterHint());
}

// The list owns the line; the returned pointer is only borrowed, and stays valid when later lines
// are added because only the owning pointers move.
TVuMeterPhysicLine* TVuMeterPhysicLineList::Add(std::unique_ptr<TVuMeterPhysicLine> line) {
  items_.push_back(std::move(line));
  return items_.back().get();
}

int TVuMeterLogicLine::CountInputs() const {
  int n = 0;
  for (int i = 0; i < PhysicLines.Count(); ++i) n += PhysicLines.GetItem(i)->IsInput() ? 1 : 0;
  return n;
}

// Whatever is not an input counts as an output, so the two counts always add up to the number of
// lines.
int TVuMeterLogicLine::CountOutputs() const { return PhysicLines.Count() - CountInputs(); }

// --- module -------------------------------------------------------------------------

TdmVuMeters::TdmVuMeters(TdmSQLEngine* engine) : engine_(engine) {
  LiveModules() << this;
  ActivePaintZero = ReadSetting(IniTalmaro, ini::VuMeterActivePaintZero);
  qryLineData_ = std::make_unique<TBookDataSet>(
      QStringLiteral("qryLineData"),
      QStringLiteral("SELECT l.IdLogicLine, l.Name, l.DisplayText, ll.Description FROM LogicLines l, LogicLineTypes ll "
                     "WHERE l.IdLogicLineType = ll.IdLogicLineType"));
  // Without a connected book the data set stays closed, and OpenLineData has to be called once
  // there is one.
  if (engine_ && engine_->BookConnected()) OpenLineData();
}

TdmVuMeters::~TdmVuMeters() {
  // Written back so that the key is present in the settings file.
  WriteSetting(IniTalmaro, ini::VuMeterActivePaintZero, ActivePaintZero);
  qryLineData_->Close();
  // Meters may outlive the module: each entry gives back the registration it stood for, so a
  // meter's count covers living modules only.
  for (TSortVuMeterList* index : {&inputs_, &outputs_})
    for (int i = 0; i < index->Count(); ++i)
      for (TVuLevelMeter* meter : index->Item(i)->Meters) --meter->registrations_;
  LiveModules().removeAll(this);
}

TdmSQLEngine& TdmVuMeters::Engine() const { return RequireEngine(engine_); }

void TdmVuMeters::OpenLineData() { qryLineData_->Open(Engine().ConnBook()); }

// --- levels -------------------------------------------------------------------------

void TdmVuMeters::ReceiveLevels(QByteArrayView text) {
  // A meter that runs the event loop while it paints could hand us the next
  // datagram before this one is done: that one is dropped whole.
  if (busy_) return;
  ApplyLevels(text);
}

void TdmVuMeters::ApplyLevels(QByteArrayView text) {
  busy_ = true;
  // Resets the flag on every way out, an exception included; if it stayed set, ReceiveLevels would
  // drop all later datagrams.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{busy_};
  if (text.size() % kLevelRecordSize != 0)
    qCDebug(lcViews) << "a VU datagram ends in part of a record:" << text.size() % kLevelRecordSize
                     << "characters dropped";
  while (text.size() >= kLevelRecordSize) {
    // Each read takes its digits off the front of the text, so the order of the four is the record
    // layout and also what ends the loop. The record 0012018C90 means position 18, kind 1, level
    // 140 and peak 144, which a low precision meter shows as 3 and 7.
    const int tdmPos = TakeHexWord(text);
    const int kind = TakeHexByte(text);
    const int level = TakeHexByte(text);
    const int peak = TakeHexByte(text);
    // Kind 1 is an input; every other kind goes to the outputs.
    ApplyLevelRecord(kind == 1 ? inputs_ : outputs_, tdmPos, level, peak);
  }
}

void TdmVuMeters::ApplyLevelRecord(TSortVuMeterList& index, int tdmPos, int level, int peak) {
  const TSortItemVuMeter* entry = index.Find(tdmPos);
  // A position no meter is registered for is normal, and its record is skipped.
  if (!entry) return;
  // A copy: a meter may unregister itself while it is being set.
  const QList<TVuLevelMeter*> meters = entry->Meters;
  // The entry must not be used from here on: when its last meter unregisters, the entry is deleted
  // from the index.
  for (TVuLevelMeter* meter : meters) {
    const TVuPrecission precision = meter->TypePrecission();
    meter->SetLevels(ScaleLevel(precision, level), ScaleLevel(precision, peak));
  }
}

// --- index --------------------------------------------------------------------------

void TdmVuMeters::AddToIndex(TSortVuMeterList& index, const TVuMeterPhysicLine& line) {
  TSortItemVuMeter* entry = index.Find(line.TdmPos);
  if (!entry) {
    auto item = std::make_unique<TSortItemVuMeter>(line.TdmPos, line.CrossLayer);
    entry = item.get();
    index.Add(std::move(item));
  }
  entry->Meters << line.Meter;
  ++line.Meter->registrations_;
}

// Undoes one AddToIndex: only the first occurrence of the meter goes. The line's position,
// direction and meter must be the same as when it was registered, since they are what finds the
// entry. A line that was never registered changes nothing.
void TdmVuMeters::RemoveFromIndex(TSortVuMeterList& index, const TVuMeterPhysicLine& line) {
  const int i = index.IndexOfKey(line.TdmPos);
  if (i < 0) return;
  TSortItemVuMeter* entry = index.Item(i);
  const qsizetype m = entry->Meters.indexOf(line.Meter);
  if (m < 0) return;
  entry->Meters.removeAt(m);
  --line.Meter->registrations_;
  // No empty entry is kept, so finding an entry means there is a meter to set.
  if (entry->Meters.isEmpty()) index.Delete(i);
}

// Removes every occurrence of the meter, unlike RemoveFromIndex. It runs from the meter's base
// destructor, when the derived part is already gone, so it must call no virtual method of the
// meter.
void TdmVuMeters::ForgetMeter(TVuLevelMeter* meter) {
  for (TSortVuMeterList* index : {&inputs_, &outputs_})
    for (int i = index->Count() - 1; i >= 0; --i) {
      TSortItemVuMeter* entry = index->Item(i);
      const qsizetype removed = entry->Meters.removeAll(meter);
      meter->registrations_ -= static_cast<int>(removed);
      if (removed > 0 && entry->Meters.isEmpty()) index->Delete(i);
    }
}

void TdmVuMeters::RegisterPhysicLines(const TVuMeterPhysicLineList& lines) {
  for (int i = 0; i < lines.Count(); ++i) {
    const TVuMeterPhysicLine& line = *lines.GetItem(i);
    if (line.Meter) AddToIndex(line.IsInput() ? inputs_ : outputs_, line);
  }
}

void TdmVuMeters::UnregisterPhysicLine(const TVuMeterPhysicLine& line) {
  RemoveFromIndex(line.IsInput() ? inputs_ : outputs_, line);
}

// Empties the list from the end. Each line is unregistered before it is deleted, since its
// position and direction are needed to find the index entry.
void TdmVuMeters::UnregisterPhysicLines(TVuMeterPhysicLineList& lines) {
  for (int i = lines.Count() - 1; i >= 0; --i) {
    UnregisterPhysicLine(*lines.GetItem(i));
    lines.Delete(i);
  }
}

// --- book ---------------------------------------------------------------------------

void TdmVuMeters::LoadPhysicLines(TVuMeterLogicLine& line) {
  // Every layer of the line, with what the book and the kernel know of its
  // physical line; a layer without a kernel line keeps only its position.
  // The texts are bounded before the sort by layer, which then carries no
  // more of them.
  QSqlQuery q = OpenSql(
      Engine().ConnBook(),
      QStringLiteral("SELECT P.IdPhysicLine, P.IdKernelLine, bounded(P.Name, 'PhysicLines', 'Name') AS NamePhysicLine, "
                     "bounded(P.Alias, 'PhysicLines', 'Alias') AS Alias, "
                     "bounded(S.Name, 'SignalTypes', 'Name') AS DescSignalType, L.CrossLayer, K.LineNumber, "
                     "bounded(LS.Description, 'LineStyles', 'Description') AS DescLineStyle, "
                     "bounded(I.Description, 'IOTypes', 'Description') AS DescIOType, B.RackSlot, "
                     "B.IdRack, K.IOType, L.TdmPos, L.TdmInPos, LL.IdLogicLineType "
                     "FROM PLLayers AS L INNER JOIN LogicLines AS LL ON L.IdLogicLine = LL.IdLogicLine "
                     "LEFT JOIN PhysicLines AS P ON P.IdPhysicLine = L.IdPhysicLine "
                     "LEFT JOIN KernelPhysicalLine AS K ON P.IdKernelLine = K.IdKernelPhysicalLine "
                     "LEFT JOIN LineStyles AS LS ON K.LineStyle = LS.IdLineStyle "
                     "LEFT JOIN IOTypes AS I ON K.IOType = I.IOType "
                     "LEFT JOIN Board AS B ON K.IdBoard = B.IdBoard "
                     "LEFT JOIN SignalTypes AS S ON P.IdSignalType = S.IdSignalType "
                     "WHERE L.IdLogicLine = ? ORDER BY L.CrossLayer"),
      {line.IdLogicLine});
  // Lines are appended, so a second call for the same logic line would add each layer again.
  while (q.next()) {
    auto p = std::make_unique<TVuMeterPhysicLine>();
    p->IdPhysicLine = q.value(QStringLiteral("IdPhysicLine")).toInt();
    p->NamePhysicLine = q.value(QStringLiteral("NamePhysicLine")).toString();
    p->CrossLayer = q.value(QStringLiteral("CrossLayer")).toInt();
    p->DescSignalType = q.value(QStringLiteral("DescSignalType")).toString();
    p->DescIOType = q.value(QStringLiteral("DescIOType")).toString();
    p->DescLineStyle = q.value(QStringLiteral("DescLineStyle")).toString();
    p->TdmPos = q.value(QStringLiteral("TdmPos")).toInt();
    const QVariant ioType = q.value(QStringLiteral("IOType"));
    // The outer joins leave IOType null when no kernel line matches. The TDM position then also
    // serves as the line's id, replacing whatever the book gave: position 700 gives IdPhysicLine
    // 700.
    if (ioType.isNull()) {
      p->IdPhysicLine = p->TdmPos;
      p->Location = QStringLiteral("INTERNAL");
      p->IOType = 2;
    } else {
      p->IOType = ioType.toInt();
      p->Location = QStringLiteral("(%1, %2, %3)")
                        .arg(q.value(QStringLiteral("IdRack")).toInt())
                        .arg(q.value(QStringLiteral("RackSlot")).toInt())
                        .arg(q.value(QStringLiteral("LineNumber")).toInt());
    }
    // No meter is set here; that must happen before RegisterPhysicLines, which skips lines without
    // one.
    line.PhysicLines.Add(std::move(p));
  }
}

TVuLogicLineInfo TdmVuMeters::GetLogicLineInfo(int idLogicLine) {
  QSqlQuery q = OpenSql(Engine().ConnBook(),
                        QStringLiteral("SELECT L.IdLogicLine, L.Name, L.Alias, LL.Description AS LineType, "
                                       "L.DisplayText, L.ShortDisplayText, LL.IdLogicLineType "
                                       "FROM LogicLines L, LogicLineTypes LL "
                                       "WHERE L.IdLogicLineType = LL.idLogicLineType AND L.IdLogicLine = ? "
                                       "ORDER BY L.Name"),
                        {idLogicLine});
  // An unknown line, or one whose type has no row in LogicLineTypes, gives empty texts.
  if (!q.next()) return {};
  return {q.value(QStringLiteral("Name")).toString(), q.value(QStringLiteral("LineType")).toString(),
          q.value(QStringLiteral("DisplayText")).toString()};
}

// Searches the rows of qryLineData_ instead of querying the book, and answers null for an id not
// among them. LoadPhysicLines adds the layers afterwards.
std::unique_ptr<TVuMeterLogicLine> TdmVuMeters::CreateLogicLine(int idLogicLine) {
  const TBookDataSet& data = *qryLineData_;
  for (int row = 0; row < data.RecordCount(); ++row)
    if (data.Value(row, QStringLiteral("IdLogicLine")).toInt() == idLogicLine)
      return std::make_unique<TVuMeterLogicLine>(idLogicLine, data.Value(row, QStringLiteral("Name")).toString(),
                                                 data.Value(row, QStringLiteral("DisplayText")).toString(),
                                                 data.Value(row, QStringLiteral("Description")).toString());
  return nullptr;
}

void RouteVuLevelsToMeters(TdmNetwork& link, std::function<TdmVuMeters*()> meters) {
  // The module is asked for anew with each datagram, so it may be created, replaced or destroyed
  // while the hook stays set; with none, the levels are dropped.
  link.SetVuLevelsHook([meters = std::move(meters)](QByteArrayView text) {
    if (TdmVuMeters* vu = meters ? meters() : nullptr) vu->ReceiveLevels(text);
  });
}

}  // namespace talmaro
