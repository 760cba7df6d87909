/*
 * Defines the one logging category that the transfer code writes to.
 */
#include "transfer/TransferLog.h"

namespace talmaro {

Q_LOGGING_CATEGORY(lcTransfer, "talmaro.transfer")

}  // namespace talmaro
