// read sequence of a generated FASTA file of 100,000 sequences of 300
// residues (lines of 60) through the command loop, first into an empty
// store (which grows once) and then again over the sequences it made, against Biopython's SeqIO.parse of the same file into a list (a
// /usr/bin/python3 child timing its own parse) in the same run. A file of
// 10,000 sequences beside it shows the time growing with the size. The
// peer's time over ours is printed; the goal is at least 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

namespace {

std::string home;

const char* const kPeer =
    "import sys, time\n"
    "from Bio import SeqIO\n"
    "t = time.perf_counter()\n"
    "r = list(SeqIO.parse(sys.argv[1], 'fasta'))\n"
    "print('SECONDS %.9f' % (time.perf_counter() - t))\n"
    "print('COUNT %d' % len(r))\n";

std::string fileOf(int n) { return home + "/gen" + std::to_string(n) + ".fa"; }

// n entries of 300 pseudo-random residues with a description each.
bool generate(int n) {
  FILE* f = std::fopen(fileOf(n).c_str(), "w");
  if (!f) return false;
  static const char aa[] = "ACDEFGHIKLMNPQRSTVWY";
  unsigned seed = 12345;
  for (int i = 0; i < n; i++) {
    std::fprintf(f, ">seq%06d generated protein %d\n", i, i);
    for (int line = 0; line < 5; line++) {
      char text[61];
      for (int k = 0; k < 60; k++) {
        seed = seed * 1103515245u + 12345u;
        text[k] = aa[(seed >> 16) % 20];
      }
      text[60] = 0;
      std::fprintf(f, "%s\n", text);
    }
  }
  return std::fclose(f) == 0;
}

// read sequence of the file; false when it failed or i_out is not n.
bool readOnce(int n) {
  int type = 0;
  const S_VAII* out = static_cast<const S_VAII*>(fnimnaValue("i_out", &type));
  return vkbbench::run("read sequence \"" + fileOf(n) + "\"") && type == WD_INTEGER && out->value == n;
}

void OursFirst(benchmark::State& state) {
  for (auto _ : state)
    if (!readOnce(100000)) state.SkipWithError("read sequence failed");
}
void OursAgain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (!readOnce(n)) state.SkipWithError("read sequence failed");
}
BENCHMARK(OursFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(OursAgain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void PeerBiopython(benchmark::State& state) {
  const std::string command = "/usr/bin/python3 " + home + "/peer.py " + fileOf(100000);
  int count = 0;
  vkbbench::timePeer(state, command, "the peer needs python3-biopython",
                     [&](const char* line) { std::sscanf(line, "COUNT %d", &count); });
  if (count != 100000) state.SkipWithError("the peer read another number of sequences");
}
BENCHMARK(PeerBiopython)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

bool prepare() {
  FILE* f = std::fopen((home + "/peer.py").c_str(), "w");
  if (!f) return false;
  std::fputs(kPeer, f);
  std::fclose(f);
  return generate(10000) && generate(100000);
}

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("seqread", &home)) return 1;
  vkbbench::silence(true);
  if (!prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours:\n");
  vkbbench::ratio(rep, "SeqIO.parse over ours (empty store)", "PeerBiopython/iterations:3/manual_time",
                  "OursFirst/iterations:1/real_time", ">= 1");
  vkbbench::ratio(rep, "SeqIO.parse over ours (read again)", "PeerBiopython/iterations:3/manual_time",
                  "OursAgain/100000/real_time", ">= 1");
  std::printf("Ours, 100,000 over 10,000 sequences (linear: about 10):\n");
  vkbbench::ratio(rep, "read again, 100,000 over 10,000", "OursAgain/100000/real_time", "OursAgain/10000/real_time",
                  "about 10");
  return 0;
}
