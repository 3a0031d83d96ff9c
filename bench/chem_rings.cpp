// Ring perception of chemicals read from SMILES: the 4,999 molecules of
// rdkit-data's first_5K.smi parsed, connected and ring-perceived, against
// the peer library's unsanitised SmilesToMol plus findSSSR in the same run
// (target: molecules per second at least those of the peer), and one
// chemical of 20,000 atoms made here (ring perception under 1 s; the body's
// memory per atom at 20,000 atoms within 1.3 times that at 2,000). Also
// the ring questions about object atoms and the atom sort, on one residue
// of k linked hexagons read from PDB text: sort atom of the residue, the
// rings among its atoms and whether three atoms of its first ring share
// one ring, at twice the atoms against once (target: at most 2.5, linear).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "base/values/gvector.h"
#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/shell/atomrings.h"
#include "chem/smiles/smartsparser.h"
#include "engine/objects/model/selslots.h"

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

// ---- rings and order of object atoms

// One hetero residue of k hexagons (atom 4 of each bonded to atom 1 of the
// next), names "C" and three letters (up to 16,900 atoms), as PDB text.
std::string hexagonResidue(int k) {
  std::string text;
  char line[96];
  const int n = 6 * k;
  auto name = [](int i) {
    // An H after the C would make the reader take the atom for a hydrogen.
    static const char letters[] = "ABCDEFGIJKLMNOPQRSTUVWXYZ";
    std::string s = "C";
    s += letters[i / 676 % 25], s += char('A' + i / 26 % 26), s += char('A' + i % 26);
    return s;
  };
  for (int i = 0; i < n; i++) {
    const double angle = (i % 6) * 3.14159265358979 / 3;
    std::snprintf(line, sizeof line, "HETATM%5d %-4s LIG A   1    %8.3f%8.3f%8.3f  1.00  0.00           C\n", i + 1,
                  name(i).c_str(), 4.0 * (i / 6) + 1.4 * std::cos(angle), 1.4 * std::sin(angle), 0.0);
    text += line;
  }
  for (int i = 0; i < n; i++) {
    const int ring = i / 6 * 6, k6 = i % 6;
    std::string partners;
    for (int j : {ring + (k6 + 1) % 6, ring + (k6 + 5) % 6}) {
      std::snprintf(line, sizeof line, "%5d", j + 1);
      partners += line;
    }
    if (k6 == 3 && i + 3 < n) std::snprintf(line, sizeof line, "%5d", i + 4), partners += line;
    if (k6 == 0 && i >= 6) std::snprintf(line, sizeof line, "%5d", i - 2), partners += line;
    std::snprintf(line, sizeof line, "CONECT%5d", i + 1);
    text += line + partners + "\n";
  }
  return text + "END\n";
}

// The residue of k hexagons read as object "hex" (the one before deleted).
S_RE* readHexagons(int k) {
  vkbbench::run("delete a_*.\n");
  const std::string path = vkbbench::homeFolder() + "/hex.pdb";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return nullptr;
  const std::string text = hexagonResidue(k);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  if (!vkbbench::run("read pdb \"" + path + "\" mute\n")) return nullptr;
  S_OB* ob = vkbbench::objectNamed("hex");
  S_AT* first = ob ? obFirstAtom(ob) : nullptr;
  return first && vkbbench::atomsOf(ob) == 6 * k ? first->re : nullptr;
}

void SortAtom(benchmark::State& state) {
  S_RE* re = readHexagons(int(state.range(0)));
  if (!re) return state.SkipWithError("the hexagon residue was not read whole");
  for (auto _ : state) {
    state.PauseTiming();
    // Values against the chain order: every sort reverses the residue.
    float v = 0;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->uVal = v--;
    state.ResumeTiming();
    if (!vkbbench::run("sort atom a_hex.*/1\n")) return state.SkipWithError("sort atom failed");
  }
}
BENCHMARK(SortAtom)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void RingsAmongResidueAtoms(benchmark::State& state) {
  S_RE* re = readHexagons(int(state.range(0)));
  if (!re) return state.SkipWithError("the hexagon residue was not read whole");
  GVector<S_AT*> atoms;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) atoms.append(a);
  for (auto _ : state) {
    GVector<GVector<S_AT*>> rings = chemical_get_ring_atoms(atoms);
    if (rings.size() != state.range(0)) return state.SkipWithError("wrong ring count");
  }
}
BENCHMARK(RingsAmongResidueAtoms)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void AtomsInOneRing(benchmark::State& state) {
  S_RE* re = readHexagons(int(state.range(0)));
  if (!re) return state.SkipWithError("the hexagon residue was not read whole");
  S_AT* a = residueAtoms(re);
  S_AT *b = a->next, *c = b->next;
  for (auto _ : state)
    if (!atomsAreInTheSameRing(a, b, c)) return state.SkipWithError("the first ring's atoms are not in one ring");
}
BENCHMARK(AtomsInOneRing)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  smiles = readSmilesColumn(kFirst5K);
  benchmark::Initialize(&argc, argv);
  double small = bytesPerAtom(2000);
  double large = bytesPerAtom(20000);
  if (!vkbbench::startShell("chem_rings")) {
    std::fprintf(stderr, "the shell does not start\n");
    return 1;
  }
  vkbbench::silence(true);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMolecules per second against the peer (%zu molecules):\n", smiles.size());
  vkbbench::ratio(rep, "first_5K.smi parse + rings", "PeerFirst5K", "OursFirst5K", ">= 1");
  double t = rep.time("RingsOfLargeChemical/20000");
  if (t > 0) std::printf("  %-44s %8.3f s (target < 1)\n", "rings of 20,000 atoms", t / 1e9);
  std::printf("  %-44s %8.2f   (target <= 1.3; %.0f and %.0f bytes)\n",
              "memory per atom, 20,000 against 2,000", small > 0 ? large / small : 0.0, large,
              small);
  std::printf("\nTwice the atoms against once (3,000 and 6,000 atoms of one residue):\n");
  vkbbench::ratio(rep, "sort atom", "SortAtom/1000", "SortAtom/500", "<= 2.5");
  vkbbench::ratio(rep, "rings among the residue's atoms", "RingsAmongResidueAtoms/1000", "RingsAmongResidueAtoms/500",
                  "<= 2.5");
  vkbbench::ratio(rep, "three atoms in one ring", "AtomsInOneRing/1000", "AtomsInOneRing/500", "<= 2.5");
  return 0;
}
