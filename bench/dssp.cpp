// Secondary structure from backbone hydrogen bonds against Debian's mkdssp
// (package dssp), each side run as its users run it.
//
// The peer is its own program, run as a child once per file, its classic
// DSSP output written into the private home. Our side is run two ways: the
// console vkb (beside the bench folder) as a child on a script that reads
// the files and assigns their secondary structure, one console run over
// all files as a script user would; and in process, rd_pdb and mkdssp
// around the call (the shell already started and its residue library
// loaded). Child times are CPU seconds from wait4 (start, file reading and
// writing included) with the wall time beside; in-process times are the
// process's CPU seconds.
//
// Inputs: 4JSV of python3-pdbfixer (2,757 residues) as packaged, and the
// set of 4JSV, 1hpv of pymol-data, 2hhb of emboss-test and model 1 of
// 1s40 of theseus-examples. mkdssp refuses the header records and hetero
// groups of the last three (SOURCE without MOL_ID, an experiment method it
// does not know, ligands without a chain), so both sides read copies of
// them with the HEADER, CRYST1, ATOM, TER, MODEL, ENDMDL and END records
// only. Start-up on each side is a run on a tiny structure (the first 30
// atoms of 1hpv) for the peer and an empty script for the console; their
// shares of each run are printed, and flagged where they reach 10 %.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/childruns.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/analysis/dssp.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"

namespace {

using vkbbench::Child;
using vkbbench::k4jsv;
using vkbbench::median;
using vkbbench::runChild;
using vkbbench::Samples;

constexpr const char* k1hpv = "/usr/share/pymol/data/tut/1hpv.pdb";
constexpr const char* k1hpvPackage = "pymol-data";
constexpr const char* kPeer = "/usr/bin/mkdssp";

std::string home;
std::string console;  // the console program, or empty when it is missing

struct Input {
  const char* name;
  std::string path;  // what both sides read
};
std::vector<Input> set;  // 4JSV first
std::string tiny;        // the peer's start-up structure
std::string scriptEmpty, script4jsv, scriptSet;

// Console rounds are short and move more between runs on a shared machine
// than the peer's seconds-long ones: more of them.
constexpr int kConsoleRounds = 21, kPeerRounds = 3;
Samples consoleEmpty, console4jsv, consoleSet, peerTiny, peer4jsv, peerSet;
std::vector<Samples> peerFiles;  // one per member of the set

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void clearObjects() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple | KF_all);
  countObject();
}

bool readAssign(const std::string& path) {
  return rd_pdb(path.c_str(), 0, "b", PDB_DELETE, nullptr) && sh->lastObject && mkdssp(sh->lastObject, 1, 0);
}

void OursReadAssign(benchmark::State& state) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    if (!readAssign(k4jsv)) {
      state.SkipWithError("read or assignment failed");
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
    clearObjects();
  }
}

void OursReadAssignSet(benchmark::State& state) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    for (const Input& in : set)
      if (!readAssign(in.path)) {
        state.SkipWithError("read or assignment failed");
        return;
      }
    state.SetIterationTime(cpuSeconds() - start);
    clearObjects();
  }
}

void OursAssign(benchmark::State& state) {
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->lastObject) {
    state.SkipWithError("read failed");
    return;
  }
  S_OB* ob = sh->lastObject;
  for (auto _ : state) {
    const double start = cpuSeconds();
    if (!mkdssp(ob, 1, 0)) {
      state.SkipWithError("assignment failed");
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
  }
  clearObjects();
}

Child peerRun(const std::string& input) { return runChild({kPeer, "--output-format", "dssp", input, home + "/out.dssp"}); }

// The child rows: the console's rounds, then the peer's; each round runs
// its rows one after the other. The row's time is the peer's 4JSV run.
void EndToEnd(benchmark::State& state) {
  if (console.empty()) {
    state.SkipWithError("the console vkb is not built");
    return;
  }
  peerFiles.assign(set.size(), Samples());
  for (auto _ : state) {
    for (int k = 0; k < kConsoleRounds; k++) {
      Child e = runChild({console, scriptEmpty}), one = runChild({console, script4jsv}),
            all = runChild({console, scriptSet});
      if (e.cpu < 0 || one.cpu < 0 || all.cpu < 0) {
        state.SkipWithError("a console run failed");
        return;
      }
      consoleEmpty.add(e), console4jsv.add(one), consoleSet.add(all);
    }
    for (int k = 0; k < kPeerRounds; k++) {
      Child t = peerRun(tiny);
      if (t.cpu < 0) {
        state.SkipWithError("mkdssp failed (scripts/setup installs it with dssp)");
        return;
      }
      peerTiny.add(t);
      Child sum;
      sum.cpu = 0;
      for (size_t f = 0; f < set.size(); f++) {
        Child c = peerRun(set[f].path);
        if (c.cpu < 0) {
          state.SkipWithError("mkdssp failed on a member of the set");
          return;
        }
        peerFiles[f].add(c);
        if (f == 0) peer4jsv.add(c);
        sum.cpu += c.cpu, sum.wall += c.wall, sum.peakMb = std::max(sum.peakMb, c.peakMb);
      }
      peerSet.add(sum);
    }
    state.SetIterationTime(median(peer4jsv.cpu));
  }
}

