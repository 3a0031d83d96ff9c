// The progressive multiple alignment against Clustal Omega in the same run.
//
// 100 proteins of about 300 residues: a random ancestor (fixed generator state)
// mutated along a random binary tree, with substitutions and short
// insertions and deletions on every branch, written as one FASTA file. Ours:
// `align sequence` through the command loop on the sequences read from that
// file, timed in CPU seconds around the command, with the default
// score-only distances and with `fast` (fragment) distances beside.
// clustalo: the same file, one thread, timed from the rusage of its process
// (wait4), which includes its start and file reading.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

namespace msa_bench {

const int kMembers = 100, kLength = 300;
std::string home, fasta;

double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Residue letters drawn with roughly the frequencies of globular proteins.
char residue(std::mt19937& g) {
  static const char kLetters[] = "AAAAAAAARRRRRNNNNDDDDDCCQQQQEEEEEEGGGGGGGHHIIIIIILLLLLLLLLKKKKKKMMFFFFPPPPPSSSSSSSTTTTTWYYYVVVVVVV";
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  return kLetters[pick(g)];
}

// The text after one branch: each residue substituted with probability
// rate, and an insertion or deletion of 1 to 3 residues at about 1 in 100.
std::string mutate(const std::string& s, double rate, std::mt19937& g) {
  std::uniform_real_distribution<double> u(0, 1);
  std::uniform_int_distribution<int> span(1, 3);
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    double x = u(g);
    if (x < 0.005) {
      i += static_cast<size_t>(span(g)) - 1;  // deletion
      continue;
    }
    out += u(g) < rate ? residue(g) : s[i];
    if (x > 0.995)
      for (int k = span(g); k > 0; k--) out += residue(g);
  }
  return out;
}

// The leaves of a random binary tree over count members below text.
void descend(const std::string& text, int count, std::mt19937& g, std::vector<std::string>& leaves) {
  if (count == 1) {
    leaves.push_back(text);
    return;
  }
  std::uniform_int_distribution<int> split(1, count - 1);
  std::uniform_real_distribution<double> rate(0.03, 0.12);
  int left = split(g);
  descend(mutate(text, rate(g), g), left, g, leaves);
  descend(mutate(text, rate(g), g), count - left, g, leaves);
}

bool prepare() {
  std::mt19937 g(89);
  std::string seed;
  for (int i = 0; i < kLength; i++) seed += residue(g);
  std::vector<std::string> leaves;
  descend(seed, kMembers, g, leaves);
  fasta = home + "/msa100.fa";
  std::ofstream out(fasta);
  long long total = 0;
  for (size_t k = 0; k < leaves.size(); k++) {
    out << ">m" << k << "\n" << leaves[k] << "\n";
    total += static_cast<long long>(leaves[k].size());
  }
  out.close();
  std::printf("%d proteins, %.1f residues on average\n", kMembers, static_cast<double>(total) / kMembers);
  return vkbbench::run("read comp_matrix\n") && vkbbench::run("read sequence \"" + fasta + "\"\n");
}

void align(benchmark::State& state, const char* words) {
  std::string line = std::string("align sequence name=\"b100\" delete ") + words + "\n";
  for (auto _ : state) {
    double t0 = cpuSeconds();
    if (!vkbbench::run(line)) {
      state.SkipWithError("align sequence failed");
      return;
    }
    state.SetIterationTime(cpuSeconds() - t0);
  }
}

void OursAlign(benchmark::State& state) { align(state, ""); }
void OursAlignFast(benchmark::State& state) { align(state, "fast"); }

void PeerClustalo(benchmark::State& state) {
  const std::string out = home + "/clustalo.aln";
  const std::vector<std::string> args = {"clustalo", "-i", fasta, "-o", out, "--force", "--threads=1"};
  for (auto _ : state) {
    const vkbbench::PeerChild run = vkbbench::spawnPeer(args);
    if (!run.ok) {
      state.SkipWithError("clustalo failed (install clustalo)");
      return;
    }
    state.SetIterationTime(run.seconds);
  }
}

BENCHMARK(OursAlign)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(OursAlignFast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(PeerClustalo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace msa_bench

int main(int argc, char** argv) {
  namespace mb = msa_bench;
  if (!vkbbench::startShell("msa", &mb::home)) return 1;
  vkbbench::silence(true);
  if (!mb::prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nCPU time, the peer's over ours:\n");
  vkbbench::ratio(rep, "clustalo over align sequence", "PeerClustalo/iterations:3/manual_time",
                  "OursAlign/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "clustalo over align sequence fast", "PeerClustalo/iterations:3/manual_time",
                  "OursAlignFast/iterations:3/manual_time", "reported");
  benchmark::Shutdown();
  return 0;
}
