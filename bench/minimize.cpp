// The minimize command and the residue-sharing evaluation against the
// peer library's MMFF94s force field (python3-rdkit through
// tools/forcefield/peer_mmff_minimize.py, a child timing itself), in the
// same run. (1) minimize mmff of LIG_1HPV (tests/data/mol2), converted,
// with MMFF types and charges, from the same start to convergence, terms
// bs, bb, to, af, vw, 14 (the peer: stretch-bend and electrostatics off,
// pairs within 7.5 A) against the peer's minimisation of the ligand read
// from the file. (2) fugd1 on converted 1ubi with its hydrogens, lists
// built once, against the peer's CalcEnergy on the same atoms, bonds and
// coordinates (a molfile with the bond orders and charges of the MMFF
// types), with the free torsions and with every variable free (the
// peer's pairs); fugd on the same lists is shown beside it. Both print the
// peer's time over ours; goal at least 1. The energies of the two sides
// are printed term by term (the peer's van der Waals holds our vw and 14),
// with the atoms to which the peer adds implicit hydrogens: those it types
// from other neighbours than ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/residueenergy.h"  // fugd1
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/interlists.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/forcefield/energy/mmffmolfile.h"
#include "tests/sourcedir.h"

namespace {

const char* const kTerms = "bs,bb,to,af,vw,14";
std::string home;

using vkbbench::run;

using vkbbench::atomsOf;
using vkbbench::objectNamed;

// The internal variables of an object, to start every run from the same
// conformation.
struct Start {
  std::vector<double> v;
  void save(S_OB* ob) {
    v.clear();
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) v.insert(v.end(), {a->vk->torsion, a->vk->angle, a->vk->bond});
  }
  void restore(S_OB* ob) {
    size_t k = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, k += 3)
      a->vk->torsion = v[k], a->vk->angle = v[k + 1], a->vk->bond = v[k + 2];
    sh->cuob = ob;
    vkge();
    vkcoat();
  }
};

S_OB* ligand = nullptr;
S_OB* protein = nullptr;
Start ligandStart;
std::string ligandFile;
double oursStart = 0, oursEnd = 0;
long long oursCalls = 0;

// ---- minimisation of the ligand

