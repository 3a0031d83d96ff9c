// Writing and reading a whole project: 4JSV of python3-pdbfixer (22,194
// atoms) with an integer and a real array of 10^6 elements each, saved by
// the project writer (the words "iarray rarray object" on vkWriteBinary,
// as the write command would hand them) and read back by the project
// reader, against one fwrite and one fread of the same number of bytes
// from and to the page cache. Prints bytes per second of ours over the
// peer's (goal: at least 0.3 both ways); --benchmark_repetitions=N takes
// medians.
//
// Both reads start from cold processor caches: an untimed pass over a
// block larger than the last-level cache. Ours must delete the objects of
// the run before (untimed too), which leaves the caches cold; without the
// pass the peer would read its file and fill its buffer from caches still
// warm from its previous run, and the two reads would not be timed alike.
// The writes run back to back on both sides. Undo is off: deleting the
// objects keeps no undo state.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/projread.h"
#include "engine/projectfile/projwrite.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

using vkbbench::k4jsv;
const int kElements = 1000000;
std::string project, plain;  // our file and the peer's
long long bytes = 0;         // the project's size

void clearObjects() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
}

// Larger than the last-level cache of the machines the bench runs on.
std::vector<unsigned char> scratch(64u << 20);

// Written through once per cache line: what a read then touches comes
// from memory.
void coldCaches() {
  for (size_t i = 0; i < scratch.size(); i += 64) scratch[i]++;
  benchmark::DoNotOptimize(scratch.data());
}

// The shell: the entry and the two arrays.
bool fill() {
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr)) return false;
  int i = -1, r = -1;
  if (!mkshva("bigints", WD_IARRAY, &i) || !mkshva("bigreals", WD_RARRAY, &r)) return false;
  S_VAIIAY* ia = &sh->vaiiay[i];
  ia->pt = NNEW(int, kElements);
  S_VADBAY* ra = &sh->vadbay[r];
  ra->pt = NNEW(double, kElements);
  if (!ia->pt || !ra->pt) return false;
  ia->size = ra->size = kElements;
  for (int k = 0; k < kElements; k++) ia->pt[k] = k * 7 - 3, ra->pt[k] = k * 0.25 - 1;
  return true;
}

// Lexes the words as a write binary line and runs the writer on them.
int writeProject() {
  freeTokenCache(sh->historyCurrent->tokens);
  sh->historyCurrent->tokens = nullptr;
  std::free(sh->rawLine);
  std::string line = "write binary iarray rarray object \"" + project + "\"";
  sh->rawLine = msncpy(line.c_str(), -1);
  if (!azcmll()) return 0;
  sh->command = sh->wordPool;
  gecmop(cm_binary);
  int r = vkWriteBinary(0, 0);
  sh->command = nullptr;
  return r;
}

void OursWrite(benchmark::State& state) {
  for (auto _ : state)
    if (!writeProject()) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(OursWrite)->Unit(benchmark::kMillisecond);

void OursRead(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    clearObjects();
    coldCaches();
    state.ResumeTiming();
    if (!rdBinaryAll(project.c_str(), RA_NAME_GIVEN, nullptr, nullptr)) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(OursRead)->Unit(benchmark::kMillisecond);

std::vector<char> block;

void PeerWrite(benchmark::State& state) {
  for (auto _ : state) {
    FILE* f = std::fopen(plain.c_str(), "wb");
    if (!f || std::fwrite(block.data(), 1, block.size(), f) != block.size()) state.SkipWithError("fwrite failed");
    if (f) std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(PeerWrite)->Unit(benchmark::kMillisecond);

void PeerRead(benchmark::State& state) {
  std::vector<char> in(block.size());
  for (auto _ : state) {
    state.PauseTiming();
    coldCaches();
    state.ResumeTiming();
    FILE* f = std::fopen(plain.c_str(), "rb");
    if (!f || std::fread(in.data(), 1, in.size(), f) != in.size()) state.SkipWithError("fread failed");
    if (f) std::fclose(f);
    benchmark::DoNotOptimize(in.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(PeerRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  benchmark::Initialize(&argc, argv);
  std::string home;
  if (!vkbbench::startShell("project_io", &home)) return 1;
  vkbbench::silence(true);
  vkbbench::quiet("l_undo");
  if (!fill()) {
    std::fprintf(stderr, "cannot read %s (python3-pdbfixer)\n", k4jsv);
    return 1;
  }
  project = home + "/p.vkb";
  plain = home + "/plain.bin";
  if (!writeProject()) return 1;
  FILE* f = std::fopen(project.c_str(), "rb");
  if (!f) return 1;
  std::fseek(f, 0, SEEK_END);
  bytes = std::ftell(f);
  std::fclose(f);
  block.assign(static_cast<size_t>(bytes), 'x');
  // The peer's file exists before any run reads it.
  FILE* out = std::fopen(plain.c_str(), "wb");
  if (!out || std::fwrite(block.data(), 1, block.size(), out) != block.size()) return 1;
  std::fclose(out);
  std::printf("project of %lld bytes (4JSV and two arrays of %d elements)\n", bytes, kElements);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nBytes per second, ours over one fwrite/fread of the same bytes:\n");
  // Our rate over the peer's is the peer's time over ours.
  vkbbench::ratio(rep, "write (vkWriteBinary) / fwrite", "PeerWrite", "OursWrite", ">= 0.3");
  vkbbench::ratio(rep, "read (rdBinaryAll) / fread", "PeerRead", "OursRead", ">= 0.3");
  benchmark::Shutdown();
  return 0;
}
