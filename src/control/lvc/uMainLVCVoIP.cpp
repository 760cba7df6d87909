// The main window's VoIP panel: a page of the connection panel with the
// monitor selection and its Monitor button, the microphone selection and
// its Mic button, the audio server's problem and the three audio slots.
// What the presses do and when a selection is locked is TVoipPanelModel's.

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>

#include "common/udmResources.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/VoipPanelModel.h"
#include "control/lvc/uMainLVC.h"
#include "control/views/LvcSession.h"
#include "control/views/uLVCPickers.h"
#include "control/views/udmVoIP.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "ui/BoundedStyle.h"

namespace talmaro {

namespace {

// The id behind the combo's current entry. With nothing selected currentData() is an invalid
// QVariant that converts to nothing, so an empty combo gives 0.
int SelectedLine(const QComboBox* combo) {
  const QVariant data = combo->currentData();
  return data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : 0;
}

}  // namespace

void TfmMainLVC::BuildVoIPPanel() {
  voipPanel_ = new TVoipPanelModel(this);
  paVoIP = new QWidget(pcConnection);
  paVoIP->setObjectName(QStringLiteral("paVoIP"));
  auto* grid = new QGridLayout(paVoIP);
  grid->setContentsMargins(2, 2, 2, 2);
  cbLineGroup = new QComboBox(paVoIP);
  cbLogicLine = new QComboBox(paVoIP);
  cbMicGroup = new QComboBox(paVoIP);
  cbMicLine = new QComboBox(paVoIP);
  const std::pair<const char*, QComboBox*> names[] = {
      {"cbLineGroup", cbLineGroup}, {"cbLogicLine", cbLogicLine}, {"cbMicGroup", cbMicGroup}, {"cbMicLine", cbMicLine}};
  for (const auto& [name, combo] : names) {
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumContentsLength(18);
    KeepLongestItemWhole(*combo);
  }
  btMonitor = new QPushButton(Translate(QStringLiteral("Monitor")), paVoIP);
  btMonitor->setObjectName(QStringLiteral("btMonitor"));
  btMic = new QPushButton(Translate(QStringLiteral("Mic")), paVoIP);
  btMic->setObjectName(QStringLiteral("btMic"));
  grid->addWidget(new QLabel(Translate(QStringLiteral("Headphones")), paVoIP), 0, 0);
  grid->addWidget(cbLineGroup, 0, 1);
  grid->addWidget(cbLogicLine, 0, 2);
  grid->addWidget(btMonitor, 0, 3);
  grid->addWidget(new QLabel(Translate(QStringLiteral("Microphone")), paVoIP), 1, 0);
  grid->addWidget(cbMicGroup, 1, 1);
  grid->addWidget(cbMicLine, 1, 2);
  grid->addWidget(btMic, 1, 3);
  lbVoipProblem = new QLabel(paVoIP);
  lbVoipProblem->setObjectName(QStringLiteral("lbVoipProblem"));
  lbVoipProblem->setWordWrap(true);
  QPalette warning = lbVoipProblem->palette();
  warning.setColor(QPalette::WindowText, Qt::red);
  lbVoipProblem->setPalette(warning);
  lbVoipProblem->hide();
  grid->addWidget(lbVoipProblem, 2, 0, 1, 4);
  grVoipChannels = new QTableView(paVoIP);
  grVoipChannels->setObjectName(QStringLiteral("grVoipChannels"));
  grVoipChannels->setModel(voipPanel_);
  grVoipChannels->verticalHeader()->hide();
  // The fixed height below is worked out from this section size, so it has to be set first. With a
  // font height of 16 a row is 20 high and the three slots take 60.
  grVoipChannels->verticalHeader()->setDefaultSectionSize(grVoipChannels->fontMetrics().height() + 4);
  grVoipChannels->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  grVoipChannels->setSelectionMode(QAbstractItemView::NoSelection);
  // Exactly its three audio slots under the captions, with room for the
  // scroll bar of a main window too narrow for every column.
  grVoipChannels->setFixedHeight(grVoipChannels->horizontalHeader()->sizeHint().height() +
                                 3 * grVoipChannels->verticalHeader()->defaultSectionSize() +
                                 2 * grVoipChannels->frameWidth() +
                                 grVoipChannels->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  // The table spans all three rows beside the selections, and only its column stretches, so a
  // wider window gives its extra width to the slots.
  grid->addWidget(grVoipChannels, 0, 4, 3, 1);
  grid->setColumnStretch(4, 1);
  pcConnection->addTab(paVoIP, QStringLiteral("VoIP"));
  // The page stays hidden until ShowVoIPPanel gets a monitor. It is looked up by widget each time,
  // so the code does not depend on the order of the pages.
  pcConnection->setTabVisible(pcConnection->indexOf(paVoIP), false);

  // Each group combo refills its own line combo. The lambda copies the two pointers because the
  // loop's bindings are gone by the time the signal comes.
  for (const auto& [group, lines] : {std::pair{cbLineGroup, cbLogicLine}, std::pair{cbMicGroup, cbMicLine}})
    connect(group, &QComboBox::currentIndexChanged, this,
            [this, group = group, lines = lines] { RunReported([&] { RefillVoipLines(group, lines); }); });
  connect(btMonitor, &QPushButton::clicked, this, Reported(&TfmMainLVC::btMonitorClick));
  connect(btMic, &QPushButton::clicked, this, Reported(&TfmMainLVC::btMicClick));
  connect(voipPanel_, &TVoipPanelModel::MonitorSelectionChanged, this, &TfmMainLVC::EnableLineSelection);
  connect(voipPanel_, &TVoipPanelModel::MicSelectionChanged, this, &TfmMainLVC::EnableMicSelection);
  // An empty text means that the problem is over: the label is hidden again rather than left as an
  // empty row.
  connect(voipPanel_, &TVoipPanelModel::ProblemChanged, this, [this](const QString& problem) {
    lbVoipProblem->setText(problem);
    lbVoipProblem->setVisible(!problem.isEmpty());
  });
}

// Binds the panel to a monitor, or releases it and hides the page when voip is null. The enabled
// states are read from the model once here, because the connected slots hear only of later
// changes. BuildVoIPPanel must have run before, as it creates the model and the combos.
void TfmMainLVC::ShowVoIPPanel(TdmVoIP* voip) {
  voipPanel_->Bind(voip);
  EnableLineSelection(voipPanel_->MonitorSelectionEnabled());
  EnableMicSelection(voipPanel_->MicSelectionEnabled());
  pcConnection->setTabVisible(pcConnection->indexOf(paVoIP), voip != nullptr);
}

// Group and line are locked together: a change of group refills the lines and selects the first
// one, so a group left open would still change a locked line.
void TfmMainLVC::EnableLineSelection(bool enabled) {
  cbLineGroup->setEnabled(enabled);
  cbLogicLine->setEnabled(enabled);
}

void TfmMainLVC::EnableMicSelection(bool enabled) {
  cbMicGroup->setEnabled(enabled);
  cbMicLine->setEnabled(enabled);
}

// With no line selected the model gets 0 and decides itself what the press means.
void TfmMainLVC::btMonitorClick() { voipPanel_->MonitorPressed(SelectedLine(cbLogicLine)); }

void TfmMainLVC::btMicClick() { voipPanel_->MicPressed(SelectedLine(cbMicLine)); }

// Does nothing until both a monitor is bound and a book is open. The group combos are filled with
// their signals blocked, so their line combos are not refilled while the groups are still
// changing; the two explicit refills at the end do it once for each pair.
void TfmMainLVC::FillVoIPSelectors() {
  if (!voipPanel_->VoIP() || !session_->Book()) return;
  for (QComboBox* group : {cbLineGroup, cbMicGroup}) {
    const QSignalBlocker block(group);
    // The programmable button editor reads the same qryWorkingGroup after OpenMacroGroups, so the
    // opening call belongs directly before the fill that relies on it.
    session_->Book()->OpenAllGroups();
    FillComboByGroup(session_->Book()->Book(), nullptr, *group,
                     *session_->Book()->DataSet(QStringLiteral("qryWorkingGroup")));
  }
  RefillVoipLines(cbLineGroup, cbLogicLine);
  RefillVoipLines(cbMicGroup, cbMicLine);
}

// Lists the group's input lines with its output lines behind them, drops the doubles and selects
// the first entry; the earlier selection is not kept. The second fill must leave the entries of
// the first in place, which is why the two calls differ in their fifth argument.
void TfmMainLVC::RefillVoipLines(QComboBox* group, QComboBox* lines) {
  if (!session_->Book()) return;
  const QSignalBlocker block(lines);
  // Any line of the group, input or output, by its logic line id (the VoIP
  // monitor looks its layers up by it).
  FillLogicLineCombo(session_->Pickers(), group, *lines,
                     *session_->Book()->DataSet(QStringLiteral("qryInputLogicLines")), true, false);
  FillLogicLineCombo(session_->Pickers(), group, *lines,
                     *session_->Book()->DataSet(QStringLiteral("qryOutputLogicLines")), false, false);
  // A line that is input and output at once is listed once.
  QSet<int> seen;
  // The index moves on only when an entry stays, because a removal pulls the next entry into the
  // same index. With the ids 5, 7, 5, 9 the third entry goes, 9 slides to index 2 and is checked
  // there. The first of two equal ids survives, so the input entry is the one kept.
  for (int i = 0; i < lines->count();) {
    const int id = lines->itemData(i).value<TObjectID>().Id;
    if (seen.contains(id)) {
      lines->removeItem(i);
    } else {
      seen.insert(id);
      ++i;
    }
  }
  // An empty list gets index -1, and SelectedLine then reports 0.
  lines->setCurrentIndex(lines->count() > 0 ? 0 : -1);
}

void TfmMainLVC::CloseVoIP() {
  if (!voipPanel_) return;
  // The model lets go of the monitor before the session destroys it; in the other order it would
  // still be bound to an object that is gone.
  voipPanel_->Bind(nullptr);
  if (session_->VoIP) {
    qCInfo(lcLvc) << "closing the VoIP monitor";
    session_->VoIP.reset();
  }
}

}  // namespace talmaro
