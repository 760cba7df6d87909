/*
 * Keeps one bold line of text in step with what the network object says about its link. The
 * constructor reads the state once, then each of three network signals runs Follow, which reads it
 * afresh and acts on a change alone. Refuses puts its own text on the line when the network turns
 * a command away.
 */
#include "dsp/LinkDownNotice.h"

#include "common/udmResources.h"
#include "control/core/uNetwork.h"

namespace talmaro {

TLinkDownNotice::TLinkDownNotice(TdmNetwork* network, QWidget* parent) : QLabel(parent), network_(network) {
  setObjectName(QStringLiteral("lbLinkDown"));
  setWordWrap(true);
  setStyleSheet(QStringLiteral("color: darkred; font-weight: bold"));
  if (network_) {
    connect(network_, &TdmNetwork::Connected, this, &TLinkDownNotice::Follow);
    connect(network_, &TdmNetwork::Disconnected, this, &TLinkDownNotice::Follow);
    connect(network_, &TdmNetwork::ErrorOccurred, this, &TLinkDownNotice::Follow);
  }
  down_ = LinkDown();
  setText(down_ ? DownText() : QString());
  setVisible(down_);
}

bool TLinkDownNotice::LinkDown() const { return network_ && network_->Down(); }

QString TLinkDownNotice::DownText() {
  return Translate(QStringLiteral("The controller is not connected: changes cannot be sent now."));
}

QString TLinkDownNotice::RefusedText() {
  return Translate(
      QStringLiteral("The controller is not connected: nothing was sent. Your changes stay here: press OK again "
                     "once it is back, or Cancel."));
}

bool TLinkDownNotice::Refuses(const char* what) {
  if (!network_ || !network_->RefusesCommand(what)) return false;
  setText(RefusedText());
  show();
  return true;
}

void TLinkDownNotice::Follow() {
  const bool down = LinkDown();
  // More than one signal can report the same state; without this test a repeat would put DownText
  // over the text left by Refuses and call OnLinkChange again.
  if (down == down_) return;
  down_ = down;
  setText(down ? DownText() : QString());
  setVisible(down);
  if (OnLinkChange) OnLinkChange(down);
}

}  // namespace talmaro
