// Array built-in functions against numpy on the same 10^6 values, as ratios
// in one run: Sort(R) against numpy.sort, Histogram(R 0. 1. 0.001) against
// numpy.histogram with the same 1000 bins, and Unique(I sort) of integers
// drawn from 10^5 distinct values against numpy.unique. Sum, Max, Mean and
// Normalize of the 10^6 reals are reported in milliseconds a call (numpy's
// vector code is no goal there; the target is 3 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/benchlines.h"
#include "bench/ratio.h"

namespace {

// Sizes both raw files and the shell arrays, and is also the element count that the Sort check and
// its numpy peer are held to.
const int kValues = 1000000;
const int kDistinct = 100000;

// Filled by startShell in main. makeData and peerRun build their paths from it, so neither may run
// earlier.
std::string home;

// The same values on both sides: uniform reals in [0, 1) and integers in
// [0, kDistinct), written raw for numpy and put into the shell arrays R and I.
bool makeData() {
  // The fixed seed gives the same engine output on each run. All reals are drawn before the first
  // integer, so changing kValues also changes the integers.
  std::mt19937_64 rng(20270101);
  std::uniform_real_distribution<double> real(0.0, 1.0);
  std::uniform_int_distribution<int> whole(0, kDistinct - 1);
  std::vector<double> r(kValues);
  std::vector<int> ints(kValues);
  for (int i = 0; i < kValues; i++) r[i] = real(rng);
  for (int i = 0; i < kValues; i++) ints[i] = whole(rng);
  std::FILE* f = std::fopen((home + "/r.bin").c_str(), "wb");
  // Raw doubles without a header, which is the layout np.fromfile expects with dtype float64; a
  // short write ends the setup.
  if (!f || std::fwrite(r.data(), sizeof(double), r.size(), f) != r.size()) return false;
  std::fclose(f);
  f = std::fopen((home + "/i.bin").c_str(), "wb");
  if (!f || std::fwrite(ints.data(), sizeof(int), ints.size(), f) != ints.size()) return false;
  std::fclose(f);

  if (!vkbbench::realArray("R", r)) return false;
  int index = -1;
  if (!mkshva("I", WD_IARRAY, &index) || index < 0) return false;
  S_VAIIAY& ia = sh->vaiiay[index];
  // The array's previous buffer is released before the new block takes its place. The size is set
  // last, once the block holds all kValues integers.
  std::free(ia.pt);
  ia.pt = static_cast<int*>(std::malloc(sizeof(int) * kValues));
  if (!ia.pt) return false;
  std::memcpy(ia.pt, ints.data(), sizeof(int) * kValues);
  ia.size = kValues;

  std::FILE* peer = std::fopen((home + "/peer.py").c_str(), "w");
  if (!peer) return false;
  // The script starts its clock after numpy is imported and both files are loaded, so SECONDS
  // covers just the chosen call and the taking of its length. Any word other than sort or
  // histogram selects unique.
  std::fputs("import sys, time\n"
             "import numpy as np\n"
             "r = np.fromfile(sys.argv[1] + '/r.bin', dtype=np.float64)\n"
             "i = np.fromfile(sys.argv[1] + '/i.bin', dtype=np.int32)\n"
             "what = sys.argv[2]\n"
             "t0 = time.perf_counter()\n"
             "if what == 'sort':\n"
             "    n = len(np.sort(r))\n"
             "elif what == 'histogram':\n"
             "    h, e = np.histogram(r, bins=1000, range=(0.0, 1.0))\n"
             "    n = len(h)\n"
             "else:\n"
             "    n = len(np.unique(i))\n"
             "print('SECONDS %f' % (time.perf_counter() - t0))\n"
             "print('COUNT %d' % n)\n",
             peer);
  std::fclose(peer);
  return true;
}

using vkbbench::intSetting;
using vkbbench::timeLine;

void peerRun(benchmark::State& state, const char* what, long long expected) {
  vkbbench::timePeerCount(state, home + "/peer.py", home, what, expected, "the peer needs python3-numpy");
}

// The element count is taken outside the timed line.
void OursSort(benchmark::State& state) {
  // The check runs a second shell line that stores the length of S in n, then reads n back and
  // compares it with kValues.
  timeLine(state, "S = Sort(R)\n", [] { return vkbbench::run("n = Nof(S)\n") && intSetting("n") == kValues; });
}
// The iteration count and manual timing become part of the reported name,
// OursSort/iterations:5/manual_time, which main looks up as text. Change both together.
BENCHMARK(OursSort)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
void PeerSort(benchmark::State& state) { peerRun(state, "sort", kValues); }
BENCHMARK(PeerSort)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void OursHistogram(benchmark::State& state) {
  // The range 0 to 1 in steps of 0.001 gives 1000 bins. The check takes 1000 or more, while the
  // peer is held to exactly 1000.
  timeLine(state, "H = Histogram(R 0. 1. 0.001)\n",
           [] { return vkbbench::run("n = Nof(H)\n") && intSetting("n") >= 1000; });
}
BENCHMARK(OursHistogram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
void PeerHistogram(benchmark::State& state) { peerRun(state, "histogram", 1000); }
BENCHMARK(PeerHistogram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Carries the count found by OursUnique to PeerUnique as its expected value, so OursUnique has to
// be registered, and thus run, first.
int distinct = 0;
void OursUnique(benchmark::State& state) {
  timeLine(state, "U = Unique(I sort)\n", [] {
    if (!vkbbench::run("n = Nof(U)\n")) return false;
    distinct = intSetting("n");
    // A million draws from 100,000 values miss a given value with a chance of about e^-10, so some
    // 99,995 distinct values are expected, well above the limit of 99,000.
    return distinct > kDistinct * 0.99;
  });
}
BENCHMARK(OursUnique)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
void PeerUnique(benchmark::State& state) { peerRun(state, "unique", distinct); }
BENCHMARK(PeerUnique)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The check accepts any result, so this line and the three after it measure time alone.
void OursSum(benchmark::State& state) { timeLine(state, "s = Sum(R)\n", [] { return true; }); }
BENCHMARK(OursSum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
void OursMax(benchmark::State& state) { timeLine(state, "m = Max(R)\n", [] { return true; }); }
BENCHMARK(OursMax)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
void OursMean(benchmark::State& state) { timeLine(state, "a = Mean(R)\n", [] { return true; }); }
BENCHMARK(OursMean)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
void OursNormalize(benchmark::State& state) { timeLine(state, "Z = Normalize(R)\n", [] { return true; }); }
BENCHMARK(OursNormalize)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void millis(const vkbbench::RatioReporter& rep, const char* what, const char* run) {
  // Times arrive in nanoseconds: 2,500,000 prints as 2.50 ms. A run without a positive time prints
  // no line.
  const double t = rep.time(run);
  if (t > 0) std::printf("  %-44s %8.2f ms (target <= 3)\n", what, t / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("array_functions", &home)) return 1;
  vkbbench::silence(false);
  if (!makeData()) {
    std::fprintf(stderr, "the inputs could not be made\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours, 10^6 values (numpy):\n");
  // The peer's time is the numerator, so a larger ratio favours the shell. A goal of 0.8 lets Sort
  // take up to 1.25 times as long as numpy.
  vkbbench::ratio(rep, "Sort(R) (numpy.sort)", "PeerSort/iterations:5/manual_time", "OursSort/iterations:5/manual_time",
                  ">= 0.8");
  vkbbench::ratio(rep, "Histogram(R 0. 1. 0.001) (numpy.histogram)", "PeerHistogram/iterations:5/manual_time",
                  "OursHistogram/iterations:5/manual_time", ">= 1");
  vkbbench::ratio(rep, "Unique(I sort), 10^5 distinct (numpy.unique)", "PeerUnique/iterations:5/manual_time",
                  "OursUnique/iterations:5/manual_time", ">= 0.7");
  std::printf("\nOne call on 10^6 reals:\n");
  millis(rep, "Sum(R)", "OursSum/iterations:20/manual_time");
  millis(rep, "Max(R)", "OursMax/iterations:20/manual_time");
  millis(rep, "Mean(R)", "OursMean/iterations:20/manual_time");
  millis(rep, "Normalize(R)", "OursNormalize/iterations:20/manual_time");
  return 0;
}
