// The PROSITE scans over emboss-test's prosite.dat (seven patterns, four
// generalized profiles), run as a user runs them: one find command per
// sequence, the library named by s_prositeDat.
//
// The proteins are a generated set made of real entries: the 100 entries
// of emboss-test's seq.dat, each in 188 copies rotated by a different
// number of residues, 18,800 proteins in all (named P00001 ...).
//
// - find prosite on each of the 18,800 proteins against one EMBOSS
//   fuzzpro run over all of them with the seven patterns;
// - find profile on each of the first 940 proteins against pftools'
//   pfsearch run once per profile (it takes one profile and a sequence
//   library) over the same 940 proteins;
// - find profile on a 500-residue sequence (CNR1B_TAKRU with its first
//   30 residues again; goal at most 20 ms).
//
// The peers are children whose CPU time comes from wait4, their output
// sent to /dev/null; ours is this process's CPU time over the find
// commands. Each peer is also run on a single protein, its start-up,
// whose share of the peer's time is printed. Prints the peer's time over
// ours (goal at least 1 for each).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

const char* const kProsite = "/usr/share/EMBOSS/test/data/prosite.dat";
const char* const kSeqDat = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char* const kPfsearch = "/usr/bin/pfsearch";
const char* const kFuzzpro = "/usr/bin/fuzzpro";
constexpr int kCopies = 188;        // of each seq.dat entry
constexpr int kPatternSet = 18800;  // proteins of find prosite
constexpr int kProfileSet = 940;    // proteins of find profile

std::string home;
std::vector<std::string> names;     // the generated proteins, in file order
std::vector<std::string> profiles;  // one file per profile of the library

using vkbbench::cpuSeconds;

// argv as a child with its standard output and errors on /dev/null.
vkbbench::PeerChild quietChild(const std::vector<std::string>& argv) { return vkbbench::spawnPeer(argv, true); }

// The generated proteins as FASTA files (all of them, the profile set and
// a single protein), the seven patterns as a fuzzpro pattern file, each
// profile as a file of its own, and the 500-residue sequence.
bool prepare() {
  std::vector<std::string> residues;
  for (int i = sh->nSysSequences; i < sh->nSequences; i++) {
    const S_VASE& s = sh->vase[i];
    const std::string r(s.se, s.length);
    residues.push_back(r);
    if (std::string(s.name) == "CNR1B_TAKRU")
      std::ofstream(home + "/s500.fa") << ">s500\n" << (r + r.substr(0, 500 - r.size())) << "\n";
  }
  if (residues.size() != 100) return false;
  std::ofstream all(home + "/all.fa"), some(home + "/some.fa"), one(home + "/one.fa");
  for (int copy = 0; copy < kCopies; copy++) {
    for (const std::string& r : residues) {
      char name[16];
      std::snprintf(name, sizeof name, "P%05d", static_cast<int>(names.size()) + 1);
      const size_t shift = (static_cast<size_t>(copy) * 37) % r.size();
      const std::string fasta = ">" + std::string(name) + "\n" + r.substr(shift) + r.substr(0, shift) + "\n";
      all << fasta;
      if (names.size() < kProfileSet) some << fasta;
      if (names.empty()) one << fasta;
      names.push_back(name);
    }
  }
  std::ifstream in(kProsite);
  std::ofstream pat(home + "/patterns");
  std::string ac, pa, entry;
  bool matrix = false;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 2, "ID") == 0) {
      entry.clear();
      matrix = line.find("MATRIX") != std::string::npos;
    }
    entry += line + "\n";
    if (line.compare(0, 2, "//") == 0 && matrix) {
      profiles.push_back(home + "/profile" + std::to_string(profiles.size() + 1) + ".prf");
      std::ofstream(profiles.back()) << entry;
      matrix = false;
    }
    if (line.compare(0, 2, "AC") == 0) ac = line.substr(5, line.find(';') - 5);
    if (line.compare(0, 2, "PA") != 0) continue;
    pa += line.substr(5);
    if (!pa.empty() && pa.back() == '.') {
      pat << ">" << ac << "\n" << pa << "\n";
      pa.clear();
    }
  }
  return names.size() == kPatternSet && profiles.size() == 4 && static_cast<bool>(pat) &&
         static_cast<bool>(all);
}

void ours(benchmark::State& state, const std::vector<std::string>& lines) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    for (const std::string& l : lines)
      if (!vkbbench::run(l)) {
        state.SkipWithError(("failed: " + l).c_str());
        return;
      }
    state.SetIterationTime(cpuSeconds() - start);
  }
}

std::vector<std::string> perProtein(const char* verb, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; i++) lines.push_back(std::string(verb) + " " + names[static_cast<size_t>(i)] + " mute\n");
  return lines;
}

