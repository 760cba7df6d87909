#pragma once
// The zlib stream pair and the CRC routines of the ZLB archive.
//
// Every compressed file and the compressed directory of an archive is one
// complete zlib stream (RFC 1950). The streams work on any QIODevice and
// keep a position of their own in it, restored before each access, so that
// the caller may use the device in between.

#include <zlib.h>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace talmaro {

// Error of the zlib streams, with zlib's own text.
class EZLibError : public std::runtime_error {
 public:
  explicit EZLibError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  QString Message() const { return message_; }

 private:
  QString message_;
};
class EZCompressionError : public EZLibError {
  using EZLibError::EZLibError;
};
class EZDecompressionError : public EZLibError {
  using EZLibError::EZLibError;
};

// Compression levels of the archive and the zlib level each stands for.
enum TFileCompressionLevel { fcNone, fcFastest, fcDefault, fcMaximum };
int ZLibLevel(TFileCompressionLevel level);

// Size of the buffers through which data moves.
constexpr qint64 kZStreamBufferSize = 65536;

class TCustomZStream {
 public:
  TCustomZStream(const TCustomZStream&) = delete;
  TCustomZStream& operator=(const TCustomZStream&) = delete;
  virtual ~TCustomZStream() = default;

  // Raised after each buffer moved to or from the underlying device.
  std::function<void()> OnProgress;

 protected:
  explicit TCustomZStream(QIODevice* strm);
  virtual void Progress();
  // Moves the device to this stream's own position.
  bool RestorePosition();

  QIODevice* strm_;
  qint64 strmPos_;
  z_stream zstream_{};
  std::vector<char> buffer_;
};

// Deflates what is written to it into Dest, in full buffers; Finish ends the
// zlib stream and writes the rest. Destroying an unfinished stream discards
// the pending output.
class TZCompressionStream final : public TCustomZStream {
 public:
  TZCompressionStream(QIODevice* dest, TFileCompressionLevel level);
  ~TZCompressionStream() override;

  void Write(const void* data, qint64 size);
  void Finish();
  qint64 TotalIn() const { return static_cast<qint64>(zstream_.total_in); }
  // Bytes of compressed output so far, written or waiting in the buffer.
  qint64 TotalOut() const { return static_cast<qint64>(zstream_.total_out); }

 private:
  void Flush();
  bool finished_ = false;
};

// Inflates one zlib stream read from Source, starting at the device's
// current position. At the end of the stream Source is moved back by the
// unread input so that it stands right after the stream. With InputLimit,
// no more than that many bytes are taken from Source.
class TZDecompressionStream final : public TCustomZStream {
 public:
  explicit TZDecompressionStream(QIODevice* source, qint64 inputLimit = -1);
  ~TZDecompressionStream() override;

  // Up to Size bytes; fewer only at the end of the zlib stream (0 after it).
  // A damaged stream, or a source that ends first, raises
  // EZDecompressionError.
  qint64 Read(void* data, qint64 size);
  bool AtEnd() const { return ended_; }
  qint64 TotalIn() const { return static_cast<qint64>(zstream_.total_in); }
  qint64 TotalOut() const { return static_cast<qint64>(zstream_.total_out); }

 private:
  qint64 inputLeft_;
  bool ended_ = false;
};

// The archive's CRC-32 (the common one of zlib and IEEE 802.3), carried from
// one chunk to the next; start with 0.
std::uint32_t ZLBCrc32(std::uint32_t crc, const void* data, qint64 size);

// CRC-32 of Count bytes of Device from Position, read in chunks. False when
// the device cannot be positioned or ends first.
bool DeviceCrc32(QIODevice& device, qint64 position, qint64 count, std::uint32_t& crc);

}  // namespace talmaro
