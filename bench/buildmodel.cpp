// Homology model building: haemoglobin's beta chain built on the alpha
// chain of 2hhb with a loop database written from other structures (1ubi,
// 1hpv, 4JSV), the whole build model command per iteration (goal: under
// 10 s on one core). No peer: the absolute time is the figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "engine/objects/build/looptable.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/build/loopdbwriter.h"
#include "tests/sourcedir.h"

namespace {

bool setUp() {
  static bool done = false, ok = false;
  if (done) return ok;
  done = true;
  std::string home;
  if (!vkbbench::startShell("buildmodel", &home)) return false;
  vkbbench::silence(true);
  vkbbench::quiet("l_confirm");
  const std::string path = home + "/bench.lps";
  std::string missing;
  if (!loopdbwriter::writeDatabase({{testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb", "1ubi", "vkb sources"},
                                    {"/usr/share/pymol/data/tut/1hpv.pdb", "1hpv", "pymol-data"},
                                    {"/usr/lib/python3/dist-packages/pdbfixer/tests/data/4JSV.pdb", "4jsv",
                                     "python3-pdbfixer"}},
                                   path, &missing)) {
    std::fprintf(stderr, "%s\n", missing.c_str());
    return false;
  }
  const char* hb = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";
  ok = vkbbench::run("LIBRARY.lps = \"" + path + "\"\n") &&
       vkbbench::run(std::string("read pdb \"") + hb + "\" mute\n") && sh->firstObject;
  if (ok) std::snprintf(sh->firstObject->name, sizeof sh->firstObject->name, "hb");
  ok = ok && vkbbench::run("make sequence a_hb.a\nmake sequence a_hb.b\n");
  if (!ok) std::fprintf(stderr, "%s missing or unreadable (package emboss-test)\n", hb);
  return ok;
}

void BM_HaemoglobinModel(benchmark::State& state) {
  if (!setUp()) return state.SkipWithError("set-up failed");
  for (auto _ : state) {
    if (!vkbbench::run("build model hb_b a_hb.a\n") || !vkbbench::objectNamed("hb_b"))
      return state.SkipWithError("build model failed");
    state.PauseTiming();
    dtObject(vkbbench::objectNamed("hb_b"), 0);
    countObject();
    clLoops();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HaemoglobinModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