BENCHMARK(OursReadAssign)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OursReadAssignSet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OursAssign)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(EndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The lines kept by mkdssp from a PDB file, header records and hetero
// groups left out; false when nothing was kept.
bool keepCoordinates(std::istream& in, const std::string& to, int atoms = -1) {
  std::ofstream out(to);
  std::string line;
  int kept = 0;
  static const char* const records[] = {"HEADER", "CRYST1", "ATOM  ", "TER", "MODEL ", "ENDMDL", "END"};
  while (std::getline(in, line)) {
    bool keep = false;
    for (const char* r : records) keep = keep || line.compare(0, std::strlen(r), r) == 0;
    if (!keep) continue;
    if (line.compare(0, 4, "ATOM") == 0) {
      if (atoms >= 0 && kept >= atoms) continue;
      kept++;
    }
    out << line << '\n';
  }
  if (atoms >= 0) out << "END\n";
  return kept > 0 && static_cast<bool>(out);
}

bool keepCoordinates(const char* from, const std::string& to, int atoms = -1) {
  std::ifstream in(from);
  return in && keepCoordinates(in, to, atoms);
}

// 1s40 through gzip -dc, as a user would unpack it.
bool keep1s40(const std::string& to) {
  const std::string unpacked = home + "/1s40.full.pdb";
  const std::string command = std::string("gzip -dc '") + vkbbench::k1s40gz + "' > '" + unpacked + "'";
  return std::system(command.c_str()) == 0 && keepCoordinates(unpacked.c_str(), to);
}

bool writeScript(const std::string& path, const std::vector<const Input*>& inputs) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  int k = 0;
  for (const Input* in : inputs) {
    k++;
    std::fprintf(f, "read pdb \"%s\" name=\"s%d\"\nassign sstructure a_s%d\n", in->path.c_str(), k, k);
  }
  return std::fclose(f) == 0;
}

bool prepare() {
  console = vkbbench::besideBench("../vkb");
  set = {{"4JSV", k4jsv}, {"1hpv", home + "/1hpv.pdb"}, {"2hhb", home + "/2hhb.pdb"}, {"1s40", home + "/1s40.pdb"}};
  tiny = home + "/tiny.pdb";
  if (!keepCoordinates(k1hpv, set[1].path) || !keepCoordinates(vkbbench::k2hhb, set[2].path) ||
      !keep1s40(set[3].path) || !keepCoordinates(k1hpv, tiny, 30))
    return false;
  scriptEmpty = home + "/empty.vek";
  script4jsv = home + "/4jsv.vek";
  scriptSet = home + "/set.vek";
  std::vector<const Input*> all;
  for (const Input& in : set) all.push_back(&in);
  return writeScript(scriptEmpty, {}) && writeScript(script4jsv, {&set[0]}) && writeScript(scriptSet, all);
}

