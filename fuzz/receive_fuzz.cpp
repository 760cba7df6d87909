// Fuzzes the receive path of the controller link: the bytes of a TCP stream
// are split into lines, unscrambled and dispatched to handlers that read
// their fields to the end. The same bytes are also taken as a plain message
// and sent through a valid frame, so that every reply word and its handler
// is reached, and as VU and protection datagrams.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "HexCodec.h"
#include "LineFraming.h"
#include "ProgramPaths.h"
#include "uNetwork.h"

using namespace talmaro;

namespace {

TdmNetwork* gLink = nullptr;
unsigned long long sink = 0;

void ReadAll(int, QByteArrayView fields) {
  // What a handler does: read fields from the front until none is left.
  while (!fields.isEmpty()) {
    sink += static_cast<unsigned>(TakeHexWord(fields));
    sink += static_cast<unsigned>(TakeHexByte(fields));
    sink += static_cast<unsigned>(HexToBytes(fields).size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", QDir(folder.path()).filePath("config").toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  SetProgramFilePath(QDir(folder.path()).filePath("TalmaroLVC"));
  static QCoreApplication app(*argc, *argv);
  gLink = new TdmNetwork(QString(), "CLIENT", 0);
  gLink->ClockSetter = [](const QDateTime&) { return true; };
  for (int i = 0; i < rwReplyWordCount; ++i) gLink->SetReplyHook(i, ReadAll);
  gLink->SetVuLevelsHook([](QByteArrayView t) { sink += static_cast<unsigned long long>(t.size()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  // As a TCP stream from the controller.
  TLineBuffer lines;
  QByteArray line;
  lines.Append(bytes);
  while (lines.NextLine(line)) gLink->ipwIPPortDataIn(line);
  if (lines.Pending() > 0) {
    // The rest of a stream that ends without a line end.
    lines.Append("\n");
    while (lines.NextLine(line)) gLink->ipwIPPortDataIn(line);
  }

  // As the plain text of a message that passed its checksum.
  const QByteArray framed = "Q" + ScrambleLineWithKey(bytes, static_cast<int>(size % 255) + 1);
  gLink->ipwIPPortDataIn(framed);
  if (UnscrambleLine(QByteArrayView(framed).sliced(1)).size() != ((bytes.size() + 1) / 2) * 2) std::abort();

  // As datagrams.
  gLink->ipwMCastDataIn(bytes.toByteArray(), QString());
  gLink->ipwDEMODataIn(QByteArray("MXPROT") + bytes.toByteArray());
  return 0;
}
