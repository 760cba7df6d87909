/*
 * Runs a digest of any supported algorithm through one THashState, chosen by identifier in
 * NewState. A context goes through DigestInit, any number of DigestUpdate calls and one
 * DigestFinal, which hands out the text and frees the state; after that it needs a new DigestInit.
 * The string and file functions wrap this sequence around a local context, whose destructor frees
 * the state when a step fails midway. Failures come back as result codes, and hex is written only
 * on success.
 */
#include "common/CryptoAPI.h"

#include <QFile>
#include <memory>
#include <vector>

#include "common/CRC.h"
#include "common/CryptoUtils.h"
#include "common/Gost.h"
#include "common/HAVAL.h"
#include "common/HexCodec.h"
#include "common/MD.h"
#include "common/RIPEMD.h"
#include "common/SHA.h"
#include "common/Tiger.h"

namespace talmaro {

namespace {

std::unique_ptr<THashState> NewState(int id) {
  switch (id) {
    case kDigestMD2:
      return NewMD2State();
    case kDigestMD4:
      return NewMD4State();
    case kDigestMD5:
      return NewMD5State();
    case kDigestCrc32Bzip2:
      return NewCrc32Bzip2State();
    case kDigestCrc32:
      return NewCrc32State();
    case kDigestAdler32:
      return NewAdler32State();
    case kDigestGost:
      return NewGostState();
    case kDigestHAVAL128:
      return NewHAVALState(128);
    case kDigestHAVAL160:
      return NewHAVALState(160);
    case kDigestHAVAL192:
      return NewHAVALState(192);
    case kDigestHAVAL224:
      return NewHAVALState(224);
    case kDigestHAVAL256:
      return NewHAVALState(256);
    case kDigestSHA1:
      return NewSHA1State();
    case kDigestSHA256:
      return NewSHA256State();
    case kDigestSHA384:
      return NewSHA384State();
    case kDigestSHA512:
      return NewSHA512State();
    case kDigestTiger128:
      return NewTigerState(128);
    case kDigestTiger160:
      return NewTigerState(160);
    case kDigestTiger192:
      return NewTigerState(192);
    case kDigestRIPEMD128:
      return NewRIPEMD128State();
    case kDigestRIPEMD160:
      return NewRIPEMD160State();
    default:
      return nullptr;
  }
}

// Relies on the identifiers running without a gap from 257 to 277; a new one must extend this
// range and get its case in NewState.
bool KnownAlgorithm(int id) { return id >= kDigestMD2 && id <= kDigestRIPEMD160; }

THashState* StateOf(const TDigestContext* context) { return static_cast<THashState*>(context->State); }

void ReleaseState(TDigestContext* context) {
  // State is a void pointer, so the delete must go through THashState, whose virtual destructor
  // reaches the algorithm's own class.
  delete StateOf(context);
  // Cleared so that a later release deletes nothing twice and later calls can answer
  // kDigestNoState.
  context->State = nullptr;
}

// Blocks in which files are read.
constexpr qint64 kFileBlock = 65536;

}  // namespace

TDigestContext::~TDigestContext() { ReleaseState(this); }

int DigestInit(TDigestContext* context, int algorithmId) {
  if (context == nullptr) return kDigestNoContext;
  // Lets a context be used again: a digest left unfinished is dropped here, not leaked.
  ReleaseState(context);
  // Stored before the identifier is checked, so after a failed start DigestUpdate and DigestFinal
  // answer kDigestUnknownAlgorithm too, not kDigestNoState.
  context->AlgorithmId = algorithmId;
  std::unique_ptr<THashState> state = NewState(algorithmId);
  if (!state) return kDigestUnknownAlgorithm;
  const bool threePasses = (algorithmId >= kDigestHAVAL128 && algorithmId <= kDigestHAVAL256) ||
                           (algorithmId >= kDigestTiger128 && algorithmId <= kDigestTiger192);
  context->Passes = threePasses ? 3 : 0;
  context->State = state.release();
  return kDigestOk;
}

int DigestUpdate(TDigestContext* context, const void* data, std::size_t length) {
  if (context == nullptr) return kDigestNoContext;
  if (!KnownAlgorithm(context->AlgorithmId)) return kDigestUnknownAlgorithm;
  if (context->State == nullptr) return kDigestNoState;
  // An empty piece never reaches the algorithm, so a null pointer with length 0 is accepted.
  if (length > 0) StateOf(context)->Update(static_cast<const std::uint8_t*>(data), length);
  return kDigestOk;
}

int DigestFinal(TDigestContext* context, QString& hex) {
  if (context == nullptr) return kDigestNoContext;
  if (!KnownAlgorithm(context->AlgorithmId)) {
    ReleaseState(context);
    return kDigestUnknownAlgorithm;
  }
  // Also the answer to a second DigestFinal, since the first one released the state.
  if (context->State == nullptr) return kDigestNoState;
  const std::string digest = StateOf(context)->Final();
  ReleaseState(context);
  hex = QString::fromLatin1(digest.data(), static_cast<qsizetype>(digest.size()));
  return kDigestOk;
}

int StringDigest(int algorithmId, QByteArrayView bytes, QString& hex) {
  TDigestContext context;
  int result = DigestInit(&context, algorithmId);
  if (result == kDigestOk) result = DigestUpdate(&context, bytes.data(), static_cast<std::size_t>(bytes.size()));
  if (result == kDigestOk) result = DigestFinal(&context, hex);
  return result;
}

int StringDigest(int algorithmId, const QString& text, QString& hex) {
  // The view does not own its bytes. If ToAnsi answers a temporary, it lives until this statement
  // ends, so the digest has to be finished within it.
  return StringDigest(algorithmId, QByteArrayView(ToAnsi(text)), hex);
}

int StringDigest(int algorithmId, const char* text, QString& hex) {
  // The view ends at the first zero byte; data that may contain one belongs in the QByteArrayView
  // overload.
  return StringDigest(algorithmId, QByteArrayView(text), hex);
}

qint64 FileSizeOf(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return file.size();
}

bool DigestFileRange(TDigestContext* context, const QString& fileName, qint64 startOffset, qint64 endOffset) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || startOffset < 0 || !file.seek(startOffset)) return false;
  qint64 remaining = endOffset - startOffset;
  if (remaining <= 0) return false;
  // Sized to the smaller of range and block, so a 100-byte file takes a 100-byte buffer.
  std::vector<char> buffer(static_cast<std::size_t>(std::min(remaining, kFileBlock)));
  while (remaining > 0) {
    // May return fewer bytes than asked for, so the loop counts what arrived. A range of 150000
    // bytes is read in at least three steps: 65536, 65536 and 18928.
    const qint64 n = file.read(buffer.data(), std::min(remaining, kFileBlock));
    // A failed read is not the end of the data: the digest of the bytes read
    // so far must not pass for the file's.
    if (n <= 0) return false;
    if (DigestUpdate(context, buffer.data(), static_cast<std::size_t>(n)) != kDigestOk) return false;
    remaining -= n;
  }
  return true;
}

int FileDigest(int algorithmId, const QString& fileName, QString& hex) {
  // The size taken here fixes the range: bytes appended afterwards are not digested, and a file
  // that shrinks meanwhile ends in kDigestFileNotRead. A file that cannot be opened is reported
  // ahead of an unknown algorithm.
  const qint64 size = FileSizeOf(fileName);
  if (size < 0) return kDigestFileNotOpened;
  TDigestContext context;
  int result = DigestInit(&context, algorithmId);
  if (result != kDigestOk) return result;
  if (!DigestFileRange(&context, fileName, 0, size)) return kDigestFileNotRead;
  return DigestFinal(&context, hex);
}

}  // namespace talmaro
