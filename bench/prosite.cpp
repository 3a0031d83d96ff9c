// The PROSITE scans over emboss-test's prosite.dat (seven patterns, four
// generalized profiles): find profile on a 500-residue sequence (CNR1B_TAKRU
// with its first 30 residues again; goal at most 20 ms, the library parse
// included), find profile on each of the 100 entries of seq.dat against
// pftools' pfscan run once per entry (it reads the first sequence of its
// file), and find prosite on the same entries against one EMBOSS fuzzpro
// run over all of them with the seven patterns. The peers are children
// whose CPU time comes from wait4, their output sent to /dev/null. Prints
// the peer's time over ours (goal at least 1 for each).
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
const char* const kPfscan = "/usr/bin/pfscan";
const char* const kFuzzpro = "/usr/bin/fuzzpro";

std::string home;
std::vector<std::string> names;  // the 100 entries, in file order

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// argv as a child with its standard output and errors on /dev/null.
vkbbench::PeerChild quietChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int r = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return r == 0 ? vkbbench::waitPeer(pid) : vkbbench::PeerChild();
}

// The entries as one FASTA file per entry and one for all, the seven
// patterns as a fuzzpro pattern file, and the 500-residue sequence.
bool prepare() {
  std::string all;
  for (int i = sh->nSysSequences; i < sh->nSequences; i++) {
    const S_VASE& s = sh->vase[i];
    const std::string fasta = ">" + std::string(s.name) + "\n" + std::string(s.se, s.length) + "\n";
    all += fasta;
    names.push_back(s.name);
    std::ofstream(home + "/" + s.name + ".fa") << fasta;
    if (std::string(s.name) == "CNR1B_TAKRU") {
      const std::string r(s.se, s.length);
      std::ofstream(home + "/s500.fa") << ">s500\n" << (r + r.substr(0, 500 - r.size())) << "\n";
    }
  }
  std::ofstream(home + "/all.fa") << all;
  std::ifstream in(kProsite);
  std::ofstream pat(home + "/patterns");
  std::string ac, pa;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 2, "AC") == 0) ac = line.substr(5, line.find(';') - 5);
    if (line.compare(0, 2, "PA") != 0) continue;
    pa += line.substr(5);
    if (!pa.empty() && pa.back() == '.') {
      pat << ">" << ac << "\n" << pa << "\n";
      pa.clear();
    }
  }
  return names.size() == 100 && static_cast<bool>(pat);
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

std::vector<std::string> perEntry(const char* verb) {
  std::vector<std::string> lines;
  for (const std::string& n : names) lines.push_back(std::string(verb) + " " + n + " mute\n");
  return lines;
}

void OursProfile500(benchmark::State& state) { ours(state, {"find profile s500 mute\n"}); }
void OursProfiles(benchmark::State& state) { ours(state, perEntry("find profile")); }
void OursPatterns(benchmark::State& state) { ours(state, perEntry("find prosite")); }

void PeerPfscan(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = 0;
    for (const std::string& n : names) {
      vkbbench::PeerChild c = quietChild({kPfscan, "-f", "-v", home + "/" + n + ".fa", kProsite});
      if (!c.ok) {
        state.SkipWithError("pfscan failed (scripts/setup --bench installs it with pftools)");
        return;
      }
      seconds += c.seconds;
    }
    state.SetIterationTime(seconds);
  }
}

void PeerFuzzpro(benchmark::State& state) {
  for (auto _ : state) {
    vkbbench::PeerChild c = quietChild({kFuzzpro, "-auto", "-sequence", home + "/all.fa", "-pattern",
                                        "@" + home + "/patterns", "-outfile", home + "/fuzzpro.out"});
    if (!c.ok) {
      state.SkipWithError("fuzzpro failed (scripts/setup installs it with emboss)");
      return;
    }
    state.SetIterationTime(c.seconds);
  }
}

BENCHMARK(OursProfile500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(OursProfiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerPfscan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursPatterns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerFuzzpro)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kProsite, "emboss-test");
  vkbbench::requireData(kSeqDat, "emboss-test");
  vkbbench::requireProgram(kPfscan, "pftools");
  vkbbench::requireProgram(kFuzzpro, "emboss");
  if (!vkbbench::startShell("prosite", &home)) return 1;
  vkbbench::silence(false);
  vkbbench::run(std::string("read sequence \"") + kSeqDat + "\"\ns_prositeDat = \"" + kProsite + "\"\n");
  if (!prepare()) {
    std::fprintf(stderr, "could not read the entries of %s\n", kSeqDat);
    return 1;
  }
  vkbbench::run("read sequence \"" + home + "/s500.fa\"\n");
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double t500 = rep.time("OursProfile500/iterations:20/manual_time");
  if (t500 > 0) std::printf("\nfind profile, 500 residues: %.2f ms   (target <= 20)\n", t500 / 1e6);
  vkbbench::ratio(rep, "pfscan over find profile, 100 entries", "PeerPfscan/iterations:3/manual_time",
                  "OursProfiles/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "fuzzpro over find prosite, 100 entries", "PeerFuzzpro/iterations:3/manual_time",
                  "OursPatterns/iterations:3/manual_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
