// Fuzzes the reading of the audio server's messages: the bytes are loaded
// into every message class, as the client loads the data block it was sent.
// A message cut short or of a wrong tag must be refused; nothing may be read
// outside the bytes.

#include <cstddef>
#include <cstdint>

#include "control/audio/AudioMessages.h"

using namespace talmaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TTransmission_ID_Channel id;
  TTransmission_Channel_Params params;
  TTransmission_Channel_Connection connection;
  TTransmission_Device_Volume volume;
  TTransmission_Packets_Channel packets;
  TTransmission_Channel_IsConnected connected;
  TTransmission_Last_Error lastError;
  TTransmissionLibraryStringListValues list;
  TComm* all[] = {&id, &params, &connection, &volume, &packets, &connected, &lastError, &list};
  for (TComm* m : all) {
    if (m->LoadFromStream(bytes)) (void)m->ToText().size();
  }
  return 0;
}
