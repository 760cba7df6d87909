// The setup program's tasks on the controller link: the role words of its
// sessions and the handful of commands it sends.

#include "control/core/LinkLog.h"
#include "control/core/uNetwork.h"

namespace talmaro {

namespace {

// Narrows to one byte, so 256 would become 0, and hands SendFields a HexValue instead of a plain
// int.
inline HexValue Byte(int v) { return HexValue(static_cast<std::uint8_t>(v)); }

}  // namespace

bool TdmNetwork::OpenConfigSession() {
  // The word is set before connecting. On a link that is already open, only the word changes and
  // nothing is reconnected.
  helloWord_ = "CLCONFIG";
  if (!IsOpen()) SetConnected(true);
  return true;
}

bool TdmNetwork::OpenUpgradeSession() {
  helloWord_ = "FIUPGRADE";
  if (!IsOpen()) SetConnected(true);
  return true;
}

bool TdmNetwork::Reconnect(const QString& host, quint16 port) {
  SetConnected(false);
  host_ = host;
  port_ = port;
  return Reconnect();
}

bool TdmNetwork::RequestHardware() { return SendFields({"HARDWARE", 0}); }

bool TdmNetwork::SendActiveConfig(bool flag) { return SendFields({"ACTIVECFG", Byte(0), flag}); }

bool TdmNetwork::SendActivateNewConfig(bool skipNoScan) {
  if (!IsOpen()) {
    qCWarning(lcLink) << "ACTIVENEWCFG not sent: no connection to" << host_;
    return false;
  }
  // The flag works in reverse: false sends NOSCAN first. That result is dropped, so the return
  // value tells only about ACTIVENEWCFG.
  if (!skipNoScan) SendFields({"NOSCAN", 0});
  return SendFields({"ACTIVENEWCFG", 0});
}

bool TdmNetwork::SendCancelNewConfig(bool skipNoScan) {
  if (!IsOpen()) {
    qCWarning(lcLink) << "CANCELNEWCFG not sent: no connection to" << host_;
    return false;
  }
  // NOSCAN carries 1 here, where activating sends 0.
  if (!skipNoScan) SendFields({"NOSCAN", 1});
  return SendFields({"CANCELNEWCFG", 0});
}

bool TdmNetwork::SendUpdateDBBroadcast() { return SendFields({"BXALL1", Byte(0), "UPDATEDB"}); }

// Each tag other than -1 adds its low byte as two hex digits, so 0x112 adds 12. With no usable tag
// nothing is sent and the result is false.
bool TdmNetwork::SendReload(const QList<int>& tags) {
  QByteArray hex;
  for (int tag : tags)
    if (tag != -1) AppendHexTo(hex, tag & 0xFF, 2);
  if (hex.isEmpty()) return false;
  return SendWordHex("RELOAD", hex);
}

}  // namespace talmaro
