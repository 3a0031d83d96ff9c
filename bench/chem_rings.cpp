// Ring perception of chemicals read from SMILES: the 4,999 molecules of
// rdkit-data's first_5K.smi parsed, connected and ring-perceived, against
// the peer library's unsanitised SmilesToMol plus findSSSR in the same run
// (target: molecules per second at least those of the peer), and one
// chemical of 20,000 atoms made here (ring perception under 1 s; the body's
// memory per atom at 20,000 atoms within 1.3 times that at 2,000).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/smartsparser.h"

namespace {

std::vector<std::string> smiles;  // first column of every line

// Parse, connectivity and rings, as the pipeline's first steps do them.
ChemicalData* perceiveRings(const std::string& text) {
  SmartsParser parser(KivString(text.c_str()), true);
  ChemicalData* d = parser.parse(true);
  if (!d) return nullptr;
  d->calcConnectivity(0);
  S_BO** bomt = d->calc_bomt();
  d->findSSSR(bomt);
  free(bomt);
  return d;
}

void OursFirst5K(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& s : smiles) {
      ChemicalData* d = perceiveRings(s);
      if (!d) {
        state.SkipWithError(("does not parse: " + s).c_str());
        return;
      }
      benchmark::DoNotOptimize(d->rings.size());
      Chemical release(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(smiles.size()));
}
BENCHMARK(OursFirst5K)->Unit(benchmark::kMillisecond);

void PeerFirst5K(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& s : smiles) {
      std::unique_ptr<RDKit::RWMol> m(RDKit::SmilesToMol(s, 0, false));
      if (!m) {
        state.SkipWithError(("the peer does not parse: " + s).c_str());
        return;
      }
      benchmark::DoNotOptimize(RDKit::MolOps::findSSSR(*m));
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(smiles.size()));
}
BENCHMARK(PeerFirst5K)->Unit(benchmark::kMillisecond);

// A chain of cyclohexane rings joined by single bonds, each ring closing
// with the same digit: n atoms, n / 6 rings.
std::string ringChain(int atoms) {
  std::string s;
  for (int i = 0; i + 6 <= atoms; i += 6) s += "C1CCCCC1";
  for (int i = atoms / 6 * 6; i < atoms; ++i) s += "C";
  return s;
}

// Ring perception alone on a parsed and connected chemical of n atoms
// (above the bond matrix's size: no matrix, as the pipeline does).
void RingsOfLargeChemical(benchmark::State& state) {
  int n = int(state.range(0));
  SmartsParser parser(KivString(ringChain(n).c_str()), true);
  Chemical c(parser.parse(true));
  if (c.isNull()) {
    state.SkipWithError("the ring chain does not parse");
    return;
  }
  c->calcConnectivity(0);
  for (auto _ : state) {
    S_BO** bomt = c->calc_bomt();
    c->findSSSR(bomt);
    free(bomt);
    benchmark::DoNotOptimize(c->rings.size());
  }
  if (c->rings.size() != n / 6) state.SkipWithError("wrong ring count");
}
BENCHMARK(RingsOfLargeChemical)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Heap bytes in use, the large blocks the allocator maps included.
size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Heap bytes held by a perceived chemical of n atoms, per atom.
double bytesPerAtom(int n) {
  std::string text = ringChain(n);
  size_t before = heapInUse();
  ChemicalData* d = perceiveRings(text);
  if (!d) return 0;
  size_t after = heapInUse();
  Chemical release(d);
  return double(after - before) / n;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  smiles = readSmilesColumn(kFirst5K);
  benchmark::Initialize(&argc, argv);
  double small = bytesPerAtom(2000);
  double large = bytesPerAtom(20000);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMolecules per second against the peer (%zu molecules):\n", smiles.size());
  vkbbench::ratio(rep, "first_5K.smi parse + rings", "PeerFirst5K", "OursFirst5K", ">= 1");
  double t = rep.time("RingsOfLargeChemical/20000");
  if (t > 0) std::printf("  %-44s %8.3f s (target < 1)\n", "rings of 20,000 atoms", t / 1e9);
  std::printf("  %-44s %8.2f   (target <= 1.3; %.0f and %.0f bytes)\n",
              "memory per atom, 20,000 against 2,000", small > 0 ? large / small : 0.0, large,
              small);
  return 0;
}
