// The loop database: mkLoopIndex for loop length 6 over a database of
// 100,000 residues (backbones of 1ubi, 1hpv and 2hhb repeated), reported
// in bytes of file per second (goal: at least 20 MB/s), beside the load of
// the same file into the input buffer as the reference of the same run;
// and one searchOneLoop collecting candidates for a six-residue loop of a
// built peptide over that file (goal: under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/loopdb.h"
#include "engine/objects/build/looptable.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/build/loopdbwriter.h"
#include "tests/sourcedir.h"

namespace {

long long fileSize = 0;
S_AT* cinAtom = nullptr;
S_AT* coutAtom = nullptr;

S_AT* atomOf(S_RE* re, const char* name) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

bool setUp() {
  static bool done = false, ok = false;
  if (done) return ok;
  done = true;
  std::string home;
  if (!vkbbench::startShell("loopdb", &home)) return false;
  vkbbench::silence(true);
  std::vector<loopdbwriter::Chain> pool;
  std::string missing;
  if (!loopdbwriter::readEntries({{testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb", "1ubi", "vkb sources"},
                                  {"/usr/share/pymol/data/tut/1hpv.pdb", "1hpv", "pymol-data"},
                                  {"/usr/share/EMBOSS/test/data/structure/2hhb.ent", "2hhb", "emboss-test"}},
                                 &pool, &missing)) {
    std::fprintf(stderr, "%s\n", missing.c_str());
    return false;
  }
  std::vector<loopdbwriter::Chain> db;
  size_t residues = 0;
  while (residues < 100000)
    for (const auto& c : pool) {
      db.push_back(c);
      residues += c.res.size();
    }
  std::string bytes = loopdbwriter::encode(db).bytes;
  fileSize = static_cast<long long>(bytes.size());
  std::string path = home + "/bench.lps";
  if (!loopdbwriter::writeFile(path, bytes)) return false;
  if (!vkbbench::run("LIBRARY.lps = \"" + path + "\"\n")) return false;
  if (!vkbbench::run("build string \"AVLSKDTIEVLAGKFNATW\" name=\"pep\"\n") || !sh->firstObject) return false;
  int k = 0;
  for (S_RE* re = sh->firstObject->firstMol->firstRes; re; re = re->next) {
    if (!atomOf(re, "ca")) continue;
    // A curved backbone, so that the anchors are not those of a strand.
    atomOf(re, "c")->vk->torsion = (-70 - 4 * k) / 57.29577951308232;
    if (re->next && atomOf(re->next, "n")) atomOf(re->next, "n")->vk->torsion = (100 + 3 * k) / 57.29577951308232;
    if (k == 5) cinAtom = atomOf(re, "c");
    if (k == 11) coutAtom = atomOf(re, "c");
    k++;
  }
  vkcoat();
  ok = cinAtom && coutAtom;
  return ok;
}

void BM_LoadFile(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  for (auto _ : state)
    if (!loadLoopDatabase()) return state.SkipWithError("load failed");
  state.SetBytesProcessed(state.iterations() * fileSize);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

void BM_MkLoopIndex6(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  for (auto _ : state)
    if (!mkLoopIndex(6)) return state.SkipWithError("index failed");
  state.SetBytesProcessed(state.iterations() * fileSize);
  state.counters["entries"] = loopIndexCount();
}
BENCHMARK(BM_MkLoopIndex6)->Unit(benchmark::kMillisecond);

void BM_SearchOneLoop6(benchmark::State& state) {
  if (!setUp() || !loadLoopDatabase()) return state.SkipWithError("set-up failed");
  int found = 0;
  for (auto _ : state) {
    S_LPCAND* list = nullptr;
    double best = 0;
    found = searchOneLoop(cinAtom, coutAtom, 0, LPSM_COLLECT, &list, &best, 0.5);
    std::free(list);
    if (found < 0) return state.SkipWithError("search failed");
  }
  state.counters["candidates"] = found;
}
BENCHMARK(BM_SearchOneLoop6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
