// Hex codec throughput beside a plain byte-to-hex loop over the same data.

#include <benchmark/benchmark.h>

#include <QByteArray>

#include "common/HexCodec.h"

namespace {

// Fills the buffer with a fixed pattern, so every run and every benchmark sees the same data. 131
// is odd, so any 256 bytes in a row hold each value once: i = 0, 1, 2 give 17, 148, 23.
QByteArray Payload(int size) {
  QByteArray b(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 131 + 17) & 0xFF);
  return b;
}

void PlainEncode(benchmark::State& state) {
  const QByteArray in = Payload(static_cast<int>(state.range(0)));
  static const char digits[] = "0123456789ABCDEF";
  for (auto _ : state) {
    QByteArray out(in.size() * 2, Qt::Uninitialized);
    char* d = out.data();
    for (char c : in) {
      // Where char is signed, a byte such as 148 would be negative and so would its shifted index
      // into digits.
      const auto u = static_cast<unsigned char>(c);
      *d++ = digits[u >> 4];
      *d++ = digits[u & 15];
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Rates count raw bytes, not hex digits, here and in the decoders, so all the figures compare.
  state.SetBytesProcessed(state.iterations() * in.size());
}

void CodecEncode(benchmark::State& state) {
  const QByteArray in = Payload(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QByteArray out = talmaro::StrToHex(QByteArrayView(in));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * in.size());
}

void CodecEncodeFields(benchmark::State& state) {
  // The way messages are built: one word field at a time.
  const int words = static_cast<int>(state.range(0)) / 2;
  for (auto _ : state) {
    QByteArray out;
    out.reserve(words * 4);
    // The mask keeps the value within four digits; 524,288 words run through the 65,536 values
    // eight times.
    for (int i = 0; i < words; ++i) talmaro::AppendHexTo(out, i & 0xFFFF, 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * words * 2);
}

void PlainDecode(benchmark::State& state) {
  const QByteArray hex = talmaro::StrToHex(QByteArrayView(Payload(static_cast<int>(state.range(0)))));
  for (auto _ : state) {
    QByteArray out(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i) {
      // Setting bit 0x20 folds upper case to lower, so 'A' and 'a' both give 10. Nothing is
      // checked: the input must be hex digits.
      auto v = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
      out[i] = static_cast<char>(v(hex[2 * i]) << 4 | v(hex[2 * i + 1]));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * hex.size() / 2);
}

void CodecDecodeBytes(benchmark::State& state) {
  const QByteArray hex = talmaro::StrToHex(QByteArrayView(Payload(static_cast<int>(state.range(0)))));
  for (auto _ : state) {
    // Taking digits shortens the view, not hex, so each iteration needs a new one.
    QByteArrayView s(hex);
    unsigned sum = 0;
    while (!s.isEmpty()) sum += static_cast<unsigned>(talmaro::TakeHexByte(s));
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * hex.size() / 2);
}

void CodecDecodeWords(benchmark::State& state) {
  const QByteArray hex = talmaro::StrToHex(QByteArrayView(Payload(static_cast<int>(state.range(0)))));
  for (auto _ : state) {
    QByteArrayView s(hex);
    unsigned sum = 0;
    while (!s.isEmpty()) sum += static_cast<unsigned>(talmaro::TakeHexWord(s));
    // Using the sum keeps the compiler from dropping the decoding.
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * hex.size() / 2);
}

}  // namespace

// One size for all: 1,048,576 raw bytes, or 2,097,152 hex digits.
BENCHMARK(PlainEncode)->Arg(1 << 20);
BENCHMARK(CodecEncode)->Arg(1 << 20);
BENCHMARK(CodecEncodeFields)->Arg(1 << 20);
BENCHMARK(PlainDecode)->Arg(1 << 20);
BENCHMARK(CodecDecodeBytes)->Arg(1 << 20);
BENCHMARK(CodecDecodeWords)->Arg(1 << 20);

BENCHMARK_MAIN();
