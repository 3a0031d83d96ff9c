// read sequence of a SWISS-PROT file of 100,000 entries, Debian's seq.dat
// (emboss-test) repeated 1,000 times, through the command loop, against
// Biopython's SwissProt.parse of the same file, every record parsed and
// counted (a /usr/bin/python3 child timing its own parse), in the same run.
// The repeated names leave 100 sequence variables, and the peer keeps no
// more than one record at a time. The file is about 900 MB, above the
// default maxFileSizeMb.
// A file of 10,000 entries beside it shows the time growing with the size.
// The peer's time over ours is printed; the goal is at least 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

namespace {

const char kSeqDat[] = "/usr/share/EMBOSS/test/swiss/seq.dat";
std::string home;

const char* const kPeer =
    "import sys, time\n"
    "from Bio import SwissProt\n"
    "t = time.perf_counter()\n"
    "n = 0\n"
    "with open(sys.argv[1]) as f:\n"
    "    for r in SwissProt.parse(f):\n"
    "        n += 1\n"
    "print('SECONDS %.9f' % (time.perf_counter() - t))\n"
    "print('COUNT %d' % n)\n";

std::string fileOf(int n) { return home + "/swiss" + std::to_string(n) + ".dat"; }

// n entries: seq.dat (100 entries) repeated n / 100 times.
bool generate(const std::string& entries, int n) {
  FILE* f = std::fopen(fileOf(n).c_str(), "w");
  if (!f) return false;
  for (int i = 0; i < n / 100; i++) std::fwrite(entries.data(), 1, entries.size(), f);
  return std::fclose(f) == 0;
}

// read sequence of the file; false when it failed or i_out is not n.
bool readOnce(int n) {
  int type = 0;
  const S_VAII* out = static_cast<const S_VAII*>(fnimnaValue("i_out", &type));
  return vkbbench::run("read sequence \"" + fileOf(n) + "\"") && type == WD_INTEGER && out->value == n;
}

void Ours(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (!readOnce(n)) state.SkipWithError("read sequence failed");
}
BENCHMARK(Ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void PeerBiopython(benchmark::State& state) {
  const std::string command = "/usr/bin/python3 " + home + "/peer.py " + fileOf(100000);
  int count = 0;
  vkbbench::timePeer(state, command, "the peer needs python3-biopython",
                     [&](const char* line) { std::sscanf(line, "COUNT %d", &count); });
  if (count != 100000) state.SkipWithError("the peer read another number of entries");
}
BENCHMARK(PeerBiopython)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

bool prepare() {
  FILE* in = std::fopen(kSeqDat, "rb");
  if (!in) {
    std::fprintf(stderr, "%s is missing: install emboss-test\n", kSeqDat);
    return false;
  }
  std::string entries;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) entries.append(buf, n);
  std::fclose(in);
  if (!entries.empty() && entries.back() != '\n') entries += '\n';
  FILE* f = std::fopen((home + "/peer.py").c_str(), "w");
  if (!f) return false;
  std::fputs(kPeer, f);
  std::fclose(f);
  return generate(entries, 10000) && generate(entries, 100000);
}

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("swissread", &home)) return 1;
  vkbbench::silence(true);
  if (!prepare() || !vkbbench::run("maxFileSizeMb = 4000")) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours:\n");
  vkbbench::ratio(rep, "SwissProt.parse over ours", "PeerBiopython/iterations:1/manual_time", "Ours/100000/iterations:2/real_time",
                  ">= 1");
  std::printf("Ours, 100,000 over 10,000 entries (linear: about 10):\n");
  vkbbench::ratio(rep, "100,000 over 10,000", "Ours/100000/iterations:2/real_time", "Ours/10000/iterations:2/real_time", "about 10");
  return 0;
}
