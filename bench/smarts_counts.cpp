// SMARTS counts where a chemist waits: the 45 functional-group patterns of
// tests/data/smiles/group_smarts.txt counted over the first 1,000 molecules
// of rdkit-data's first_5K.smi by the console, run as a child process as
// users run it, in two forms: one line per pattern (I_k = Nof(X "...")) and
// one table column per pattern (add column t function="Nof_Fragments(mol,
// '...')", then build column t). The peer is a program against the peer
// library (bench/peers/smarts_counts_peer.cpp: molecules and patterns
// parsed once, SubstructMatch per pair), run as a child of the same
// launcher. Printed: the medians of wall and CPU time and peak size, and
// the peer's CPU time over ours (goals: at least 1 per line, at least 1.5
// as columns).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/childruns.h"
#include "bench/smilesdata.h"
#include "tests/sourcedir.h"

namespace {

const int kMolecules = 1000;

std::string home, smilesFile, patternFile, linesScript, columnsScript, console, peerProgram;
vkbbench::Samples ourLines, ourColumns, peer;

std::vector<std::string> readPatterns(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string label, smarts;
    if (fields >> label >> smarts) out.push_back(smarts);
  }
  return out;
}

bool prepare() {
  console = vkbbench::besideBench("../vkb");
  peerProgram = vkbbench::besideBench("bench_smarts_counts_peer");
  if (console.empty() || peerProgram.empty()) {
    std::fprintf(stderr, "the console or the peer program is not built beside the benchmarks\n");
    return false;
  }
  char folder[] = "/tmp/bench_smarts_countsXXXXXX";
  if (!mkdtemp(folder)) return false;
  home = folder;
  smilesFile = home + "/nci1000.smi";
  {
    std::ifstream in(kFirst5K);
    std::ofstream out(smilesFile);
    int n = 0;
    for (std::string line; n < kMolecules && std::getline(in, line); n++) out << line << "\n";
  }
  patternFile = testsource::sourceDir() + "/tests/data/smiles/group_smarts.txt";
  const std::vector<std::string> patterns = readPatterns(patternFile);
  if (patterns.size() != 45) {
    std::fprintf(stderr, "%s: expected 45 patterns, read %zu\n", patternFile.c_str(), patterns.size());
    return false;
  }
  const std::string read = "l_info = no\nread smiles \"" + smilesFile + "\" separator=\"\\t\" name=\"t\"\n";
  linesScript = home + "/lines.vek";
  columnsScript = home + "/columns.vek";
  std::ofstream lines(linesScript), columns(columnsScript);
  lines << read << "X = t.mol\n";
  columns << read;
  for (size_t k = 0; k < patterns.size(); k++) {
    lines << "I_" << k + 1 << " = Nof(X \"" << patterns[k] << "\")\n";
    columns << "add column t function=\"Nof_Fragments(mol,'" << patterns[k] << "')\" name=\"c" << k + 1
            << "\"\n";
  }
  columns << "build column t\n";
  return lines.good() && columns.good();
}

void OursNofLines(benchmark::State& st) { vkbbench::timeChildRuns(st, {console, linesScript}, ourLines, true); }
BENCHMARK(OursNofLines)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void OursFragmentColumns(benchmark::State& st) {
  vkbbench::timeChildRuns(st, {console, columnsScript}, ourColumns, true);
}
BENCHMARK(OursFragmentColumns)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void PeerSubstructMatch(benchmark::State& st) {
  vkbbench::timeChildRuns(st, {peerProgram, smilesFile, patternFile}, peer, true);
}
BENCHMARK(PeerSubstructMatch)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void printRatio(const char* what, const vkbbench::Samples& ours, const char* goal) {
  const double o = vkbbench::median(ours.cpu), p = vkbbench::median(peer.cpu);
  if (o > 0 && p > 0) std::printf("  %-44s %7.2f   (goal %s)\n", what, p / o, goal);
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  // Before anything grows: the children's peak sizes start from the
  // launcher's.
  if (!vkbbench::startLauncher() || !prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vkbbench::stopLauncher();
  std::printf("\n45 SMARTS over the first %d molecules of first_5K.smi, child processes, medians of 5 runs\n",
              kMolecules);
  vkbbench::printSampleHeading(44);
  vkbbench::printSampleRow(44, "ours, one Nof line per pattern", ourLines);
  vkbbench::printSampleRow(44, "ours, Nof_Fragments columns, build column", ourColumns);
  vkbbench::printSampleRow(44, "peer, parse once, SubstructMatch", peer);
  std::printf("Peer CPU time over ours:\n");
  printRatio("one Nof line per pattern", ourLines, ">= 1");
  printRatio("Nof_Fragments table columns", ourColumns, ">= 1.5");
  for (const std::string& f : {smilesFile, linesScript, columnsScript}) std::remove(f.c_str());
  rmdir(home.c_str());
  benchmark::Shutdown();
  return 0;
}
