#pragma once
// The line of an operator's dialog that works live on the controller (gain
// control, the DSP editors) and says, from the moment it opens, that the
// controller cannot be reached: the operator knows before working in vain.
// It follows the link while the dialog is open and hides once the link is
// back.

#include <QLabel>
#include <functional>

namespace talmaro {

class TdmNetwork;

class TLinkDownNotice : public QLabel {
 public:
  // Network may be null (offline: nothing is ever said).
  TLinkDownNotice(TdmNetwork* network, QWidget* parent);

  // The link is down now: nothing the dialog sends would go.
  bool LinkDown() const;
  // Asked as the operator confirms: while the link is down the link logs
  // and reports the refusal of What (the status bar), the line says that
  // nothing was sent and what stays, and the answer is true (the dialog
  // stays open).
  bool Refuses(const char* what);
  // Called with the link's state each time it changes.
  std::function<void(bool down)> OnLinkChange;

  static QString DownText();
  static QString RefusedText();

 private:
  void Follow();

  TdmNetwork* network_;
  bool down_ = false;
};

}  // namespace talmaro