std::string peerVersion() {
  std::string v;
  if (FILE* p = popen("/usr/bin/mkdssp --version 2>&1", "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, p)) v = line;
    pclose(p);
  }
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  return v.empty() ? "mkdssp" : v;
}

// A start-up's share of a run, flagged at 10 % and above.
std::string share(double startup, double run) {
  if (run <= 0) return "-";
  char text[64];
  const double s = 100.0 * startup / run;
  std::snprintf(text, sizeof text, "%5.1f %%%s", s, s >= 10 ? " (start-up 10 % or more)" : "");
  return text;
}

void endToEndLines(const vkbbench::RatioReporter& rep) {
  if (peerSet.cpu.empty() || consoleSet.cpu.empty()) return;
  std::printf("\nEnd to end, child processes: medians of %zu console rounds and %zu peer rounds\n",
              consoleSet.cpu.size(), peerSet.cpu.size());
  std::printf("  peer:  %s (%s, package dssp), one run per file, classic DSSP output to a file\n", kPeer,
              peerVersion().c_str());
  std::printf("  ours:  %s, one run of a script that reads each file and assigns its secondary structure\n",
              console.c_str());
  std::printf("  inputs: 4JSV as packaged (%s); the set: 4JSV, 1hpv (%s), 2hhb (%s), 1s40 model 1 (%s),\n"
              "          the last three as coordinates only (mkdssp refuses their header records and hetero groups)\n",
              vkbbench::k4jsvPackage, k1hpvPackage, vkbbench::k2hhbPackage, vkbbench::k1s40gzPackage);
  vkbbench::printSampleHeading(40);
  auto row = [](const std::string& what, const Samples& s) { vkbbench::printSampleRow(40, what, s); };
  row("peer, start-up (30 atoms of 1hpv)", peerTiny);
  for (size_t f = 0; f < set.size(); f++) row(std::string("peer, ") + set[f].name, peerFiles[f]);
  row("peer, the set (4 runs, summed)", peerSet);
  row("console, start-up (empty script)", consoleEmpty);
  row("console, 4JSV", console4jsv);
  row("console, the set (one run)", consoleSet);
  const double inProcess4jsv = rep.time("OursReadAssign/iterations:10/manual_time") / 1e9;
  const double inProcessSet = rep.time("OursReadAssignSet/iterations:10/manual_time") / 1e9;
  std::printf("  %-40s %9s %9.1f\n", "in process, 4JSV read and assigned", "", 1e3 * inProcess4jsv);
  std::printf("  %-40s %9s %9.1f\n", "in process, the set read and assigned", "", 1e3 * inProcessSet);

  const double startPeer = median(peerTiny.cpu), startOurs = median(consoleEmpty.cpu);
  std::printf("\n  Start-up shares (CPU):\n");
  for (size_t f = 0; f < set.size(); f++)
    std::printf("  %-40s %s\n", (std::string("peer, ") + set[f].name).c_str(),
                share(startPeer, median(peerFiles[f].cpu)).c_str());
  std::printf("  %-40s %s\n", "peer, the set (4 start-ups)", share(set.size() * startPeer, median(peerSet.cpu)).c_str());
  std::printf("  %-40s %s\n", "console, 4JSV", share(startOurs, median(console4jsv.cpu)).c_str());
  std::printf("  %-40s %s\n", "console, the set", share(startOurs, median(consoleSet.cpu)).c_str());

  std::printf("\nThe peer's time over ours (goal: at least 5):\n");
  auto ratio = [](const char* what, double a, double b, const char* target) {
    if (a > 0 && b > 0) std::printf("  %-52s %8.1f   (target %s)\n", what, a / b, target);
  };
  ratio("4JSV, peer over console (CPU)", median(peer4jsv.cpu), median(console4jsv.cpu), ">= 5");
  ratio("4JSV, peer over console (wall)", median(peer4jsv.wall), median(console4jsv.wall), ">= 5");
  ratio("4JSV, peer over in process (CPU)", median(peer4jsv.cpu), inProcess4jsv, ">= 5");
  ratio("the set, peer's 4 runs over one console run (CPU)", median(peerSet.cpu), median(consoleSet.cpu), ">= 5");
  ratio("the set, peer's 4 runs over one console run (wall)", median(peerSet.wall), median(consoleSet.wall), ">= 5");
  ratio("the set, peer over in process (CPU)", median(peerSet.cpu), inProcessSet, ">= 5");
}

}  // namespace

int main(int argc, char** argv) {
  // First, while this process is small (see childruns.h).
  if (!vkbbench::startLauncher()) return 1;
  vkbbench::requireData(k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireData(k1hpv, k1hpvPackage);
  vkbbench::requireData(vkbbench::k2hhb, vkbbench::k2hhbPackage);
  vkbbench::requireData(vkbbench::k1s40gz, vkbbench::k1s40gzPackage);
  vkbbench::requireProgram(kPeer, "dssp");
  if (!vkbbench::startShell("dssp", &home) || !prepare()) return 1;
  vkbbench::silence(false);
  // The residue library loads once per shell: not part of any read.
  if (vknolb(1, 0)) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  endToEndLines(rep);
  if (double t = rep.time("OursAssign/iterations:20/manual_time"); t > 0)
    std::printf("  %-52s %8.2f ms (target <= 50)\n", "4JSV assignment alone, in process", t / 1e6);
  benchmark::Shutdown();
  clearObjects();
  deleteShell();
  vkbbench::stopLauncher();
  return 0;
}
