// The protein database search on a 20 MB database in the engine's own
// layout: the 188 entries of swsmall.fasta (emboss-test) and globins45.fa
// (hmmer-examples) repeated, written by the tests' database writer.
// HBB_HUMAN against it through find database (plain and fast), and the
// same query by Debian's ssearch36 (package fasta3) on the same entries as
// FASTA, one thread, as a child whose CPU time comes from wait4. The exact
// and pattern scans over the same database. Prints residues squared per
// CPU second, ours over the peer's (goal at least 1), fast over plain
// (goal at least 4), and the exact and pattern scans in MB per CPU second
// (goal at least 200).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/sequence/analysis/seqdbwriter.h"

namespace {

const char* const kHbbHuman = "/usr/share/doc/hmmer/examples/tutorial/HBB_HUMAN";
const char* const kSsearch = "/usr/bin/ssearch36";
// About 20 MB of residues: 750 copies of the 26,716 residues.
const int kCopies = 750;

std::string home;
double residues = 0;  // in the database
double queryLength = 0;
// Wall seconds and runs of the plain search and of the peer: the peer
// reads the database in a thread of its own beside its one search thread.
double plainWall = 0, peerWall = 0;
int plainRuns = 0, peerRuns = 0;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double wallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The database, its FASTA copy for the peer and the query file.
bool prepare() {
  std::vector<seqdbwriter::Entry> one = seqdbwriter::readFasta(seqdbwriter::kSwsmall);
  std::vector<seqdbwriter::Entry> globins = seqdbwriter::readFasta(seqdbwriter::kGlobins);
  std::vector<seqdbwriter::Entry> query = seqdbwriter::readFasta(kHbbHuman);
  if (one.empty() || globins.empty() || query.size() != 1) return false;
  one.insert(one.end(), globins.begin(), globins.end());
  std::vector<seqdbwriter::Entry> all;
  std::string fasta;
  for (int c = 0; c < kCopies; c++)
    for (const seqdbwriter::Entry& e : one) {
      seqdbwriter::Entry copy = e;
      copy.id = e.id + "_" + std::to_string(c);
      all.push_back(copy);
      fasta += ">" + copy.id + " " + copy.description + "\n" + copy.residues + "\n";
      residues += static_cast<double>(e.residues.size());
    }
  seqdbwriter::Options own;
  own.own = true;
  if (mkdir((home + "/db").c_str(), 0755) != 0) return false;
  if (!seqdbwriter::write(home + "/db/big", seqdbwriter::build(all, own), true)) return false;
  if (!seqdbwriter::writeBytes(home + "/big.fa", fasta)) return false;
  queryLength = static_cast<double>(query[0].residues.size());
  // The exact query: residues 10-29 of HBB_MANSP.
  std::string stretch;
  for (const seqdbwriter::Entry& e : one)
    if (e.id == "HBB_MANSP") stretch = e.residues.substr(9, 20);
  return !stretch.empty() && seqdbwriter::writeBytes(home + "/stretch.fa", ">stretch\n" + stretch + "\n") &&
         seqdbwriter::writeBytes(home + "/HBB_HUMAN.fa", ">HBB_HUMAN\n" + query[0].residues + "\n");
}

// One search through the command loop, timed in CPU seconds.
// wall: where the wall seconds of the runs add up, or null.
void search(benchmark::State& state, const std::string& line, double* wall = nullptr) {
  for (auto _ : state) {
    const double startWall = wallSeconds();
    const double start = cpuSeconds();
    if (!vkbbench::run(line + "\n") || settingInteger("i_out", 0) < 1) {
      state.SkipWithError(("no hits: " + line).c_str());
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
    if (wall) *wall += wallSeconds() - startWall, plainRuns++;
  }
}

// The database and output paths, inside the bench's home.
std::string in(const char* what) { return std::string(what) + " \"" + home + "/db/big\" output=\"" + home + "/res\""; }

void OursPlain(benchmark::State& state) { search(state, in("find database HBB_HUMAN"), &plainWall); }
void OursFast(benchmark::State& state) { search(state, in("find database HBB_HUMAN fast")); }
void OursExact(benchmark::State& state) { search(state, in("find database stretch exact")); }
void OursPattern(benchmark::State& state) { search(state, in("find database pattern=s_p")); }

void Peer(benchmark::State& state) {
  for (auto _ : state) {
    // Its report goes to a file through the shell (a millisecond of start-up).
    const std::string line = std::string("exec ") + kSsearch + " -q -T 1 -b 50 -d 0 '" + home + "/HBB_HUMAN.fa' '" +
                             home + "/big.fa' > '" + home + "/peer.out'";
    const double startWall = wallSeconds();
    const vkbbench::PeerChild c = vkbbench::spawnPeer({"/bin/sh", "-c", line});
    peerWall += wallSeconds() - startWall, peerRuns++;
    if (!c.ok) {
      state.SkipWithError("ssearch36 failed (scripts/setup --bench installs it with fasta3)");
      return;
    }
    state.SetIterationTime(c.seconds);
  }
}

BENCHMARK(OursPlain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OursFast)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OursExact)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OursPattern)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(seqdbwriter::kSwsmall, seqdbwriter::kSwsmallPackage);
  vkbbench::requireData(seqdbwriter::kGlobins, seqdbwriter::kGlobinsPackage);
  vkbbench::requireProgram(kSsearch, "fasta3");
  if (!vkbbench::startShell("seqdb", &home)) return 1;
  vkbbench::silence(false);
  if (!prepare()) {
    std::fprintf(stderr, "could not write the database\n");
    return 1;
  }
  // The query, the matrix, a stretch of HBB_MANSP and the pattern; the
  // part limit holds the whole database.
  vkbbench::run("read sequence \"" + home + "/HBB_HUMAN.fa\"\nread sequence \"" + home +
                "/stretch.fa\"\nread comp_matrix\nmaxMemory = 64.\ns_p = \"HGKKV\"\n");
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double cells = queryLength * residues, mb = residues / 1e6;
  auto rate = [&](const char* name, double work) {
    const double t = rep.time(name);
    return t > 0 ? work / (t / 1e9) : 0.0;
  };
  const double plain = rate("OursPlain/iterations:2/manual_time", cells);
  const double fast = rate("OursFast/iterations:5/manual_time", cells);
  const double peer = rate("Peer/iterations:2/manual_time", cells);
  std::printf("\nResidues squared per CPU second (%.3g cells a search):\n", cells);
  std::printf("  %-44s %10.3g\n  %-44s %10.3g\n  %-44s %10.3g\n", "plain scan", plain, "fast scan", fast,
              "ssearch36 -T 1", peer);
  if (peer > 0) std::printf("  %-44s %8.2f   (target >= 1)\n", "plain over the peer", plain / peer);
  if (plainRuns > 0 && peerRuns > 0 && plainWall > 0)
    std::printf("  %-44s %8.2f   (target >= 1; %.0f ms against %.0f ms)\n", "plain over the peer in wall time",
                (peerWall / peerRuns) / (plainWall / plainRuns), 1e3 * plainWall / plainRuns, 1e3 * peerWall / peerRuns);
  if (plain > 0) std::printf("  %-44s %8.2f   (target >= 4)\n", "fast over plain", fast / plain);
  std::printf("MB of residues per CPU second:\n");
  std::printf("  %-44s %8.1f   (target >= 200)\n", "exact scan", rate("OursExact/iterations:5/manual_time", mb));
  std::printf("  %-44s %8.1f   (target >= 200)\n", "pattern scan",
              rate("OursPattern/iterations:5/manual_time", mb));
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
