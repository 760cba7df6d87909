#include "udmVuMeters.h"

#include "uNetwork.h"

namespace talmaro {

TdmVuMeters* dmVuMeters = nullptr;

TdmVuMeters::TdmVuMeters() {
  if (!dmVuMeters) dmVuMeters = this;
}

TdmVuMeters::~TdmVuMeters() {
  if (dmVuMeters == this) dmVuMeters = nullptr;
}

void TdmVuMeters::ReceiveLevels(QByteArrayView text) {
  if (busy_) {
    ++dropped_;
    return;
  }
  ApplyLevels(text);
}

void TdmVuMeters::ApplyLevels(QByteArrayView text) {
  busy_ = true;
  ++received_;
  lastText_ = text.toByteArray();
  busy_ = false;
}

void RouteVuLevelsToMeters(TdmNetwork& link) {
  link.SetVuLevelsHook([](QByteArrayView text) {
    if (dmVuMeters) dmVuMeters->ReceiveLevels(text);
  });
}

}  // namespace talmaro
