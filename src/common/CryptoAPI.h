#pragma once
// Message digests and checksums behind one interface: name an algorithm by
// its identifier, feed bytes, receive the result as lowercase hexadecimal
// digits (two per byte, no separators).
//
//   TDigestContext ctx;
//   if (DigestInit(&ctx, kDigestMD5) == kDigestOk) {
//     DigestUpdate(&ctx, data, size);
//     DigestFinal(&ctx, hex);
//   }
//
// Results are plain codes (kDigestOk and the others below); after a failure
// the Hex argument keeps its previous value.

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace talmaro {

// Algorithm identifiers and the digest each gives.
enum : int {
  kDigestMD2 = 257,         // RFC 1319, 32 digits
  kDigestMD4 = 258,         // RFC 1320, 32 digits
  kDigestMD5 = 259,         // RFC 1321, 32 digits
  kDigestCrc32Bzip2 = 260,  // polynomial 04C11DB7 not reflected; bytes of the CRC, low byte first
  kDigestCrc32 = 261,       // zlib / IEEE 802.3; bytes of the CRC, low byte first
  kDigestAdler32 = 262,     // RFC 1950; the value, most significant digit first
  kDigestGost = 263,        // GOST R 34.11-94, test parameters, 64 digits
  kDigestHAVAL128 = 264,    // HAVAL, 3 passes
  kDigestHAVAL160 = 265,
  kDigestHAVAL192 = 266,
  kDigestHAVAL224 = 267,
  kDigestHAVAL256 = 268,
  kDigestSHA1 = 269,  // FIPS 180-2
  kDigestSHA256 = 270,
  kDigestSHA384 = 271,
  kDigestSHA512 = 272,
  kDigestTiger128 = 273,  // Tiger, 3 passes, padding 0x01; each word most significant byte first
  kDigestTiger160 = 274,
  kDigestTiger192 = 275,
  kDigestRIPEMD128 = 276,
  kDigestRIPEMD160 = 277,
};

// Result codes.
enum : int {
  kDigestOk = 0,
  kDigestUnknownAlgorithm = 1,
  kDigestNoContext = 2,
  kDigestNoState = 3,
  kDigestFileNotRead = 4,
  kDigestFileNotOpened = 5,
};

// One digest in progress; the caller keeps it for the duration of one
// digest. State is owned by the context between DigestInit and DigestFinal.
struct TDigestContext {
  void* State = nullptr;
  std::int32_t AlgorithmId = 0;
  std::int32_t Passes = 0;  // 3 for HAVAL and Tiger

  TDigestContext() = default;
  ~TDigestContext();  // releases a state that DigestFinal never took
  TDigestContext(const TDigestContext&) = delete;
  TDigestContext& operator=(const TDigestContext&) = delete;
};

// 0 with the working state set up; 1 for an identifier outside the table
// (nothing allocated); 2 without context.
int DigestInit(TDigestContext* context, int algorithmId);
// 0, 1, 2, or 3 when the context holds no working state.
int DigestUpdate(TDigestContext* context, const void* data, std::size_t length);
// Completes the digest into Hex and releases the working state: 0, 1, 2, or
// 3 when the context holds no working state.
int DigestFinal(TDigestContext* context, QString& hex);

// The digest of a single-byte text (Latin-1; other characters count as '?').
int StringDigest(int algorithmId, const QString& text, QString& hex);
int StringDigest(int algorithmId, QByteArrayView bytes, QString& hex);
int StringDigest(int algorithmId, const char* text, QString& hex);

// The digest of a whole file: 5 when it cannot be opened, 4 when it is not
// read to its end (an empty file counts as such: nothing was fed).
int FileDigest(int algorithmId, const QString& fileName, QString& hex);

// Size of the file in bytes, -1 when it cannot be opened for reading.
qint64 FileSizeOf(const QString& fileName);

// Feeds bytes StartOffset .. EndOffset - 1 of the file to the context. True
// when all of them were fed; false when the file cannot be opened or
// positioned, when a read fails, or when the file ends first (also at once,
// for a range of no bytes).
bool DigestFileRange(TDigestContext* context, const QString& fileName, qint64 startOffset, qint64 endOffset);

}  // namespace talmaro
