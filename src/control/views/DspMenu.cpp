/*
 * Keeps the check marks and visibility of the DSP items in a plain state and copies them onto a
 * menu in a separate step. CheckDspMenu and ShowDspMenuFor fill the state, MakeDspMenu builds the
 * actions and ApplyDspMenu pairs both by position. Index i stands for tag i + 1 throughout, so the
 * switch bytes, the texts and the actions must keep the same order.
 */
#include "control/views/DspMenu.h"

#include <QAction>
#include <QMenu>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "control/views/LineEditors.h"

namespace talmaro {

namespace {
// The on byte of each DSP process in the block, by tag 1..8.
constexpr int kSwitchBytes[8] = {0, 3, 9, 15, 20, 25, 29, 42};
}  // namespace

// Marks are only set here, so several blocks can be gathered into one state; start from a fresh
// state to lose old marks.
void CheckDspMenu(TDspMenuState& state, const TDSPStream& block) {
  for (int k = 0; k < 8; ++k)
    if (block.GetByte(kSwitchBytes[k]) != 0) state.Checked[static_cast<size_t>(k)] = true;
}

void ShowDspMenuFor(TDspMenuState& state, bool testLine, bool multiplexLine, bool dataLine) {
  const bool plain = !testLine && !multiplexLine && !dataLine;
  state.Visible[deTest - 1] = testLine;
  for (int tag : {deCompLimiter, deNoiseGate, deDelay, deReverb, deEQ, deHLPF})
    state.Visible[static_cast<size_t>(tag - 1)] = plain;
  state.Visible[dePitch - 1] = false;
}

QMenu* MakeDspMenu(QWidget* parent, std::function<void(int tag)> onClick) {
  auto* menu = new QMenu(parent);
  const char* texts[] = {
      "&Test Tone...", "&Compressor / Limiter...", "&Noise Gate...", "&Delay...", "&Reverb...", "&Pitch...",
      "&Equalize...",  "Low/High Pass &Filter..."};
  for (int tag = 1; tag <= 8; ++tag) {
    QAction* a = menu->addAction(Translate(QString::fromUtf8(texts[tag - 1])));
    // The tag is captured by value because the loop variable is gone when the item is clicked.
    QObject::connect(a, &QAction::triggered, menu, [onClick, tag] { onClick(tag); });
    a->setCheckable(true);
    a->setData(tag);
  }
  return menu;
}

void ApplyDspMenu(QMenu* menu, const TDspMenuState& state) {
  const QList<QAction*> items = menu->actions();
  for (int i = 0; i < items.size() && i < 8; ++i) {
    items[i]->setChecked(state.Checked[static_cast<size_t>(i)]);
    items[i]->setVisible(state.Visible[static_cast<size_t>(i)]);
  }
}

}  // namespace talmaro
