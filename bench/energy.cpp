// One MMFF94 energy and gradient of a 200-residue peptide (the twenty amino
// acids repeated, built from its sequence): the engine's evaluation (fugd
// after the coordinate rebuild, terms bs, bb, to, af, vw, 14, vwCutoff 7.5,
// lists built once) against the peer library's MMFF94s force field on the
// same atoms, bonds and coordinates (CalcEnergy + CalcGrad, stretch-bend
// and electrostatics off as ours has them, nonBondedThresh 7.5), in the same
// run; the peer reads the peptide as a molfile with the bond orders and
// charges of its MMFF94 types. Target: ours at most the peer's time, with
// the library's free torsions and with every variable free. The list
// build (mksfli) is timed too and printed beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <ForceField/ForceField.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/ForceFieldHelpers/MMFF/AtomTyper.h>
#include <GraphMol/ForceFieldHelpers/MMFF/Builder.h>
#include <GraphMol/GraphMol.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/pairlists.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/interlists.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/forcefield/energy/mmffmolfile.h"

namespace {

std::unique_ptr<ForceFields::ForceField> peer;
std::unique_ptr<RDKit::RWMol> peerMol;
double oursEnergy = 0, peerEnergy = 0;

using vkbbench::run;

void OursEnergyGradient(benchmark::State& state) {
  for (auto _ : state) {
    vkcoat();
    benchmark::DoNotOptimize(oursEnergy = fugd());
  }
}
BENCHMARK(OursEnergyGradient)->Unit(benchmark::kMillisecond);

void OursListsEnergyGradient(benchmark::State& state) {
  for (auto _ : state)
    if (!opfuli(0, 0)) state.SkipWithError("opfuli failed");
}
BENCHMARK(OursListsEnergyGradient)->Unit(benchmark::kMillisecond);

// Every variable free: each atom a body of its own, so the lists hold
// every pair within the cut-off, as the peer's do (with torsions only, the
// pairs inside a rigid body are left out: their distances never change).
double allFreeEnergy = 0;
void OursAllFreeEnergyGradient(benchmark::State& state) {
  static bool prepared = false;
  if (!prepared) {
    prepared = true;
    if (!run("unfix V_//*\n") || !vkge() || !opfuli(0, 0)) state.SkipWithError("unfix failed");
    vkcoat();
    allFreeEnergy = fugd();
  }
  for (auto _ : state) {
    vkcoat();
    benchmark::DoNotOptimize(fugd());
  }
}
BENCHMARK(OursAllFreeEnergyGradient)->Unit(benchmark::kMillisecond);

void PeerEnergyGradient(benchmark::State& state) {
  std::vector<double> grad(3 * peerMol->getNumAtoms());
  for (auto _ : state) {
    benchmark::DoNotOptimize(peerEnergy = peer->calcEnergy());
    std::fill(grad.begin(), grad.end(), 0.0);
    peer->calcGrad(grad.data());
    benchmark::DoNotOptimize(grad.data());
  }
}
BENCHMARK(PeerEnergyGradient)->Unit(benchmark::kMillisecond);

std::string sequence(int n) {
  const std::string twenty = "ACDEFGHIKLMNPQRSTVWY";
  std::string s;
  while (static_cast<int>(s.size()) < n) s += twenty;
  s.resize(static_cast<size_t>(n));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  if (!vkbbench::startShell("energy")) return 1;
  vkbbench::silence(true);
  // The console loads the parameter libraries at start-up; this shell
  // loads them here, the MMFF94 ones included.
  if (!rdLibrary(nullptr, cm_all, FF_SIMPLE) || !rdLibrary(nullptr, cm_mmff, FF_SIMPLE))
    return std::fprintf(stderr, "the parameter libraries do not load\n"), 1;
  const std::string s = sequence(200);
  std::string script = "s_seq = \"\"\n";
  for (size_t k = 0; k < s.size(); k += 100) script += "s_seq = s_seq + \"" + s.substr(k, 100) + "\"\n";
  script +=
      "build string s_seq name=\"pep\"\n"
      "set type mmff a_pep. charge\n"
      "ffMethod = \"mmff\"\nvwCutoff = 7.5\nelectroMethod = \"Coulomb\"\n";
  if (!run(script) || !sh->cuob) return std::fprintf(stderr, "the peptide does not build\n"), 1;
  S_OB* ob = sh->cuob;
  setEnergyTerms("bs,bb,to,af,vw,14", TERMS_RESET);
  if (!vkge() || !mkvali(ob, 0) || !opfuli(0, 0)) return std::fprintf(stderr, "the energy set-up fails\n"), 1;

  const std::string block = mmffmolfile::molBlock(ob);
  if (const char* dump = std::getenv("VKB_ENERGY_MOLFILE")) {
    if (FILE* f = std::fopen(dump, "w")) std::fputs(block.c_str(), f), std::fclose(f);
  }
  peerMol.reset(RDKit::MolBlockToMol(block, true, false));
  if (!peerMol) return std::fprintf(stderr, "the peer does not read the peptide\n"), 1;
  RDKit::MMFF::MMFFMolProperties props(*peerMol, "MMFF94s");
  if (!props.isValid()) return std::fprintf(stderr, "the peer cannot type the peptide\n"), 1;
  props.setMMFFStretchBendTerm(false);
  props.setMMFFEleTerm(false);
  peer.reset(RDKit::MMFF::constructForceField(*peerMol, &props, 7.5, -1, false));
  peer->initialize();
  vkcoat();
  oursEnergy = fugd();
  peerEnergy = peer->calcEnergy();
  std::printf("200-mer: %u atoms with hydrogens; energies: ours %.3f, peer %.3f kcal/mol\n",
              peerMol->getNumAtoms(), oursEnergy, peerEnergy);

  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("MMFF energy and gradient of the 200-mer against the peer (ours / peer):\n");
  vkbbench::ratio(rep, "energy + gradient", "OursEnergyGradient", "PeerEnergyGradient", "<= 1");
  vkbbench::ratio(rep, "energy + gradient, every variable free", "OursAllFreeEnergyGradient", "PeerEnergyGradient",
                  "<= 1");
  vkbbench::ratio(rep, "lists + energy + gradient", "OursListsEnergyGradient", "PeerEnergyGradient", "(shown)");
  std::printf("energy with every variable free: ours %.3f, peer %.3f kcal/mol\n", allFreeEnergy, peerEnergy);
  return 0;
}
