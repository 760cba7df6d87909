/*
 * Stands between the VoIP panel's controls and the VoIP monitor. Bind hooks three callbacks into
 * the monitor; through them it reports when the selections lock or unlock and when the slots
 * change. Press reads those enabled flags to decide between start and stop but never changes them,
 * so the flags follow the monitor and not the button. The table keeps no copy of the slots: data
 * reads them from the monitor at each call.
 */
#include "control/lvc/VoipPanelModel.h"

#include "common/udmResources.h"
#include "control/lvc/LvcLog.h"
#include "control/views/udmVoIP.h"

namespace talmaro {

namespace {

constexpr int kSlots = 3;

}  // namespace

TVoipPanelModel::TVoipPanelModel(QObject* parent) : QAbstractTableModel(parent) {}

// The callbacks capture this object, so they must be gone before it is.
TVoipPanelModel::~TVoipPanelModel() { Unbind(); }

void TVoipPanelModel::Unbind() {
  // The QPointer turns null when the monitor is destroyed first, and then there is nothing to
  // unhook.
  if (!voip_) return;
  voip_->EnableMonitorSelection = nullptr;
  voip_->EnableMicSelection = nullptr;
  voip_->OnSlotsChanged = nullptr;
  voip_ = nullptr;
}

void TVoipPanelModel::Bind(TdmVoIP* voip) {
  beginResetModel();
  // The old monitor is released before voip_ changes; otherwise it would keep callbacks into this
  // model.
  Unbind();
  voip_ = voip;
  monitorLine_ = micLine_ = 0;
  SetMonitorSelection(true);
  SetMicSelection(true);
  QString problem;
  if (voip_) {
    voip_->EnableMonitorSelection = [this](bool enabled) { SetMonitorSelection(enabled); };
    voip_->EnableMicSelection = [this](bool enabled) { SetMicSelection(enabled); };
    // The number of rows is fixed, so a slot change only refreshes the cells and needs no model
    // reset.
    voip_->OnSlotsChanged = [this] { Q_EMIT dataChanged(index(0, 0), index(kSlots - 1, vcColumns - 1)); };
    // The client found no server, or the one it started did not come up:
    // said here once, as every later press would meet the same.
    const QString why = voip_->AudioClient() ? voip_->AudioClient()->Problem() : QString();
    if (!why.isEmpty())
      problem = Translate(QStringLiteral("VoIP monitoring is not available:")) + QLatin1Char(' ') + why;
  }
  endResetModel();
  // Binding again with the same problem neither logs nor signals it twice. A problem that has gone
  // is signalled as an empty text, without a log line.
  if (problem != problem_) {
    if (!problem.isEmpty()) qCWarning(lcLvc) << "VoIP panel:" << problem;
    problem_ = problem;
    Q_EMIT ProblemChanged(problem_);
  }
}

void TVoipPanelModel::SetMonitorSelection(bool enabled) {
  if (enabled == monitorEnabled_) return;
  monitorEnabled_ = enabled;
  Q_EMIT MonitorSelectionChanged(enabled);
}

void TVoipPanelModel::SetMicSelection(bool enabled) {
  if (enabled == micEnabled_) return;
  micEnabled_ = enabled;
  Q_EMIT MicSelectionChanged(enabled);
}

bool TVoipPanelModel::MonitorPressed(int idLogicLine) { return Press(false, idLogicLine); }

bool TVoipPanelModel::MicPressed(int idLogicLine) { return Press(true, idLogicLine); }

bool TVoipPanelModel::Press(bool mic, int idLogicLine) {
  // With the link down nothing starts or stops: the status bar says why.
  if (!voip_ || voip_->RefusesCommand(mic ? "the VoIP microphone" : "the VoIP monitor")) return false;
  const bool start = mic ? micEnabled_ : monitorEnabled_;
  // A reference, so that the assignment below stores the line in the member of the button pressed.
  int& running = mic ? micLine_ : monitorLine_;
  int line = idLogicLine;
  if (start) {
    if (line <= 0) {
      qCInfo(lcLvc) << "VoIP panel:" << (mic ? "Mic" : "Monitor") << "pressed without a line";
      return false;
    }
    running = line;
  } else if (running > 0) {
    // The selection is locked while the line runs; the stop goes to the
    // line that was started.
    line = running;
  }
  // Reached with no line when a stop is asked for, nothing was started here and nothing is
  // selected.
  if (line <= 0) return false;
  if (mic)
    voip_->RequestInsert(line, start);
  else
    voip_->RequestMonitor(line, start);
  return true;
}

// A table has no child rows, so a valid parent gets 0.
int TVoipPanelModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kSlots; }

int TVoipPanelModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : vcColumns; }

QVariant TVoipPanelModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= kSlots) return {};
  if (index.column() == vcSlot) {
    static const char* const names[kSlots] = {"Left headphone", "Right headphone", "Microphone"};
    return Translate(QString::fromUtf8(names[index.row()]));
  }
  if (!voip_) return {};
  const TVoipSlot& slot = voip_->Slot(index.row());
  const TChannelItem* item = slot.Item;
  switch (index.column()) {
    case vcChannel:
      return item ? QVariant(item->Channel) : QVariant();
    case vcLocalPort:
      return item ? QVariant(item->LocalPort) : QVariant();
    case vcTdmPos:
      // A negative position means none and leaves the cell empty.
      return slot.TdmPos >= 0 ? QVariant(slot.TdmPos) : QVariant();
    case vcPeer:
      return item && item->Connected ? QStringLiteral("rtp:%1:%2").arg(item->RemoteAddress).arg(item->RemotePort)
                                     : QVariant();
    case vcState:
      if (!item) return Translate(QStringLiteral("Waiting for the audio server"));
      return Translate(item->Connected ? QStringLiteral("Connected") : QStringLiteral("Ready"));
    default:
      return {};
  }
}

QVariant TVoipPanelModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  static const char* const titles[vcColumns] = {"Slot", "Channel", "Local port", "TDM position", "Peer", "State"};
  return section >= 0 && section < vcColumns ? Translate(QString::fromUtf8(titles[section])) : QVariant();
}

}  // namespace talmaro