void OursMinimizeMmff(benchmark::State& state) {
  const std::string command = std::string("minimize \"") + kTerms + "\" mmff 100000\n";
  for (auto _ : state) {
    state.PauseTiming();
    ligandStart.restore(ligand);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    if (!run(command)) state.SkipWithError("minimize failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  oursCalls = settingInteger("i_out", 0);
  oursEnd = sh->terms[TM_FUNC].val;
  state.counters["calls"] = static_cast<double>(oursCalls);
}
BENCHMARK(OursMinimizeMmff)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

struct PeerOutcome {
  double seconds = -1, a = 0, b = 0;
  int n = 0;
};
PeerOutcome peerMin, peerEnergy;
// The peer's terms of 1ubi: bond, angle, out-of-plane, torsion, van der
// Waals; and its atoms with implicit hydrogens.
double peerTerms[5] = {0, 0, 0, 0, 0};
int peerImplicit = -1;

// Runs the peer script in mode on file; its first result line.
bool peer(const char* mode, const std::string& file, int count, PeerOutcome* o) {
  const std::string command = "env PATH=/usr/bin:/bin OMP_NUM_THREADS=1 /usr/bin/python3 '" + testsource::sourceDir() +
                              "/tools/forcefield/peer_mmff_minimize.py' " + mode + " '" + file + "' " +
                              std::to_string(count) + " 2>&1";
  const bool minimize = std::string(mode) == "minimize";
  const char* key = minimize ? "peer-minimize %lf" : "peer-energy %lf";
  o->seconds = vkbbench::peerSeconds(command, key, [&](const char* line) {
    if (minimize) std::sscanf(line, "peer-minimize %*f %d %lf %lf", &o->n, &o->a, &o->b);
    else std::sscanf(line, "peer-energy %*f %lf %d", &o->a, &o->n);
    std::sscanf(line, "peer-terms %lf %lf %lf %lf %lf %d", &peerTerms[0], &peerTerms[1], &peerTerms[2], &peerTerms[3],
                &peerTerms[4], &peerImplicit);
  });
  return o->seconds > 0;
}

void PeerMinimizeMmff(benchmark::State& state) {
  for (auto _ : state) {
    if (!peer("minimize", ligandFile, 5, &peerMin)) {
      state.SkipWithError("no peer (python3-rdkit)");
      return;
    }
    state.SetIterationTime(peerMin.seconds);
  }
}
BENCHMARK(PeerMinimizeMmff)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// ---- residue-sharing evaluation of the protein

std::string proteinFile;
void OursFugd1(benchmark::State& state) {
  sh->cuob = protein;
  setEnergyTerms(kTerms, TERMS_RESET);
  if (!vkge() || !mkvali(protein, 0) || !opfuli(0, 0)) {
    state.SkipWithError("the energy set-up fails");
    return;
  }
  for (auto _ : state) {
    fugd1();
    benchmark::DoNotOptimize(sh->terms[TM_FUNC].val);
  }
}
BENCHMARK(OursFugd1)->Unit(benchmark::kMillisecond);

// fugd on the same lists: the cost of the residue shares beside it.
void OursFugd(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fugd());
}
BENCHMARK(OursFugd)->Unit(benchmark::kMillisecond);

// Every variable free: each atom a body of its own, so the lists hold
// every pair within the cut-off, as the peer's do.
double allFreeEnergy = 0;
double allFreeTerms[TM_PNLT + 1];
void OursFugd1AllFree(benchmark::State& state) {
  sh->cuob = protein;
  if (!run("unfix V_ubq.//*\n") || !vkge() || !opfuli(0, 0)) {
    state.SkipWithError("unfix failed");
    return;
  }
  for (auto _ : state) fugd1();
  allFreeEnergy = sh->terms[TM_FUNC].val;
  for (int t = 0; t <= TM_PNLT; t++) allFreeTerms[t] = sh->terms[t].val;
}
BENCHMARK(OursFugd1AllFree)->Unit(benchmark::kMillisecond);

void PeerCalcEnergy(benchmark::State& state) {
  for (auto _ : state) {
    if (!peer("energy", proteinFile, 200, &peerEnergy)) {
      state.SkipWithError("the peer cannot read or type 1ubi");
      return;
    }
    state.SetIterationTime(peerEnergy.seconds);
  }
}
BENCHMARK(PeerCalcEnergy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Reads path (a pdb or mol2 file) and converts it into an object named
// name with MMFF types and charges; null after a failure.
S_OB* convertedFrom(const std::string& path, const char* kind, const char* name) {
  S_OB* last = sh->lastObject;
  run(std::string("read ") + kind + " \"" + path + "\" mute\n");
  if (sh->lastObject == last || !sh->lastObject) return nullptr;
  run(std::string("convert a_") + sh->lastObject->name + ". \"" + name + "\"\n");
  S_OB* ob = objectNamed(name);
  if (!ob) return nullptr;
  run(std::string("set type mmff a_") + name + ". charge\n");
  return ob;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::system("/usr/bin/python3 -c 'from rdkit.Chem import AllChem' > /dev/null 2>&1") != 0)
    return std::fprintf(stderr, "/usr/bin/python3 cannot import rdkit: install python3-rdkit\n"), 1;
  if (!vkbbench::startShell("minimize", &home)) return 1;
  vkbbench::silence(true);
  setSettingLogical("l_confirm", 0);
  if (!rdLibrary(nullptr, cm_all, FF_SIMPLE) || !rdLibrary(nullptr, cm_mmff, FF_SIMPLE))
    return std::fprintf(stderr, "the parameter libraries do not load\n"), 1;
  run("ffMethod = \"mmff\"\nvwCutoff = 7.5\nelectroMethod = \"Coulomb\"\n");
  ligandFile = testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2";
  ligand = convertedFrom(ligandFile, "mol2", "lig");
  protein = convertedFrom(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb", "pdb", "ubq");
  if (!ligand || !protein) return std::fprintf(stderr, "LIG_1HPV or 1ubi does not convert\n"), 1;
  ligandStart.save(ligand);
  sh->cuob = ligand;
  setEnergyTerms(kTerms, TERMS_RESET);
  if (vkge() && mkvali(ligand, 0) && opfuli(0, 0)) oursStart = sh->terms[TM_FUNC].val;
  freeVali(ligand);
  proteinFile = home + "/ubq.mol";
  if (FILE* f = std::fopen(proteinFile.c_str(), "w")) std::fputs(mmffmolfile::molBlock(protein).c_str(), f), std::fclose(f);
  std::printf("LIG_1HPV %d atoms converted, 1ubi %d atoms converted with hydrogens\n", atomsOf(ligand),
              atomsOf(protein));

  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nminimize mmff of LIG_1HPV: ours %lld evaluations, %.3f -> %.3f kcal/mol; peer %d iterations at most, "
              "%.3f -> %.3f kcal/mol\n",
              oursCalls, oursStart, oursEnd, peerMin.n, peerMin.a, peerMin.b);
  std::printf("1ubi energy: ours %.3f with every variable free, peer %.3f kcal/mol (%d atoms)\n", allFreeEnergy,
              peerEnergy.a, peerEnergy.n);
  const double* o = allFreeTerms;
  std::printf("  by term, ours / peer: bs %.3f / %.3f, bb %.3f / %.3f, af %.3f / %.3f, to %.3f / %.3f, "
              "vw + 14 %.3f / %.3f; the peer adds implicit hydrogens to %d atoms\n",
              o[TM_BS], peerTerms[0], o[TM_BB], peerTerms[1], o[TM_AF], peerTerms[2], o[TM_TO], peerTerms[3],
              o[TM_VW] + o[TM_14], peerTerms[4], peerImplicit);
  std::printf("The peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "minimisation of LIG_1HPV to convergence", "PeerMinimizeMmff/iterations:1/manual_time",
                  "OursMinimizeMmff/iterations:5/manual_time", ">= 1");
  vkbbench::ratio(rep, "one evaluation of 1ubi (fugd1 / CalcEnergy)", "PeerCalcEnergy/iterations:1/manual_time",
                  "OursFugd1", ">= 1");
  vkbbench::ratio(rep, "the same, every variable free", "PeerCalcEnergy/iterations:1/manual_time", "OursFugd1AllFree",
                  ">= 1");
  vkbbench::ratio(rep, "fugd over fugd1 on the same lists", "OursFugd", "OursFugd1", "(shown)");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
