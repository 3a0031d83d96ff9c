// Writing a PDB entry against the peer gemmi (write_pdb): 4JSV of
// python3-pdbfixer (22,194 atoms), read once by each side, written again
// and again into a memory stream, ours as the show command writes it
// (header, atoms sorted within their residues, END). Prints the peer's CPU
// time over ours (goal: at least 1); --benchmark_repetitions=N takes
// medians.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <sstream>
#include <string>

#define GEMMI_WRITE_IMPLEMENTATION
#include <gemmi/pdb.hpp>
#include <gemmi/to_pdb.hpp>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/write/shpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"

namespace {

using vkbbench::k4jsv;
FILE* memory = nullptr;  // the shell's output channel during the runs

void Ours4JSV(benchmark::State& state) {
  long bytes = 0;
  for (auto _ : state) {
    std::fseek(memory, 0, SEEK_SET);
    int atoms = 0;
    if (!shPdb(0, PDB_WRITE_END | PDB_WRITE_SORT, &atoms) || atoms != 22194) state.SkipWithError("write failed");
    std::fflush(memory);
    bytes = std::ftell(memory);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(Ours4JSV)->Unit(benchmark::kMillisecond);

void Peer4JSV(benchmark::State& state) {
  gemmi::Structure st = gemmi::read_pdb_file(k4jsv);
  std::ostringstream os;
  for (auto _ : state) {
    os.str(std::string());
    gemmi::write_pdb(st, os);
    benchmark::DoNotOptimize(os.tellp());
  }
  state.counters["bytes"] = static_cast<double>(os.tellp());
}
BENCHMARK(Peer4JSV)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  if (!vkbbench::startShell("show_pdb", &home)) return 1;
  vkbbench::silence(true);
  if (vknolb(1, 0) || !rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr)) return 1;
  char* buffer = nullptr;
  size_t size = 0;
  memory = open_memstream(&buffer, &size);
  if (!memory) return 1;
  FILE* quiet = sh->fpou;
  sh->fpou = memory;
  benchmark::Initialize(&argc, argv);
  // Both sides write on one thread: CPU time, which other programs on the
  // machine disturb less than wall time.
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "4JSV written as PDB text (22,194 atoms)", "Peer4JSV", "Ours4JSV", ">= 1");
  benchmark::Shutdown();
  sh->fpou = quiet;
  std::fclose(memory);
  free(buffer);
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
