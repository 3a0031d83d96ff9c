// The block compressor against zstd at level 3 on the same 10 MB of 4-byte
// records: compression and decompression times, the sizes, and the ratios
// of the times measured in the same run.
#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cstdio>
#include <vector>

#include "base/io/memcompress.h"
#include "base/values/kivstring.h"
#include "bench/ratio.h"

namespace {

// 10 MB of 4-byte records drawn from a skewed set of 300 values, the shape
// of the view snapshots the compressor stores.
const std::vector<int>& snapshotRecords() {
  // Built once, on the first call, and then shared by the four benchmarks, so both compressors
  // work on identical bytes.
  static std::vector<int> r = [] {
    std::vector<int> v(10 * 1024 * 1024 / 4);
    unsigned x = 12345;
    // The unsigned arithmetic wraps modulo 2^32 by definition, and the seed is fixed, so each run
    // of the program sees the same records.
    for (auto& e : v) {
      x = x * 1103515245u + 12345u;
      // Takes the high bits because the low bits of such a generator repeat with short periods; k
      // lies in 0 to 999.
      unsigned k = (x >> 16) % 1000;
      // About 70% of the records fall on ten values and the rest spread over 300: k = 123 gives 3
      // * 7919 = 23757, k = 705 gives 105 * 7919 = 831495. The largest, 299 * 7919, fits an int
      // easily.
      e = int(k < 700 ? k % 10 : k % 300) * 7919;
    }
    return v;
  }();
  return r;
}

size_t inputBytes() { return snapshotRecords().size() * sizeof(int); }

void MemCompressCompress(benchmark::State& st) {
  const std::vector<int>& r = snapshotRecords();
  size_t size = 0;
  for (auto _ : st) {
    // The returned block is created and destroyed inside the timed loop, whereas the zstd loop
    // writes into one buffer allocated beforehand.
    KivString block = MemCompress::compress(int(r.size()), r.data(), 4, 0, 4);
    benchmark::DoNotOptimize(block.data());
    size = size_t(block.length());
  }
  // Input over output, so a larger number means a smaller block.
  st.counters["ratio"] = double(inputBytes()) / double(size);
}

void MemCompressDecompress(benchmark::State& st) {
  const std::vector<int>& r = snapshotRecords();
  // Compressed once outside the loop, so only decoding is timed.
  KivString block = MemCompress::compress(int(r.size()), r.data(), 4, 0, 4);
  std::vector<int> out(r.size());
  for (auto _ : st) {
    bool ok = MemCompress::decompress(block, int(r.size()), out.data(), 4, 0, 4);
    benchmark::DoNotOptimize(out.data());
    if (!ok) st.SkipWithError("decoding failed");
  }
  // Compared after the loop to keep the check out of the timing; it sees the output of the last
  // pass.
  if (out != r) st.SkipWithError("decoded records differ");
}

// Needs a buffer of at least ZSTD_compressBound bytes. Returns a copy cut to the compressed
// length, or an empty vector on error.
std::vector<char> zstdFrame(ZSTD_CCtx* cctx, std::vector<char>& buffer) {
  const std::vector<int>& r = snapshotRecords();
  size_t n = ZSTD_compressCCtx(cctx, buffer.data(), buffer.size(), r.data(), inputBytes(), 3);
  if (ZSTD_isError(n)) return {};
  return std::vector<char>(buffer.begin(), buffer.begin() + long(n));
}

void ZstdCompress(benchmark::State& st) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  std::vector<char> buffer(ZSTD_compressBound(inputBytes()));
  size_t size = 0;
  for (auto _ : st) {
    size = ZSTD_compressCCtx(cctx, buffer.data(), buffer.size(), snapshotRecords().data(),
                             inputBytes(), 3);
    benchmark::DoNotOptimize(buffer.data());
    if (ZSTD_isError(size)) st.SkipWithError("compression failed");
  }
  ZSTD_freeCCtx(cctx);
  st.counters["ratio"] = double(inputBytes()) / double(size);
}

void ZstdDecompress(benchmark::State& st) {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  std::vector<char> buffer(ZSTD_compressBound(inputBytes()));
  std::vector<char> frame = zstdFrame(cctx, buffer);
  ZSTD_freeCCtx(cctx);
  ZSTD_DCtx* dctx = ZSTD_createDCtx();
  std::vector<int> out(snapshotRecords().size());
  for (auto _ : st) {
    size_t n = ZSTD_decompressDCtx(dctx, out.data(), inputBytes(), frame.data(), frame.size());
    benchmark::DoNotOptimize(out.data());
    // An error code from zstd is also a size_t different from the input size, so this one test
    // covers errors and short output, including an empty frame.
    if (n != inputBytes()) st.SkipWithError("decoding failed");
  }
  ZSTD_freeDCtx(dctx);
}

// The ratio calls in main look results up by these function names, so a rename has to be made in
// both places.
BENCHMARK(MemCompressCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(ZstdCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(MemCompressDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(ZstdDecompress)->Unit(benchmark::kMillisecond);

}  // namespace

using vkbbench::RatioReporter;
using vkbbench::ratio;

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nRatios of times, 10 MB of 4-byte records:\n");
  ratio(rep, "compress: MemCompress / zstd level 3", "MemCompressCompress", "ZstdCompress",
        "<= 1");
  ratio(rep, "decompress: MemCompress / zstd level 3", "MemCompressDecompress", "ZstdDecompress",
        "<= 1");
  benchmark::Shutdown();
  return 0;
}