void OursProfile500(benchmark::State& state) { ours(state, {"find profile s500 mute\n"}); }
void OursProfiles(benchmark::State& state) { ours(state, perProtein("find profile", kProfileSet)); }
void OursPatterns(benchmark::State& state) { ours(state, perProtein("find prosite", kPatternSet)); }

// pfsearch once per profile over the sequence file.
void pfsearch(benchmark::State& state, const std::string& sequences) {
  for (auto _ : state) {
    double seconds = 0;
    for (const std::string& p : profiles) {
      vkbbench::PeerChild c = quietChild({kPfsearch, "-f", p, sequences});
      if (!c.ok) {
        state.SkipWithError("pfsearch failed (scripts/setup --bench installs it with pftools)");
        return;
      }
      seconds += c.seconds;
    }
    state.SetIterationTime(seconds);
  }
}

void fuzzpro(benchmark::State& state, const std::string& sequences) {
  for (auto _ : state) {
    vkbbench::PeerChild c = quietChild({kFuzzpro, "-auto", "-sequence", sequences, "-pattern",
                                        "@" + home + "/patterns", "-outfile", home + "/fuzzpro.out"});
    if (!c.ok) {
      state.SkipWithError("fuzzpro failed (scripts/setup installs it with emboss)");
      return;
    }
    state.SetIterationTime(c.seconds);
  }
}

void PeerPfsearch(benchmark::State& state) { pfsearch(state, home + "/some.fa"); }
void PeerPfsearchStart(benchmark::State& state) { pfsearch(state, home + "/one.fa"); }
void PeerFuzzpro(benchmark::State& state) { fuzzpro(state, home + "/all.fa"); }
void PeerFuzzproStart(benchmark::State& state) { fuzzpro(state, home + "/one.fa"); }

BENCHMARK(OursProfile500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(OursProfiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerPfsearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerPfsearchStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OursPatterns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerFuzzpro)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerFuzzproStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The peer's start-up (its run on one protein) as a share of its run.
void startShare(const vkbbench::RatioReporter& rep, const char* peer, const std::string& run,
                const std::string& start) {
  const double t = rep.time(run), s = rep.time(start);
  if (t <= 0 || s <= 0) return;
  std::printf("  %-44s %7.1f %%  (%s)\n", (std::string(peer) + " start-up share of its run").c_str(), 100 * s / t,
              s / t < 0.1 ? "under 10 %" : "NOT under 10 %: the ratio favours ours");
}

void times(const vkbbench::RatioReporter& rep, const char* what, const std::string& peer,
           const std::string& ours) {
  const double p = rep.time(peer), o = rep.time(ours);
  if (p <= 0 || o <= 0) return;
  std::printf("  %-44s peer %9.1f ms   ours %9.1f ms\n", what, p / 1e6, o / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kProsite, "emboss-test");
  vkbbench::requireData(kSeqDat, "emboss-test");
  vkbbench::requireProgram(kPfsearch, "pftools");
  vkbbench::requireProgram(kFuzzpro, "emboss");
  if (!vkbbench::startShell("prosite", &home)) return 1;
  vkbbench::silence(false);
  vkbbench::run(std::string("read sequence \"") + kSeqDat + "\"\ns_prositeDat = \"" + kProsite + "\"\n");
  if (!prepare()) {
    std::fprintf(stderr, "could not make the proteins and profiles of %s and %s\n", kSeqDat, kProsite);
    return 1;
  }
  vkbbench::run("delete sequence all\nread sequence \"" + home + "/all.fa\"\nread sequence \"" + home +
                "/s500.fa\"\n");
  if (sh->nSequences - sh->nSysSequences != kPatternSet + 1) {
    std::fprintf(stderr, "could not read the %d proteins of %s/all.fa\n", kPatternSet, home.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double t500 = rep.time("OursProfile500/iterations:20/manual_time");
  if (t500 > 0) std::printf("\nfind profile, 500 residues: %.2f ms   (target <= 20)\n", t500 / 1e6);
  const std::string profilesRun = "PeerPfsearch/iterations:3/manual_time";
  const std::string patternsRun = "PeerFuzzpro/iterations:3/manual_time";
  times(rep, "pfsearch, find profile: 940 proteins", profilesRun, "OursProfiles/iterations:3/manual_time");
  times(rep, "fuzzpro, find prosite: 18,800 proteins", patternsRun, "OursPatterns/iterations:3/manual_time");
  startShare(rep, "pfsearch", profilesRun, "PeerPfsearchStart/iterations:10/manual_time");
  startShare(rep, "fuzzpro", patternsRun, "PeerFuzzproStart/iterations:10/manual_time");
  vkbbench::ratio(rep, "pfsearch over find profile, 940 proteins", profilesRun,
                  "OursProfiles/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "fuzzpro over find prosite, 18,800 proteins", patternsRun,
                  "OursPatterns/iterations:3/manual_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
