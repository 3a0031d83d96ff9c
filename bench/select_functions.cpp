// The selection, coordinate and property functions on a synthetic tree of
// one million atoms (100 molecules x 1000 residues x 10 atoms): Obj, Res,
// Mol, Xyz, Bfactor and Select(... "b>30") on a named selection of about
// 180,000 atoms, each one command line through the command loop (its
// selection results counted with Nof, a pass of its own). Prints each time
// with the heap allocations of one line against the number of nodes; the
// targets are absolute (at most 100 ms, no allocation per node) and nothing
// here fails a build. Next of two selections, a pairwise search over both,
// is reported with its pair count.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

// Heap allocations of the program, counted while counting is on: the
// engine allocates through malloc and calloc.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
static bool counting = false;
static long allocations = 0;
extern "C" void* malloc(size_t n) {
  if (counting) allocations++;
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
  if (counting) allocations++;
  return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
  if (counting) allocations++;
  return __libc_realloc(p, n);
}

namespace {

void buildTree() {
  static const char* const names[] = {"n", "ca", "c", "o", "cb", "cg", "cd", "ce", "nz", "h"};
  std::vector<seltree::Mol> mols;
  for (int m = 0; m < 100; m++) {
    seltree::Mol mol{"m", {}};
    for (int r = 1; r <= 1000; r++) mol.residues.push_back(seltree::Res{"lys", r, {std::begin(names), std::end(names)}});
    mols.push_back(mol);
  }
  S_OB* ob = seltree::addObject("big", 3, mols);
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) {
    a->bfac = static_cast<float>(k % 61);
    a->y = (k / 10) % 37;
    a->z = (k / 370) % 29;
  }
}

// One command line through the loop; the number of heap allocations.
long runLine(const char* line) {
  if (oecmbf(msncpy(line, -1), 0) != 1) std::abort();
  int errors = sh->errorCount;
  allocations = 0;
  counting = true;
  vkEnterLoop(0);
  counting = false;
  if (sh->errorCount != errors) std::fprintf(stderr, "error in: %s", line);
  return allocations;
}

struct Line {
  const char* name;
  const char* text;
};
const Line kLines[] = {
    {"Nof (the count alone)", "n = Nof(as_b)\n"},
    {"Obj", "n = Nof(Obj(as_b))\n"},
    {"Res", "n = Nof(Res(as_b))\n"},
    {"Mol", "n = Nof(Mol(as_b))\n"},
    {"Xyz", "m = Xyz(as_b)\n"},
    {"Bfactor", "r = Bfactor(as_b)\n"},
    {"Select b>30", "n = Nof(Select(as_b \"b>30\"))\n"},
    {"Next of two selections", "n = Nof(Next(as_p as_q))\n"},
};
long lineAllocations[sizeof kLines / sizeof kLines[0]];

void RunLine(benchmark::State& state) {
  const Line& l = kLines[state.range(0)];
  for (auto _ : state) lineAllocations[state.range(0)] = runLine(l.text);
  state.SetLabel(l.name);
}
BENCHMARK(RunLine)->DenseRange(0, sizeof kLines / sizeof kLines[0] - 1)->Unit(benchmark::kMillisecond);

// An integer shell variable's value.
long long count(const char* name) {
  int type = 0;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue(name, &type));
  return v && type == WD_INTEGER ? v->value : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  if (!vkbbench::startShell("select_functions", &home)) return 1;
  sh->fpou = std::fopen("/dev/null", "w");
  buildTree();
  // The named selection: residues 10 to 900 of every molecule, atoms ca
  // and cb; the two of Next: 100 atoms of one molecule, 10,000 of ten others.
  runLine("l_info = no\nas_b = a_*.*/10:900/ca,cb\nas_p = a_*.1/1:10/*\nas_q = a_*.50:59/1:100/*\n");
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  runLine("i_b = Nof(as_b)\ni_p = Nof(as_p)\ni_q = Nof(as_q)\n");
  long long b = count("i_b"), p = count("i_p"), q = count("i_q");
  std::printf("\nOn 1,000,000 atoms; the named selection holds %lld atoms:\n", b);
  for (size_t i = 0; i < sizeof kLines / sizeof kLines[0]; i++) {
    double t = rep.time("RunLine/" + std::to_string(i)) / 1e6;
    std::printf("  %-24s %8.2f ms  %6ld heap allocations in one line%s\n", kLines[i].name, t, lineAllocations[i],
                i == 7 ? "" : i == 0 ? "" : "  (target <= 100 ms, none per node)");
    if (i == 7) std::printf("  %-24s %lld x %lld atom pairs\n", "", p, q);
  }
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
