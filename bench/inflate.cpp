// Deflate decoding throughput: the engine's own decoder against zlib's
// inflate on the same 10 MB stream, with the ratio of the two printed at
// the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/util/inflate.h"
#include "bench/ratio.h"

namespace {

using Bytes = std::vector<unsigned char>;

// 10 MB of text-like records with numbers and repeats, the kind of data
// project files hold; compressed once at zlib's default level.
const Bytes& plain() {
  static Bytes data = [] {
    std::mt19937 g(1);
    Bytes b;
    char line[96];
    while (b.size() < 10000000) {
      int n = std::snprintf(line, sizeof line, "ATOM  %5u  CA  %s A%4u    %8.3f%8.3f%8.3f  1.00%6.2f\n",
                            unsigned(g() % 99999), (g() % 2) ? "ALA" : "GLY",
                            unsigned(g() % 9999), (g() % 200000) / 1000.0 - 100,
                            (g() % 200000) / 1000.0 - 100, (g() % 200000) / 1000.0 - 100,
                            (g() % 10000) / 100.0);
      b.insert(b.end(), line, line + n);
    }
    b.resize(10000000);
    return b;
  }();
  return data;
}

const Bytes& deflated() {
  static Bytes z = [] {
    const Bytes& in = plain();
    z_stream s{};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, in.size()));
    s.next_in = const_cast<unsigned char*>(in.data());
    s.avail_in = unsigned(in.size());
    s.next_out = out.data();
    s.avail_out = unsigned(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
  }();
  return z;
}

void OwnInflate10MB(benchmark::State& state) {
  const Bytes& z = deflated();
  Bytes out(plain().size());
  for (auto _ : state) {
    size_t len = 0;
    if (inflateBuffer(z.data(), z.size(), out.data(), out.size(), &len, nullptr) != 0 ||
        len != out.size())
      state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(OwnInflate10MB)->Unit(benchmark::kMillisecond);

void ZlibInflate10MB(benchmark::State& state) {
  const Bytes& z = deflated();
  Bytes out(plain().size());
  for (auto _ : state) {
    z_stream s{};
    inflateInit2(&s, -15);
    s.next_in = const_cast<unsigned char*>(z.data());
    s.avail_in = unsigned(z.size());
    s.next_out = out.data();
    s.avail_out = unsigned(out.size());
    if (inflate(&s, Z_FINISH) != Z_STREAM_END) state.SkipWithError("decoding failed");
    inflateEnd(&s);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(ZlibInflate10MB)->Unit(benchmark::kMillisecond);

}  // namespace

using vkbbench::RatioReporter;

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  auto own = rep.ns.find("OwnInflate10MB"), zl = rep.ns.find("ZlibInflate10MB");
  if (own != rep.ns.end() && zl != rep.ns.end() && own->second > 0 && zl->second > 0) {
    const double mb = plain().size() / 1e6;
    std::printf("\nThroughput of 10 MB deflate stream (%zu bytes compressed):\n", deflated().size());
    std::printf("  %-30s %8.1f MB/s\n", "own decoder", mb / (own->second * 1e-9));
    std::printf("  %-30s %8.1f MB/s\n", "zlib inflate", mb / (zl->second * 1e-9));
    std::printf("  %-30s %8.2f   (target >= 0.5, aim 0.8)\n", "own / zlib throughput",
                zl->second / own->second);
  }
  benchmark::Shutdown();
  return 0;
}
