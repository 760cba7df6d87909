#pragma once
// The keep-alive watcher of the controller link held while a window does
// long work (transfers, talking to the book and the controller), so that
// the silence is not taken for a lost link; given back however it ends.

#include "control/core/uNetwork.h"

namespace talmaro {

class TKeepAliveHold {
 public:
  // Link may be null (offline): nothing is held.
  explicit TKeepAliveHold(TdmNetwork* link) : link_(link) {
    if (link_) link_->SetKeepAliveHold(true);
  }
  ~TKeepAliveHold() {
    if (link_) link_->SetKeepAliveHold(false);
  }
  TKeepAliveHold(const TKeepAliveHold&) = delete;
  TKeepAliveHold& operator=(const TKeepAliveHold&) = delete;

 private:
  TdmNetwork* link_;
};

}  // namespace talmaro
