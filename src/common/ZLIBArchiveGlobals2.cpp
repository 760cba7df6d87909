/*
 * Packs and unpacks zlib streams on a QIODevice and computes CRC-32 over stretches of one. Both
 * stream classes pass data through one fixed buffer and a z_stream, and the base class keeps the
 * device position that each refill or flush returns to and then moves on. Compression takes any
 * number of Write calls, then one Finish, without which the output is incomplete. Decompression
 * pulls input as Read needs it and hands unread bytes back once the zlib stream ends. Stream
 * failures are thrown, while the CRC routine returns false.
 */
#include "common/ZLIBArchiveGlobals2.h"

#include <algorithm>
#include <limits>

#include "common/CRC.h"

namespace talmaro {

namespace {

QString ZLibText(const z_stream& zs, int code) {
  return QString::fromLatin1(zs.msg != nullptr ? zs.msg : zError(code));
}

// zlib counts in unsigned int; larger requests go in pieces of this size.
constexpr qint64 kMaxZChunk = std::numeric_limits<int>::max();

}  // namespace

// Level 0 still produces a valid zlib stream, made of stored blocks. Values without a case of
// their own, fcDefault among them, leave the choice to zlib.
int ZLibLevel(TFileCompressionLevel level) {
  switch (level) {
    case fcNone:
      return 0;
    case fcFastest:
      return 1;
    case fcMaximum:
      return 9;
    default:
      return Z_DEFAULT_COMPRESSION;
  }
}

// The start position is taken from the device here, so the caller must seek before constructing
// the stream.
TCustomZStream::TCustomZStream(QIODevice* strm)
    : strm_(strm), strmPos_(strm->pos()), buffer_(static_cast<std::size_t>(kZStreamBufferSize)) {}

void TCustomZStream::Progress() {
  if (OnProgress) OnProgress();
}

bool TCustomZStream::RestorePosition() { return strm_->pos() == strmPos_ || strm_->seek(strmPos_); }

// --- compression -------------------------------------------------------------

TZCompressionStream::TZCompressionStream(QIODevice* dest, TFileCompressionLevel level) : TCustomZStream(dest) {
  const int rc = deflateInit(&zstream_, ZLibLevel(level));
  if (rc != Z_OK) throw EZCompressionError(ZLibText(zstream_, rc));
  zstream_.next_out = reinterpret_cast<Bytef*>(buffer_.data());
  zstream_.avail_out = static_cast<uInt>(buffer_.size());
}

TZCompressionStream::~TZCompressionStream() { deflateEnd(&zstream_); }

void TZCompressionStream::Flush() {
  // avail_out is the room still free, so with 65000 of 65536 bytes free, 536 are waiting to be
  // written.
  const qint64 n = static_cast<qint64>(buffer_.size()) - zstream_.avail_out;
  if (n > 0) {
    if (!RestorePosition() || strm_->write(buffer_.data(), n) != n)
      throw EZCompressionError(QStringLiteral("write error"));
    strmPos_ += n;
  }
  zstream_.next_out = reinterpret_cast<Bytef*>(buffer_.data());
  zstream_.avail_out = static_cast<uInt>(buffer_.size());
  if (n > 0) Progress();
}

void TZCompressionStream::Write(const void* data, qint64 size) {
  if (finished_) throw EZCompressionError(QStringLiteral("stream already finished"));
  auto p = static_cast<const Bytef*>(data);
  while (size > 0) {
    const qint64 piece = std::min(size, kMaxZChunk);
    zstream_.next_in = const_cast<Bytef*>(p);
    zstream_.avail_in = static_cast<uInt>(piece);
    // deflate may stop with input left when the output buffer fills, so it is called until the
    // piece is consumed. Output that zlib still holds back comes with later calls or Finish.
    while (zstream_.avail_in > 0) {
      const int rc = deflate(&zstream_, Z_NO_FLUSH);
      if (rc == Z_STREAM_ERROR) throw EZCompressionError(ZLibText(zstream_, rc));
      if (zstream_.avail_out == 0) Flush();
    }
    p += piece;
    size -= piece;
  }
}

void TZCompressionStream::Finish() {
  if (finished_) return;
  zstream_.next_in = nullptr;
  zstream_.avail_in = 0;
  for (;;) {
    const int rc = deflate(&zstream_, Z_FINISH);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with a full output buffer only means that zlib needs room; the flush below
    // provides it and the loop goes on.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && zstream_.avail_out == 0)) throw EZCompressionError(ZLibText(zstream_, rc));
    if (zstream_.avail_out == 0) Flush();
  }
  Flush();
  finished_ = true;
}

// --- decompression -----------------------------------------------------------

TZDecompressionStream::TZDecompressionStream(QIODevice* source, qint64 inputLimit)
    : TCustomZStream(source), inputLeft_(inputLimit < 0 ? std::numeric_limits<qint64>::max() : inputLimit) {
  const int rc = inflateInit(&zstream_);
  if (rc != Z_OK) throw EZDecompressionError(ZLibText(zstream_, rc));
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&zstream_); }

