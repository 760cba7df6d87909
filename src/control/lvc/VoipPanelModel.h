#pragma once
// What the main window's VoIP panel does, apart from its controls: the
// Monitor and Mic presses turned into requests of the VoIP monitor, the
// monitor and microphone line selections (enabled while nothing runs, so
// that a press starts, and disabled while monitoring or talking runs, so
// that the next press stops), the audio server's problem said once, and
// the table of the three audio slots (left and right headphone, microphone)
// with their channels.

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include "control/views/udmVoIP.h"

namespace talmaro {

class TVoipPanelModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { vcSlot, vcChannel, vcLocalPort, vcTdmPos, vcPeer, vcState, vcColumns };

  explicit TVoipPanelModel(QObject* parent = nullptr);
  ~TVoipPanelModel() override;

  // Serves that VoIP monitor (none: the panel has nothing to do). Both
  // selections start enabled; the audio server's problem, when it has one,
  // is taken now.
  void Bind(TdmVoIP* voip);
  TdmVoIP* VoIP() const { return voip_; }

  bool MonitorSelectionEnabled() const { return monitorEnabled_; }
  bool MicSelectionEnabled() const { return micEnabled_; }
  // Why VoIP monitoring cannot work (the audio server is missing or did not
  // start); empty while all is well.
  const QString& Problem() const { return problem_; }

  // The Monitor button with the selected logic line (0 or less: none). A
  // press while the selection is enabled starts monitoring that line; one
  // while it is disabled stops the line that was started. False when
  // nothing was requested.
  bool MonitorPressed(int idLogicLine);
  // The Mic button, the same for talking into a line.
  bool MicPressed(int idLogicLine);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 Q_SIGNALS:
  void MonitorSelectionChanged(bool enabled);
  void MicSelectionChanged(bool enabled);
  void ProblemChanged(const QString& problem);

 private:
  void Unbind();
  void SetMonitorSelection(bool enabled);
  void SetMicSelection(bool enabled);
  bool Press(bool mic, int idLogicLine);

  QPointer<TdmVoIP> voip_;
  bool monitorEnabled_ = true;
  bool micEnabled_ = true;
  // The lines the running requests started: a stop goes to them.
  int monitorLine_ = 0;
  int micLine_ = 0;
  QString problem_;
};

}  // namespace talmaro
