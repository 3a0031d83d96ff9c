// Pairwise global alignment end to end: the console (a child running a
// script of align commands) against parasail's striped 16-bit semi-global
// traceback kernel as a program of its own (bench/peers/parasail_peer.cpp),
// both child processes of one launcher, alternated round by round. Two
// jobs: 1,000 pairs of 300 residues, and one pair of 3,000 x 3,000.
//
// Both score alike: EBLOSUM62 (emboss-data), open 11, extend 1, free end
// gaps. The console reads the matrix as a comparison matrix of its own
// format with a divisor of 1, so that its scores are the file's; its
// script reads the sequences' FASTA file, sets the penalties and aligns
// each pair by name. The sequences are those of bench/pairwise_align.cpp:
// the Swiss-Prot entries of emboss-test's swiss/seq.dat concatenated, each
// short pair two 300-residue windows at spread offsets, the long pair the
// first 3,000 residues and the 3,000 from residue 18,000 on.
//
// Printed: the medians of CPU and wall time of each side and the peer's
// CPU time over ours (goal at least 1).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/childruns.h"
#include "bench/seqdata.h"

namespace {

const char* const kSwiss = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char* const kBlosum = "/usr/share/EMBOSS/data/EBLOSUM62";
const int kPairs = 1000, kShort = 300, kLong = 3000, kRounds = 15;

std::string home, console, peer;

// EBLOSUM62 in the console's matrix format: the ruler of its letters but
// '*', B and Z (the reader makes B and Z from D, N and E, Q), the upper
// triangle one row a line with the row's letter last, divided by 1.
bool writeMatrix(const std::string& path) {
  std::vector<char> columns;
  std::map<char, std::map<char, int>> score;
  vkbbench::readMatrixRows(kBlosum, columns, [&](char r, std::istringstream& ls) {
    for (char c : columns) ls >> score[r][c];
  });
  std::vector<char> letters;
  for (char c : columns)
    if (c != '*' && c != 'B' && c != 'Z') letters.push_back(c);
  if (letters.size() < 20) return false;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "#DIVIDE_BY 1\n");
  for (char c : letters) std::fprintf(f, "%c  ", c);
  std::fprintf(f, "..\n");
  for (size_t i = 0; i < letters.size(); i++) {
    for (size_t j = i; j < letters.size(); j++) std::fprintf(f, " %3d", score[letters[i]][letters[j]]);
    std::fprintf(f, "  %c\n", letters[i]);
  }
  return std::fclose(f) == 0;
}

// The pairs as FASTA (one residue line an entry, a<k> then b<k>) and the
// console's script aligning them.
bool writeJob(const std::string& stem, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::ofstream fa(stem + ".fa"), vek(stem + ".vek");
  vek << "l_info = no\nread comp_matrix \"" << home << "/blosum62.cmp\"\ngapFunction = {11., 1.}\n"
      << "read sequence \"" << stem << ".fa\"\n";
  for (size_t k = 0; k < pairs.size(); k++) {
    fa << ">a" << k << "\n" << pairs[k].first << "\n>b" << k << "\n" << pairs[k].second << "\n";
    vek << "align a" << k << " b" << k << "\n";
  }
  return fa.good() && vek.good();
}

bool prepare() {
  vkbbench::requireData(kSwiss, "emboss-test");
  vkbbench::requireData(kBlosum, "emboss-data");
  console = vkbbench::besideBench("../vkb");
  peer = vkbbench::besideBench("bench_parasail_peer");
  if (console.empty() || peer.empty()) {
    std::fprintf(stderr, "the console or the peer is not built beside the benchmarks\n");
    return false;
  }
  char folder[] = "/tmp/bench_align_consoleXXXXXX";
  if (!mkdtemp(folder)) return false;
  home = folder;
  const std::string residues = vkbbench::readSwiss(kSwiss);
  if (residues.size() < 24000 || !writeMatrix(home + "/blosum62.cmp")) return false;
  const int span = static_cast<int>(residues.size()) - kShort;
  std::vector<std::pair<std::string, std::string>> shortPairs;
  for (int k = 0; k < kPairs; k++)
    shortPairs.emplace_back(residues.substr((k * 337LL) % span, kShort),
                            residues.substr((k * 911LL + span / 2) % span, kShort));
  return writeJob(home + "/short", shortPairs) &&
         writeJob(home + "/long", {{residues.substr(0, kLong), residues.substr(18000, kLong)}});
}

struct Job {
  const char* what;
  std::string stem;
  vkbbench::Samples ours, peer;
};

// One round: the peer, then the console, on the job; false when one failed.
bool round(Job& j) {
  const vkbbench::Child p = vkbbench::runChild({peer, j.stem + ".fa", kBlosum});
  const vkbbench::Child o = vkbbench::runChild({console, j.stem + ".vek"});
  if (p.cpu < 0 || o.cpu < 0) return false;
  j.peer.add(p);
  j.ours.add(o);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // First, while this process is small (see childruns.h).
  if (!vkbbench::startLauncher() || !prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  Job jobs[] = {{"1,000 pairs of 300", home + "/short", {}, {}}, {"one pair of 3,000", home + "/long", {}, {}}};
  for (int r = 0; r < kRounds; r++)
    for (Job& j : jobs)
      if (!round(j)) {
        std::fprintf(stderr, "a run of %s failed\n", j.what);
        vkbbench::stopLauncher();
        return 1;
      }
  vkbbench::stopLauncher();
  std::printf("Global alignment, child processes, medians of %d alternated rounds\n", kRounds);
  vkbbench::printSampleHeading(56);
  for (Job& j : jobs) {
    vkbbench::printSampleRow(56, std::string("ours, console align, ") + j.what, j.ours);
    vkbbench::printSampleRow(56, std::string("peer, parasail_sg_trace_striped_16, ") + j.what, j.peer);
  }
  for (Job& j : jobs) {
    const double ours = vkbbench::median(j.ours.cpu), theirs = vkbbench::median(j.peer.cpu);
    if (ours > 0) std::printf("  %-56s %8.2f   (target >= 1)\n", (std::string("CPU, peer over ours, ") + j.what).c_str(),
                              theirs / ours);
  }
  for (const char* stem : {"/short", "/long"})
    for (const char* ext : {".fa", ".vek"}) std::remove((home + stem + ext).c_str());
  std::remove((home + "/blosum62.cmp").c_str());
  rmdir(home.c_str());
  benchmark::Shutdown();
  return 0;
}
