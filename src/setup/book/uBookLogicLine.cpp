/*
 * Holds the editing rules of a logic line apart from the dialog's controls, and chooses who makes
 * its DSP settings window. The constructor of TBookLogicLineEdit reads the line, its working
 * groups and its layers from the book; the type and layer methods then change only this copy in
 * memory, and the adding ones answer a refusal text instead of throwing. Validate judges the copy
 * without changing it, and Save does not call it, so the caller has to run it first. Save writes
 * row, groups, layers and presets in one transaction and takes over a new id only after that
 * succeeded.
 */
#include "setup/book/uBookLogicLine.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>

#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uLogicLinesPresets.h"

namespace talmaro {

namespace {

// kInput and kOutput are compared with the descriptions read from IOTypes, so they must match the
// stored text and stay untranslated.
const QString kInput = QStringLiteral("Input");
const QString kOutput = QStringLiteral("Output");
const QString kInternalResource = QStringLiteral("Internal Resource!");
const QString kNoSignalType = QStringLiteral("No signal type!");
const QString kIncompatible = QStringLiteral("The physical lines are incompatible!");
const QString kOnlyOneLayer = QStringLiteral("Test Line has only one Layer!");
const QString kNeedsPhysicLayer = QStringLiteral("At least one physical layer is required!");

// In memory 0 stands for "no reference". IntOf turns a null column into 0 and NullIfZero turns it
// back on the way to the book.
int IntOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
QVariant NullIfZero(int v) { return v == 0 ? QVariant() : QVariant(v); }
// Text of spaces alone is stored as null; other text keeps its outer spaces.
QVariant NullIfBlank(const QString& text) { return text.trimmed().isEmpty() ? QVariant() : QVariant(text); }

// The IO type a layer of an input/output line (type 4) needs by position.
bool LayerIOTypeFits(int type, int position, const QString& ioType) {
  // Position is the row index in the layer list, not the CrossLayer number, and it matters only
  // for lltInputOutput. There Input then Output fits, while Output then Input does not, and a
  // third row never does.
  switch (type) {
    case lltInput:
      return ioType == kInput;
    case lltOutput:
    case lltOutputRouted:
      return ioType == kOutput;
    case lltInputOutput:
      return (position == 0 && ioType == kInput) || (position == 1 && ioType == kOutput);
    default:
      return true;
  }
}

}  // namespace

TLineTypeRules LineTypeRules(int type) {
  TLineTypeRules r;
  // Compared by number: of the named types, 8, 9 and 10 offer internal resources.
  r.AddIntResVisible = type >= lltSumming;
  r.AddPhysicVisible = type != lltTest;
  r.VccuPanelVisible = type == lltVccu;
  // The optional fields a case leaves unset mean "leave the control alone", so a case names only
  // what its type forces.
  switch (type) {
    case lltInput:
    case lltSpecial5:
      r.AllowSumEnabled = false;
      r.Mixing = false;
      r.FadeGroupEnabled = true;
      r.FadeTimesVisible = true;
      break;
    case lltOutput:
      // AllowSumEnabled stays true here, so the fade rule after the switch applies to output lines
      // too.
      r.RoutingHidden = true;
      break;
    case lltInputOutput:
      r.AllowSumEnabled = false;
      r.Mixing = false;
      r.Routing = 3;
      r.RoutingEnabled = false;
      break;
    case lltSumming:
      r.AllowSumEnabled = false;
      r.Mixing = true;
      r.FadeTimesVisible = false;
      break;
    case lltTest:
      r.AllowSumEnabled = false;
      r.Mixing = false;
      r.Routing = 2;
      r.RoutingEnabled = false;
      r.FadeGroupEnabled = false;
      r.FadeOff = true;
      break;
    case lltVccu:
      r.AllowSumEnabled = false;
      r.Mixing = false;
      break;
    default:
      break;
  }
  // Wherever the user may sum, the fade is offered without its times.
  if (r.AllowSumEnabled) {
    // This has to follow the switch because it reads the final AllowSumEnabled. It applies to
    // lltOutput, lltOutputRouted and numbers without a case, such as 0; the other types keep what
    // their case set.
    r.FadeGroupEnabled = true;
    r.FadeTimesVisible = false;
  }
  return r;
}

// ---- TBookLogicLineEdit ----------------------------------------------------------

TBookLogicLineEdit::TBookLogicLineEdit(TdmBook& book, int idLogicLine)
    : book_(book), idLogicLine_(idLogicLine < 0 ? -1 : idLogicLine) {
  // Any negative id has become -1 by now. A new line keeps the member defaults and has neither
  // groups nor layers.
  if (IsNew()) return;
  const QSqlDatabase db = book_.Book();
  QSqlQuery row =
      OpenSql(db,
              QStringLiteral("SELECT IdAccessProfile, IdLogicLineType, LevelGain, IdRoutingMode, AllowMixing, "
                             "VuMeters, Alias, Name, DisplayText, ShortDisplayText, ActiveFade, FadeIn, "
                             "FadeOut FROM LogicLines WHERE IdLogicLine = ?"),
              {idLogicLine_});
  if (!row.next()) throw EBookError(Translate(QStringLiteral("The logic line does not exist any more.")));
  // Kept as a QVariant, so a null profile is written back as null and not as 0.
  IdAccessProfile = row.value(0);
  IdLogicLineType = IntOf(row.value(1));
  LevelGain = IntOf(row.value(2));
  IdRoutingMode = IntOf(row.value(3));
  AllowMixing = IntOf(row.value(4)) != 0;
  VuMeters = IntOf(row.value(5)) != 0;
  Alias = row.value(6).toString();
  Name = row.value(7).toString();
  DisplayText = row.value(8).toString();
  ShortDisplayText = row.value(9).toString();
  ActiveFade = IntOf(row.value(10)) != 0;
  FadeIn = IntOf(row.value(11));
  FadeOut = IntOf(row.value(12));
  QSqlQuery groups =
      OpenSql(db, QStringLiteral("SELECT IdWorkingGroup FROM LogicLinesWG WHERE IdLogicLine = ?"), {idLogicLine_});
  while (groups.next()) groups_.Add(groups.value(0).toInt());
  // The left joins keep layers that have no physical line or no VCCU. The order by CrossLayer
  // fixes the row indexes, which Validate uses as positions.
  QSqlQuery layers = OpenSql(db,
                             QStringLiteral("SELECT x.CrossLayer, x.IdPhysicLine, x.IdVCCU, io.Description, p.Name, "
                                            "st.Name, v.Name FROM PLLayers x "
                                            "LEFT JOIN PhysicLines p ON p.IdPhysicLine = x.IdPhysicLine "
                                            "LEFT JOIN IOTypes io ON io.IOType = p.IOType "
                                            "LEFT JOIN SignalTypes st ON st.IdSignalType = p.IdSignalType "
                                            "LEFT JOIN VCCU v ON v.IdVCCU = x.IdVCCU "
                                            "WHERE x.IdLogicLine = ? ORDER BY x.CrossLayer"),
                             {idLogicLine_});
  while (layers.next()) {
    TLogicLineLayer l;
    l.CrossLayer = IntOf(layers.value(0));
    l.IdPhysicLine = IntOf(layers.value(1));
    l.IdVCCU = IntOf(layers.value(2));
    // A physical line takes precedence if a row carries both ids. IOType is filled only in this
    // branch, and a layer with neither id is shown as an internal resource.
    if (l.IdPhysicLine != 0) {
      l.IOType = layers.value(3).toString();
      l.PhysicLine = layers.value(4).toString();
      l.SignalType = layers.value(5).isNull() ? kNoSignalType : layers.value(5).toString();
    } else if (l.IdVCCU != 0) {
      l.PhysicLine = layers.value(6).toString();
      l.SignalType = QStringLiteral("VCCU");
    } else {
      l.PhysicLine = kInternalResource;
      l.SignalType = kNoSignalType;
    }
    layers_.push_back(l);
  }
}

void TBookLogicLineEdit::ChooseLineType(int type) {
  IdLogicLineType = type;
  const TLineTypeRules rules = LineTypeRules(type);
  // Only the values the type sets are overwritten. Picking type 4 gives no mixing and routing mode
  // 3; picking type 2 next empties the routing mode but leaves mixing off.
  if (rules.Mixing) AllowMixing = *rules.Mixing;
  if (rules.RoutingHidden) IdRoutingMode = 0;
  if (rules.Routing) IdRoutingMode = *rules.Routing;
  if (rules.FadeOff) ActiveFade = false;
}

int TBookLogicLineEdit::NextCrossLayer() const {
  int highest = 0;
  // Gaps are not filled: layers 1 and 4 give 5, so the answer is above every number in use.
  for (const TLogicLineLayer& l : layers_) highest = std::max(highest, l.CrossLayer);
  return layers_.empty() ? 1 : highest + 1;
}

QString TBookLogicLineEdit::AddPhysicLayer(const std::optional<TPhysicLineChoice>& selected, int currentLayer,
                                           bool internalResource) {
  // A selected line is required even for an internal resource, because the comparison below uses
  // it in both cases.
  if (!selected) return QStringLiteral("No physical lines available!");
  if (!layers_.empty()) {
    // A row outside the list moves to the nearest one, so -1 compares with the first layer. The
    // first layer of a line has nothing to be compared with and skips the whole block.
    const int index = std::clamp(currentLayer, 0, static_cast<int>(layers_.size()) - 1);
    const int current = layers_[static_cast<size_t>(index)].IdPhysicLine;
    // Lines of one logic line share their multiplexer board, and a data
    // line shares nothing.
    if (book_.GetKernelLineBoardAndStyle(selected->IdKernelLine) != book_.GetPhysicLineBoardAndStyle(current) ||
        book_.GetKernelLineStyle(selected->IdKernelLine) || book_.GetPhysicLineStyle(current))
      return kIncompatible;
    // Reached only when the boards match, so a test line that already has a layer reports an
    // incompatible choice first.
    if (IdLogicLineType == lltTest) return kOnlyOneLayer;
  }
  TLogicLineLayer l;
  l.CrossLayer = NextCrossLayer();
  if (internalResource) {
    // Both ids stay 0, which is how Validate and Save recognise an internal resource.
    l.PhysicLine = kInternalResource;
    l.SignalType = kNoSignalType;
  } else {
    l.IdPhysicLine = selected->IdPhysicLine;
    l.IOType = selected->IOType;
    l.PhysicLine = selected->Name;
    l.SignalType = selected->SignalType.isEmpty() ? kNoSignalType : selected->SignalType;
  }
  layers_.push_back(l);
  return {};
}

QString TBookLogicLineEdit::AddVccuLayer(int idVCCU, const QString& name) {
  // No board or line type is checked here; Validate compares VCCU layers with the line type later.
  if (idVCCU == 0) return QStringLiteral("No VCCU lines available!");
  TLogicLineLayer l;
  l.CrossLayer = NextCrossLayer();
  l.IdVCCU = idVCCU;
  l.PhysicLine = name;
  l.SignalType = QStringLiteral("VCCU");
  layers_.push_back(l);
  return {};
}

bool TBookLogicLineEdit::RemoveLayer(int index) {
  if (index < 0 || index >= static_cast<int>(layers_.size())) return false;
  // The remaining layers keep their cross layer numbers. Save finds stored TDM positions by that
  // number, so renumbering here would detach them.
  layers_.erase(layers_.begin() + index);
  return true;
}

bool TBookLogicLineEdit::SetCrossLayer(int index, int crossLayer) {
  if (index < 0 || index >= static_cast<int>(layers_.size())) return false;
  // Written before the search, so the row's old number no longer counts for NextCrossLayer. With
  // rows 1, 2, 3, setting the last to 1 finds the first row in the way, and the highest of 1, 2, 1
  // plus 1 gives it 3 again.
  layers_[static_cast<size_t>(index)].CrossLayer = crossLayer;
  for (int i = 0; i < static_cast<int>(layers_.size()); ++i) {
    if (i == index || layers_[static_cast<size_t>(i)].CrossLayer != crossLayer) continue;
    layers_[static_cast<size_t>(index)].CrossLayer = NextCrossLayer();
    return true;
  }
  // Also the answer when the number was free and has been set; only a replaced number gives true.
  return false;
}

TLogicLineCheck TBookLogicLineEdit::Validate() const {
  TLogicLineCheck check;
  auto refuse = [&check](const QString& text) {
    check.Messages << text;
    check.Refused = true;
  };
  const int type = IdLogicLineType;
  // Types below 8, including 0 for "not chosen", are built from physical lines. Each refusal in
  // this branch returns at once, so it is the only message.
  if (type < lltSumming) {
    // The faults are collected over all layers before one is reported, so the message follows the
    // order of the tests below and not the order of the rows.
    bool lacksPhysic = false, sumsOnMultiplexOutput = false, incompatible = false;
    for (int i = 0; i < static_cast<int>(layers_.size()); ++i) {
      const TLogicLineLayer& l = layers_[static_cast<size_t>(i)];
      if (l.IdPhysicLine == 0) {
        // Only physical lines have an IO type to compare.
        lacksPhysic = true;
        continue;
      }
      // Summing is refused for an output whose board value is above 0. The search stops at the
      // first such layer, which spares further calls to the book.
      if (!sumsOnMultiplexOutput && AllowMixing && l.IOType == kOutput &&
          book_.GetPhysicLineBoardAndStyle(l.IdPhysicLine) > 0)
        sumsOnMultiplexOutput = true;
      if (!incompatible && (!LayerIOTypeFits(type, i, l.IOType) || (type == lltInputOutput && i > 1)))
        incompatible = true;
    }
    if (incompatible) {
      refuse(kIncompatible);
      return check;
    }
    if (lacksPhysic) {
      refuse(kNeedsPhysicLayer);
      return check;
    }
    if (sumsOnMultiplexOutput) {
      refuse(QStringLiteral("\"Allow Sum\" does not work with Output Multiplexer Lines!"));
      return check;
    }
    // Only lltOutput is tested: its fade needs summing to be on.
    if (type == lltOutput && ActiveFade && !AllowMixing) {
      refuse(QStringLiteral("\"Allow Sum\" is required!"));
      return check;
    }
  } else {
    // This branch does not return, so a general message can follow. A test line with a VCCU layer
    // and no name reports both "There are VCCU Lines." and "Name required!".
    const bool anyVccu = std::any_of(layers_.begin(), layers_.end(), [](const auto& l) { return l.IdVCCU != 0; });
    if ((type == lltSumming || type == lltTest) && anyVccu)
      refuse(QStringLiteral("There are VCCU Lines."));
    else if (type == lltTest && layers_.size() > 1)
      refuse(kOnlyOneLayer);
    else if (type == lltVccu &&
             std::any_of(layers_.begin(), layers_.end(), [](const auto& l) { return l.IdVCCU == 0; }))
      refuse(QStringLiteral("Some lines are not VCCU Type."));
  }
  // The chain adds at most one message, the first that applies. Routing mode 0 is accepted for
  // lltOutput alone, since ChooseLineType empties it for that type.
  if (Name.trimmed().isEmpty())
    refuse(QStringLiteral("Name required!"));
  else if (type == 0)
    refuse(QStringLiteral("\"Line Type\" required!"));
  else if (IdRoutingMode == 0 && type != lltOutput)
    refuse(QStringLiteral("\"Routing Mode\" required!"));
  else if (groups_.Ids().empty())
    refuse(QStringLiteral("\"Working Group\" required!"));
  else if (layers_.empty())
    refuse(kNeedsPhysicLayer);
  return check;
}

int TBookLogicLineEdit::LayerStyle(int index) const {
  // -1 covers both a missing row and a layer without a physical line; Save treats either as not
  // being a data line.
  if (index < 0 || index >= static_cast<int>(layers_.size())) return -1;
  const int physic = layers_[static_cast<size_t>(index)].IdPhysicLine;
  return physic == 0 ? -1 : book_.GetPhysicLineStyleValue(physic);
}

bool TBookLogicLineEdit::Save(int currentLayer, const std::function<void(int)>& savePresets, QStringList& notes,
                              QString& error) {
  const QSqlDatabase db = book_.Book();
  // Only the current layer's style is looked at. Style 6 drops the VU meters and the presets,
  // style 5 only the presets.
  const int style = LayerStyle(currentLayer);
  const bool dataLine = style == 6;
  // The member VuMeters stays as the user set it; only the stored value is switched off.
  const bool vuMeters = VuMeters && !dataLine;
  QStringList said;
  if (VuMeters && dataLine) said << QStringLiteral("Send Vumeters cannot be assigned to data lines.");
  const bool presetsRefused = savePresets && (style == 5 || style == 6);
  if (presetsRefused) said << QStringLiteral("Presets cannot be assigned to data lines.");
  // The body works on this local id, so after a failed insert the object still counts as new.
  int id = idLogicLine_;
  // The stored layers of an edited line, by cross layer.
  struct TStoredLayer {
    int IdPhysicLine = 0;
    int IdVCCU = 0;
    QVariant TdmPos, TdmInPos, ProcessActive;
  };
  std::map<int, TStoredLayer> stored;
  const bool ok = InBookTransaction(
      db,
      [&] {
        // Each run of the body begins with an empty map, so layers noted by an earlier run cannot
        // mix in.
        stored.clear();
        // The order must match the column lists of both statements below. The insert puts the id
        // in front of these values and the update puts it behind them.
        const QVariantList values{IdAccessProfile,
                                  IdLogicLineType,
                                  Name,
                                  NullIfBlank(Alias),
                                  NullIfBlank(DisplayText),
                                  NullIfBlank(ShortDisplayText),
                                  NullIfZero(IdRoutingMode),
                                  LevelGain,
                                  SqlBool(AllowMixing),
                                  SqlBool(vuMeters),
                                  SqlBool(ActiveFade),
                                  FadeIn,
                                  FadeOut};
        if (IsNew()) {
          // The id is made here and not by the database: a highest id of 41 gives 42, and an empty
          // table gives 1.
          id = SqlValue(db, QStringLiteral("SELECT COALESCE(MAX(IdLogicLine), 0) + 1 FROM LogicLines")).toInt();
          ExecSql(db,
                  QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdAccessProfile, IdLogicLineType, Name, Alias, "
                                 "DisplayText, ShortDisplayText, IdRoutingMode, LevelGain, AllowMixing, VuMeters, "
                                 "ActiveFade, FadeIn, FadeOut) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QVariantList{id} + values);
        } else {
          // An update that matches no row is not an SQL error, so a line deleted in the meantime
          // has to be detected here. The exception makes the transaction fail.
          if (SqlValue(db, QStringLiteral("SELECT count(*) FROM LogicLines WHERE IdLogicLine = ?"), {id}).toInt() == 0)
            throw EDatabaseError(Translate(QStringLiteral("The logic line does not exist any more.")));
          ExecSql(db,
                  QStringLiteral("UPDATE LogicLines SET IdAccessProfile = ?, IdLogicLineType = ?, Name = ?, Alias = ?, "
                                 "DisplayText = ?, ShortDisplayText = ?, IdRoutingMode = ?, LevelGain = ?, "
                                 "AllowMixing = ?, VuMeters = ?, ActiveFade = ?, FadeIn = ?, FadeOut = ? "
                                 "WHERE IdLogicLine = ?"),
                  values + QVariantList{id});
          // Groups are replaced as a whole: the old rows go here and the current list is inserted
          // below, so removed groups need no tracking.
          ExecSql(db, QStringLiteral("DELETE FROM LogicLinesWG WHERE IdLogicLine = ?"), {id});
          // What a send and the DSP settings stored on a layer (its TDM
          // positions, its process flag) stays with the layer while it
          // keeps its physical line and VCCU.
          QSqlQuery kept = OpenSql(db,
                                   QStringLiteral("SELECT CrossLayer, IdPhysicLine, IdVCCU, TdmPos, TdmInPos, "
                                                  "ProcessActive FROM PLLayers WHERE IdLogicLine = ?"),
                                   {id});
          // Has to be read before the delete that follows, as these values are not part of the
          // working copy.
          while (kept.next())
            stored[kept.value(0).toInt()] = {IntOf(kept.value(1)), IntOf(kept.value(2)), kept.value(3), kept.value(4),
                                             kept.value(5)};
          ExecSql(db, QStringLiteral("DELETE FROM PLLayers WHERE IdLogicLine = ?"), {id});
        }
        for (int group : groups_.Ids())
          ExecSql(db, QStringLiteral("INSERT INTO LogicLinesWG (IdLogicLine, IdWorkingGroup) VALUES (?, ?)"),
                  {id, group});
        // Below type 8 a layer without a physical line is left out of the book. Validate refuses
        // such lines, so this matters only when Save runs without it.
        const bool keepAll = IdLogicLineType >= lltSumming;
        for (const TLogicLineLayer& l : layers_) {
          if (!keepAll && l.IdPhysicLine == 0) continue;
          QVariantList positions{QVariant(), QVariant(), QVariant()};
          // The match is by cross layer number and both ids. A layer moved from 2 to an unused 5
          // finds no entry and starts with nulls, as do the layers of a new line.
          if (const auto was = stored.find(l.CrossLayer);
              was != stored.end() && was->second.IdPhysicLine == l.IdPhysicLine && was->second.IdVCCU == l.IdVCCU)
            positions = {was->second.TdmPos, was->second.TdmInPos, was->second.ProcessActive};
          ExecSql(db,
                  QStringLiteral("INSERT INTO PLLayers (CrossLayer, IdLogicLine, IdPhysicLine, IdVCCU, TdmPos, "
                                 "TdmInPos, ProcessActive) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  QVariantList{l.CrossLayer, id, NullIfZero(l.IdPhysicLine), NullIfZero(l.IdVCCU)} + positions);
        }
        // Runs last, when the line and its layers are already stored under the id it receives. An
        // error it throws undoes them as well.
        if (savePresets && !presetsRefused) savePresets(id);
      },
      error);
  // On failure neither idLogicLine_ nor notes has been touched, so a second try does not repeat
  // the messages.
  if (!ok) return false;
  idLogicLine_ = id;
  notes << said;
  return true;
}

// ---- the DSP settings window -----------------------------------------------------

namespace {

TLogicLinePresetsFactory& PresetsFactory() {
  // Created on first use, so a factory can be installed even while other static objects are being
  // initialised.
  static TLogicLinePresetsFactory factory;
  return factory;
}

}  // namespace

TLogicLinePresetsFactory SetLogicLinePresetsFactory(TLogicLinePresetsFactory factory) {
  TLogicLinePresetsFactory previous = std::move(PresetsFactory());
  // The assignment must follow the move, which leaves the stored function in an unspecified state.
  // Passing an empty factory brings back the book's own window.
  PresetsFactory() = std::move(factory);
  return previous;
}

std::unique_ptr<TLogicLinePresetsWindow> MakeLogicLinePresets(QWidget* owner, bool testLine, int idLogicLine,
                                                              TdmBook* book, TdmBookSettings* presets) {
  // An installed factory wins even when book and presets are given, and it receives neither of
  // them.
  if (PresetsFactory()) return PresetsFactory()(owner, testLine, idLogicLine);
  if (book && presets) return std::make_unique<TfmLogicLinesPresets>(*book, *presets, owner, testLine, idLogicLine);
  if (book)
    qCWarning(lcBookEdit) << "no presets module for the DSP settings of logic line" << idLogicLine;
  else
    qCWarning(lcBookEdit) << "no DSP settings window in this program; logic line" << idLogicLine;
  // The caller has to expect null: without a factory, both book and presets are needed to make a
  // window.
  return nullptr;
}

}  // namespace talmaro
