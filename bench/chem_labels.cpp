// Two absolute times of the ligand tools, with no peer: color chemical by
// fragment frequency over the 4,999 rows of rdkit-data's first_5K.smi read
// as a table through the command loop (goal: under 2 s), and load conf
// grid= of one layer of a receptor whose stack holds 1,000 conformations
// of 1hpv (pymol-data), the receptor named in LIGAND.receptor (goal: under
// 50 ms). The stack is packed, as a project holds it; the first load
// unpacks it once, and that time is printed too (no goal).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemlabels.h"
#include "engine/objects/commands/confload.h"  // storeConf
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // cm_chemical
#include "engine/shell/vars/delparts.h"  // dtStack

// This program has no display library: color hands its chemical form on
// here as the display's color command does.
int vkColor() { return fncmop(cm_chemical) ? vkColorChemical() : 0; }

namespace {

const int kConformations = 1000;
const char* kHpv = "/usr/share/pymol/data/tut/1hpv.pdb";

void ColorChemicalFirst5K(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("color chemical F.mol\n")) return state.SkipWithError("color chemical failed");
}
BENCHMARK(ColorChemicalFirst5K)->Unit(benchmark::kMillisecond);

// Layers 1, 500 and 1,000 in turn, so that each load moves the atoms.
void LoadGridLayer(benchmark::State& state) {
  static const char* layers[] = {"load conf grid=1\n", "load conf grid=500\n", "load conf grid=1000\n"};
  int k = 0;
  for (auto _ : state)
    if (!vkbbench::run(layers[k++ % 3])) return state.SkipWithError("load conf grid= failed");
}
BENCHMARK(LoadGridLayer)->Unit(benchmark::kMillisecond);

// The first load after the stack was packed: the whole stack is unpacked.
void FirstLoadGridLayer(benchmark::State& state) {
  S_COMPRESSED_AK* record = vkbbench::objectNamed("R")->storedStack;
  for (auto _ : state) {
    state.PauseTiming();
    if (record->stack) {
      dtStack(record->stack);
      free(record->stack);
      record->stack = nullptr;
    }
    state.ResumeTiming();
    if (!vkbbench::run("load conf grid=500\n")) return state.SkipWithError("load conf grid= failed");
  }
}
BENCHMARK(FirstLoadGridLayer)->Unit(benchmark::kMillisecond);

// The SMILES of first_5K.smi as chemical column mol of table F, coloured
// once; false unless every line became a row and the first row's atoms
// received values.
bool readFirst5K() {
  if (!vkbbench::run(std::string("read smiles \"") + kFirst5K + "\" name=\"F\" separator=\"\\t\" mute\n"))
    return false;
  int type = 0;
  const S_VAPTAY* column = static_cast<const S_VAPTAY*>(fnimnaValue("F.mol", &type));
  if (type != WD_PARRAY || !column || column->size != static_cast<int>(readSmilesColumn(kFirst5K).size()))
    return false;
  if (!vkbbench::run("color chemical F.mol\n")) return false;
  const ChemicalData* first = static_cast<const ChemicalData*>(column->pt[0]);
  bool coloured = false;
  for (int i = 0; first && i < first->nAtoms(); i++) coloured = coloured || first->atom(i).tolerance > 0;
  return coloured;
}

// 1hpv as object R with kConformations conformations in its stack, each
// atom moved by up to 0.5 A along a direction of its own, and R the
// receptor.
bool makeReceptor() {
  if (!vkbbench::run(std::string("read pdb \"") + kHpv + "\" name=\"R\" mute\n")) return false;
  S_OB* ob = vkbbench::objectNamed("R");
  if (!ob) return false;
  sh->cuob = ob;
  std::vector<double> start;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) start.insert(start.end(), {a->x, a->y, a->z});
  for (int c = 0; c < kConformations; c++) {
    size_t i = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, i += 3) {
      const double s = 0.5 * std::sin(0.7 * c + 0.01 * static_cast<double>(i));
      a->x = start[i] + s * std::cos(0.3 * static_cast<double>(i));
      a->y = start[i + 1] + s * std::sin(0.3 * static_cast<double>(i));
      a->z = start[i + 2] + 0.5 * s;
    }
    if (!storeConf(sh->ak, -1, 0)) return false;
  }
  if (!storeCurrentStackInOb(ob) || !packStoredStack(ob->storedStack)) return false;
  dtStack(sh->ak);
  if (!vkbbench::run("LIGAND.receptor = \"a_R.\"\nload conf grid=500\n")) return false;
  // Layer 500 is conformation 499: its first atom moved along x only.
  S_AT* first = obFirstAtom(ob);
  return std::fabs(first->x - (start[0] + 0.5 * std::sin(0.7 * 499))) < 1e-6 && first->y == start[1];
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  vkbbench::requireData(kHpv, "pymol-data");
  benchmark::Initialize(&argc, argv);
  if (!vkbbench::startShell("chem_labels")) {
    std::fprintf(stderr, "the shell does not start\n");
    return 1;
  }
  vkbbench::silence(true);
  if (!readFirst5K()) {
    std::fprintf(stderr, "cannot read %s as a table\n", kFirst5K);
    return 1;
  }
  if (!makeReceptor()) {
    std::fprintf(stderr, "cannot make the receptor stack of %s\n", kHpv);
    return 1;
  }
  std::printf("receptor: %d atoms, %d conformations\n", vkbbench::atomsOf(vkbbench::objectNamed("R")),
              kConformations);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nAbsolute times:\n");
  double t = rep.time("ColorChemicalFirst5K");
  if (t > 0) std::printf("  %-52s %8.3f s  (goal < 2)\n", "color chemical of first_5K.smi's rows", t / 1e9);
  t = rep.time("LoadGridLayer");
  if (t > 0) std::printf("  %-52s %8.3f ms (goal < 50)\n", "load conf grid= of a 1,000-conformation stack", t / 1e6);
  t = rep.time("FirstLoadGridLayer");
  if (t > 0) std::printf("  %-52s %8.1f ms (no goal)\n", "its first load, unpacking the stack", t / 1e6);
  return 0;
}