qint64 TZDecompressionStream::Read(void* data, qint64 size) {
  if (ended_ || size <= 0) return 0;
  size = std::min(size, kMaxZChunk);
  zstream_.next_out = static_cast<Bytef*>(data);
  zstream_.avail_out = static_cast<uInt>(size);
  // When the last content byte exactly fills the caller's buffer, the loop can stop before zlib
  // has seen the stream's end. Only a further Read, returning 0, then checks the trailing checksum
  // and sets ended_.
  while (zstream_.avail_out > 0) {
    if (zstream_.avail_in == 0) {
      // Once the input limit is used up, want is 0 and the stream raises an error instead of
      // reading on into the data that follows.
      const qint64 want = std::min<qint64>(static_cast<qint64>(buffer_.size()), inputLeft_);
      const qint64 n = want > 0 && RestorePosition() ? strm_->read(buffer_.data(), want) : -1;
      if (n < 0) throw EZDecompressionError(QStringLiteral("read error"));
      if (n == 0) throw EZDecompressionError(QStringLiteral("unexpected end of compressed data"));
      strmPos_ += n;
      inputLeft_ -= n;
      zstream_.next_in = reinterpret_cast<Bytef*>(buffer_.data());
      zstream_.avail_in = static_cast<uInt>(n);
      Progress();
    }
    const int rc = inflate(&zstream_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ended_ = true;
      // Give back what was read beyond the stream.
      strmPos_ -= zstream_.avail_in;
      // If 65536 bytes were read and 100 remain unused, position and limit both go back by 100.
      inputLeft_ += zstream_.avail_in;
      zstream_.avail_in = 0;
      strm_->seek(strmPos_);
      break;
    }
    if (rc == Z_NEED_DICT) throw EZDecompressionError(ZLibText(zstream_, Z_DATA_ERROR));
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw EZDecompressionError(ZLibText(zstream_, rc));
    // No progress with input and room for output: the stream is unusable.
    if (rc == Z_BUF_ERROR && zstream_.avail_in > 0) throw EZDecompressionError(ZLibText(zstream_, rc));
  }
  return size - zstream_.avail_out;
}

// --- CRC ---------------------------------------------------------------------

std::uint32_t ZLBCrc32(std::uint32_t crc, const void* data, qint64 size) {
  return Crc32(crc, data, static_cast<std::size_t>(size));
}

bool DeviceCrc32(QIODevice& device, qint64 position, qint64 count, std::uint32_t& crc) {
  if (position < 0 || count < 0 || !device.seek(position)) return false;
  std::vector<char> chunk(static_cast<std::size_t>(std::min(count, kZStreamBufferSize * 4)) + 1);
  std::uint32_t c = 0;
  while (count > 0) {
    const qint64 n = device.read(chunk.data(), std::min<qint64>(count, static_cast<qint64>(chunk.size())));
    if (n <= 0) return false;
    c = ZLBCrc32(c, chunk.data(), n);
    count -= n;
  }
  // Set only on success, so a failed call leaves the caller's value alone. A count of 0 gives 0.
  crc = c;
  return true;
}

}  // namespace talmaro
