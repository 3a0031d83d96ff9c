// The 3D pharmacophore search on the browser's thread: a 6-point query (the
// first six points, with their directions, of the target's own first
// conformation) over 10 ETKDG conformations of a 60-atom molecule of
// rdkit-data's first_5K.smi (embedded by the peer library, written as SD
// records that ours reads), the state prepared once and refreshed per
// conformation; goal under 0.5 s. Then the same search without pruning,
// interrupted 50 ms after its start from another thread: the time from the
// interrupt to the search's return, goal under 0.2 s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "base/io/kivfd.h"
#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/fingerprints/ph4match3d.h"
#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"

namespace {

const int kTargetAtoms = 60, kConformations = 10, kPoints = 6;

std::vector<Chemical> conformations;  // of one molecule, same atom order
GVector<Chemical> query;
std::string targetSmiles;

// A query fragment: a point and, when it has one, its direction.
Chemical fragment(const ChemicalData* form, int i, bool withDirection) {
  ChemicalData* d = new ChemicalData();
  d->setDim(3, false);
  for (int k = i; k <= i + (withDirection ? 1 : 0); k++) {
    S_KIV_AT a;
    a.common.element = form->atom(k).common.element;
    a.x = form->atom(k).x, a.y = form->atom(k).y, a.z = form->atom(k).z;
    a.tolerance = form->atom(k).tolerance;
    d->addAtom(a);
  }
  if (withDirection) d->addBond(S_BO(0, 1, BT_SINGLE));
  d->calcConnectivity(0);
  return Chemical(d);
}

// The first kPoints points of the chemical's pharmacophore form.
GVector<Chemical> pointsOf(ChemicalData* c) {
  GVector<Chemical> out;
  Chemical copy(new ChemicalData(*c));
  Chemical form = copy->toPharmacaphore(1, 0, 0);
  if (form.isNull()) return out;
  for (int i = 0; i < form->nAtoms() && out.size() < kPoints; i++) {
    const int e = form->atom(i).common.element;
    if (e < EL_PH4_ACCEPTOR || e >= EL_PH4_EXVOLUME) continue;
    const bool dir = i + 1 < form->nAtoms() && form->atom(i + 1).common.element == EL_PH4_DIRECTION;
    out.append(fragment(form.data(), i, dir));
  }
  return out;
}

// The search over every conformation on one prepared state; the best
// deviation found. stopped (may be null) tells whether it was cut short.
double search(unsigned flags, bool* stopped = nullptr) {
  Chemical target = conformations[0].makeCopy();
  PH4_MATCH_INFO info;
  info.fragments = query;
  info.flags = flags;
  info.maxDeviation = 1.0;
  if (!target->pharmMatchPrepare(query, info)) return -1;
  info.fillOrderings();
  for (const Chemical& c : conformations) {
    for (int i = 0; i < target->nAtoms(); i++) {
      target->atom(i).x = c->atom(i).x, target->atom(i).y = c->atom(i).y, target->atom(i).z = c->atom(i).z;
    }
    target->pharmMatchUpdate(info);
    target->pharmMatch(info);
    if (info.stopped) break;
  }
  if (stopped) *stopped = info.stopped;
  return info.best;
}

double bestFound = 0;

void Ours(benchmark::State& state) {
  for (auto _ : state) bestFound = search(0);
}

// Embeds the first molecule of kTargetAtoms atoms (hydrogens included)
// that has kPoints points, and writes its conformations to sd.
bool makeTarget(const std::string& sd) {
  std::ifstream in(kFirst5K);
  std::string line;
  while (std::getline(in, line)) {
    const std::string smiles = line.substr(0, line.find_first_of(" \t"));
    std::unique_ptr<RDKit::RWMol> m;
    try {
      m.reset(RDKit::SmilesToMol(smiles));
    } catch (...) {
      continue;
    }
    if (!m) continue;
    RDKit::MolOps::addHs(*m);
    if (int(m->getNumAtoms()) != kTargetAtoms) continue;
    RDKit::DGeomHelpers::EmbedParameters p = RDKit::DGeomHelpers::ETKDGv3;
    p.randomSeed = 7;
    if (int(RDKit::DGeomHelpers::EmbedMultipleConfs(*m, kConformations, p).size()) != kConformations) continue;
    {
      std::ofstream out(sd);
      for (int c = 0; c < kConformations; c++) out << RDKit::MolToMolBlock(*m, true, c) << "$$$$\n";
    }
    conformations.clear();
    KivIn read(sd.c_str(), 0, false);
    GVector<Chemical> records;
    Chemical::readSDF(read, records, nullptr, nullptr);
    for (int k = 0; k < records.size(); k++) conformations.push_back(records[k]);
    if (int(conformations.size()) != kConformations || conformations[0]->nAtoms() != kTargetAtoms) continue;
    query = pointsOf(conformations[0].data());
    if (query.size() < kPoints) continue;
    targetSmiles = smiles;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  std::string home;
  if (!vkbbench::startShell("ph4_search", &home)) return 1;
  vkbbench::quiet("l_info");
  if (!makeTarget(home + "/target.sdf")) {
    std::fprintf(stderr, "no molecule of %d atoms with %d points in %s\n", kTargetAtoms, kPoints, kFirst5K);
    return 1;
  }
  benchmark::RegisterBenchmark("Ours/ph4_6points_10conformations", Ours)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double t = rep.time("Ours/ph4_6points_10conformations");
  std::printf("\n%s (%d atoms): %zu conformations, %d query points, best deviation %.4f\n", targetSmiles.c_str(),
              kTargetAtoms, conformations.size(), query.size(), bestFound);
  if (t > 0) std::printf("  search %.1f ms (target < 500 ms)\n", t / 1e6);

  // The interrupt: the unpruned search runs far longer than 50 ms.
  using Clock = std::chrono::steady_clock;
  std::atomic<long long> raisedAt{0};
  const Clock::time_point start = Clock::now();
  std::thread raiser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    raisedAt = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    *static_cast<volatile unsigned char*>(&sh->userInterrupt) = 1;
  });
  bool stopped = false;
  search(PH4_NO_PRUNING, &stopped);
  const long long returned = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  raiser.join();
  sh->userInterrupt = 0;
  if (stopped && raisedAt > 0 && returned > raisedAt)
    std::printf("  interrupt honoured after %.1f ms (target < 200 ms)\n", (returned - raisedAt) / 1e3);
  else
    std::printf("  the unpruned search ended after %.1f ms without being stopped\n", returned / 1e3);
  return 0;
}
