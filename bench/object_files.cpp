// Object files: read object of 4JSV of python3-pdbfixer (22,194 atoms)
// from its object file against the peer gemmi reading the PDB text
// (read_pdb_file), with the peer's CPU time over ours printed (goal: at
// least 3); and read object number=100 in a file of 100 records of 2hhb
// of emboss-test against number=1 in a file of that one record: the
// records before the wanted one are passed over by seeking, so the first
// costs at most 1.5 times the second. The object files are written once
// by the object file writer from the entries read as PDB, with the
// optional parts write object takes by default.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include <gemmi/pdb.hpp>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objfile.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace {

using vkbbench::k2hhb;
using vkbbench::k4jsv;
std::string home;

void clearObjects() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple | KF_all);
  countObject();
}

using vkbbench::run;

// The feature request of write object with the default settings:
// occupancy, B-factor, charge and sites.
const unsigned int kDefaultWrite = 8 | 16 | 32 | 128;

// The object file of the PDB entry, its record repeated copies times.
bool objectFile(const char* pdb, const std::string& file, int copies) {
  clearObjects();
  if (!rd_pdb(pdb, 0, "e", PDB_DELETE, nullptr) || !sh->cuob) return false;
  for (int i = 0; i < copies; i++)
    if (!wrObject(file.c_str(), -1, sh->cuob, kDefaultWrite, i ? KF_append : 0ULL, 0)) return false;
  clearObjects();
  return true;
}

void readObject(benchmark::State& state, const std::string& words) {
  std::string command = "read object " + words + "\n";
  for (auto _ : state) {
    if (!run(command) || !sh->cuob) state.SkipWithError("read failed");
    state.PauseTiming();
    clearObjects();
    state.ResumeTiming();
  }
}

// The seeks first: the heap the 4JSV reads leave behind slows the small
// reads after them.
void OursDirectOfOne(benchmark::State& state) { readObject(state, "\"" + home + "/one.ob\" number=1"); }
BENCHMARK(OursDirectOfOne)->Unit(benchmark::kMillisecond);

void OursDirectOfHundred(benchmark::State& state) {
  readObject(state, "\"" + home + "/hundred.ob\" number=100");
}
BENCHMARK(OursDirectOfHundred)->Unit(benchmark::kMillisecond);

void Ours4JSV(benchmark::State& state) { readObject(state, "\"" + home + "/4jsv.ob\""); }
BENCHMARK(Ours4JSV)->Unit(benchmark::kMillisecond);

void Peer4JSV(benchmark::State& state) {
  for (auto _ : state) {
    gemmi::Structure st = gemmi::read_pdb_file(k4jsv);
    benchmark::DoNotOptimize(st.models.size());
  }
}
BENCHMARK(Peer4JSV)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireData(k2hhb, vkbbench::k2hhbPackage);
  if (!vkbbench::startShell("object_files", &home)) return 1;
  vkbbench::silence(true);
  // The residue library loads once per shell: not part of any read.
  if (vknolb(1, 0)) return 1;
  if (!objectFile(k4jsv, home + "/4jsv.ob", 1) || !objectFile(k2hhb, home + "/one.ob", 1) ||
      !objectFile(k2hhb, home + "/hundred.ob", 100)) {
    std::fprintf(stderr, "object_files: cannot write the object files\n");
    return 1;
  }
  // The files reach the disk before any read is timed.
  sync();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 3):\n");
  vkbbench::ratio(rep, "4JSV from its object file", "Peer4JSV", "Ours4JSV", ">= 3");
  std::printf("Record 100 of 100 over record 1 of 1 (goal: at most 1.5):\n");
  vkbbench::ratio(rep, "2hhb, direct number=100", "OursDirectOfHundred", "OursDirectOfOne", "<= 1.5");
  benchmark::Shutdown();
  clearObjects();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
