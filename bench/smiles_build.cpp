// 3D objects from SMILES: "build smiles" of the 47 cdk2 ligands of
// rdkit-data through the command loop (parse, tree, rings, MMFF94 types
// and charges, the settling minimisation), against the peer library on the
// same SMILES in the same run (MolFromSmiles, AddHs, EmbedMolecule with
// ETKDG version 3, the library's default, then MMFFOptimizeMolecule). One
// iteration builds every molecule; the per-molecule times and their ratio
// are printed (goal: ours at most the peer's).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/ForceFieldHelpers/MMFF/MMFF.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace {

const char* const kCdk2 = "/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi";
std::vector<std::string> smiles;

using vkbbench::run;

// The second column of every line.
std::vector<std::string> readCdk2() {
  std::vector<std::string> out;
  std::ifstream in(kCdk2);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string name, text;
    if (fields >> name >> text) out.push_back(text);
  }
  return out;
}

// Builds one molecule as object "b" (the one before it replaced); false
// when it was not made.
bool ours(const std::string& text) {
  if (!run("build smiles \"" + text + "\" name=\"b\"\n")) return false;
  S_OB* ob = sh->cuob;
  return ob && !std::strcmp(ob->name, "b");
}

// The peer's 3D molecule from the same text; false when any step fails.
bool peer(const std::string& text) {
  std::unique_ptr<RDKit::RWMol> mol(RDKit::SmilesToMol(text));
  if (!mol) return false;
  RDKit::MolOps::addHs(*mol);
  RDKit::DGeomHelpers::EmbedParameters params(RDKit::DGeomHelpers::ETKDGv3);
  params.randomSeed = 42;
  if (RDKit::DGeomHelpers::EmbedMolecule(*mol, params) < 0) return false;
  return RDKit::MMFF::MMFFOptimizeMolecule(*mol).first >= 0;
}

void OursBuildSmiles(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& s : smiles)
      if (!ours(s)) {
        state.SkipWithError(("build smiles failed: " + s).c_str());
        return;
      }
}
BENCHMARK(OursBuildSmiles)->Unit(benchmark::kMillisecond);

void PeerEmbedOptimize(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& s : smiles)
      if (!peer(s)) {
        state.SkipWithError(("the peer failed: " + s).c_str());
        return;
      }
}
BENCHMARK(PeerEmbedOptimize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  smiles = readCdk2();
  if (smiles.size() != 47) {
    std::fprintf(stderr, "%s: %zu molecules, 47 expected (install rdkit-data)\n", kCdk2, smiles.size());
    return 1;
  }
  std::string home;
  if (!vkbbench::startShell("smiles_build", &home)) return 1;
  vkbbench::silence(true);
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  benchmark::Initialize(&argc, argv);
  // Both run in this process on one thread.
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double n = static_cast<double>(smiles.size());
  const double o = rep.time("OursBuildSmiles"), p = rep.time("PeerEmbedOptimize");
  std::printf("\nPer molecule (%zu cdk2 ligands): ours %.2f ms, the peer's %.2f ms\n", smiles.size(), o / n / 1e6,
              p / n / 1e6);
  vkbbench::ratio(rep, "build smiles over ETKDG + MMFF optimise", "OursBuildSmiles", "PeerEmbedOptimize", "<= 1");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
