// Speed of the base value types against the standard library: KivString
// append, compare and copy, and GVector append. Prints the timings and then
// the ratios of each pair; the targets are read off the ratios, nothing here
// fails a build.
#include <benchmark/benchmark.h>
#include <malloc.h>  // for mallopt

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "bench/ratio.h"

namespace {

constexpr int kAppends = 1 << 16;

void KivStringAppendByte(benchmark::State& st) {
  for (auto _ : st) {
    KivString s("");
    for (int i = 0; i < kAppends; ++i) s.append(char('a' + (i & 15)));
    benchmark::DoNotOptimize(s.data());
  }
}
void StdStringAppendByte(benchmark::State& st) {
  for (auto _ : st) {
    std::string s;
    for (int i = 0; i < kAppends; ++i) s.push_back(char('a' + (i & 15)));
    benchmark::DoNotOptimize(s.data());
  }
}

void KivStringCompare(benchmark::State& st) {
  KivString a(4096, 'x'), b(4096, 'x');
  b.chars()[4095] = 'y';
  for (auto _ : st) benchmark::DoNotOptimize(a < b);
}
void StdStringCompare(benchmark::State& st) {
  std::string a(4096, 'x'), b(4096, 'x');
  b[4095] = 'y';
  for (auto _ : st) benchmark::DoNotOptimize(a < b);
}

// Copying shares the payload, so the cost must not depend on the length.
void KivStringCopy(benchmark::State& st) {
  KivString src(int(st.range(0)), 'x');
  for (auto _ : st) {
    KivString copy(src);
    benchmark::DoNotOptimize(copy.data());
  }
}
void StdStringCopy(benchmark::State& st) {
  std::string src(size_t(st.range(0)), 'x');
  for (auto _ : st) {
    std::string copy(src);
    benchmark::DoNotOptimize(copy.data());
  }
}

// Appends of ints and of doubles. With int elements every store may alias
// the payload's int32 count, so the compiler keeps the count in memory
// across appends; doubles show the container without that effect.
template <class T>
void GVectorAppend(benchmark::State& st) {
  for (auto _ : st) {
    GVector<T> v;
    for (int i = 0; i < kAppends; ++i) v.append(T(i));
    benchmark::DoNotOptimize(v.data());
  }
}
template <class T>
void StdVectorAppend(benchmark::State& st) {
  for (auto _ : st) {
    std::vector<T> v;
    for (int i = 0; i < kAppends; ++i) v.push_back(T(i));
    benchmark::DoNotOptimize(v.data());
  }
}

BENCHMARK(KivStringAppendByte);
BENCHMARK(StdStringAppendByte);
BENCHMARK(KivStringCompare);
BENCHMARK(StdStringCompare);
BENCHMARK(KivStringCopy)->Arg(8)->Arg(1 << 20);
BENCHMARK(StdStringCopy)->Arg(8)->Arg(1 << 20);
BENCHMARK_TEMPLATE(GVectorAppend, int);
BENCHMARK_TEMPLATE(StdVectorAppend, int);
BENCHMARK_TEMPLATE(GVectorAppend, double);
BENCHMARK_TEMPLATE(StdVectorAppend, double);

}  // namespace

using vkbbench::RatioReporter;
using vkbbench::ratio;

int main(int argc, char** argv) {
  // Keep large blocks on the heap and the heap untrimmed, so that every run
  // measures the containers rather than page faults from glibc handing
  // memory back to the system between iterations.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nRatios:\n");
  ratio(rep, "KivString append byte / std::string", "KivStringAppendByte",
        "StdStringAppendByte", "<= 1.5");
  ratio(rep, "GVector<int> append / std::vector", "GVectorAppend<int>",
        "StdVectorAppend<int>", "<= 1.5");
  ratio(rep, "GVector<double> append / std::vector", "GVectorAppend<double>",
        "StdVectorAppend<double>", "<= 1.5");
  ratio(rep, "KivString compare / std::string", "KivStringCompare", "StdStringCompare",
        "informative");
  ratio(rep, "KivString copy 1 MB / copy 8 bytes", "KivStringCopy/1048576",
        "KivStringCopy/8", "about 1");
  ratio(rep, "std::string copy 1 MB / copy 8 bytes", "StdStringCopy/1048576",
        "StdStringCopy/8", "informative");
  benchmark::Shutdown();
  return 0;
}
