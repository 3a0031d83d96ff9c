// The SMILES of a built 20-residue peptide (ACDEFGHIKLMNPQRSTVWY, every
// residue of the built-in library, hydrogens included) written by mkSmiles,
// against the peer library's MolToSmiles on the same peptide made by its
// own sequence reader, in the same run (target: the peer's time over ours
// at least 1).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/FileParsers/SequenceParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objsmiles.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/build/topology.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/scratch.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"

namespace {

const char* const kSequence = "ACDEFGHIKLMNPQRSTVWY";
std::unique_ptr<RDKit::ROMol> peer;

const char* threeLetter(char c) {
  static const char* const names[26] = {"ala", nullptr, "cys", "asp", "glu", "phe", "gly", "his", "ile",
                                        nullptr, "lys", "leu", "met", "asn", nullptr, "pro", "gln", "arg",
                                        "ser", "thr", nullptr, "val", "trp", nullptr, "tyr", nullptr};
  return c >= 'A' && c <= 'Z' ? names[c - 'A'] : nullptr;
}

// The peptide as an internal-coordinate object built from the library, as
// a sequence is built; made current. False when a residue cannot be read.
bool buildPeptide() {
  S_OB* ob = seltree::addObject("pep", 0, {seltree::Mol{"a", {seltree::Res{"ala", 1, {}}}}});
  S_RE* empty = ob->firstMol->firstRes;
  ob->firstMol->firstRes = nullptr;
  free(empty->mm);
  free(empty->tamm);
  free(empty);
  S_AT* p[2] = {&sh->originAtoms[2], nullptr};
  int number = 0;
  S_RE** tail = &ob->firstMol->firstRes;
  for (const char* c = kSequence; *c; c++) {
    const char* name = threeLetter(*c);
    S_RE* r = NEW0(S_RE);
    r->ml = ob->firstMol;
    std::strncpy(r->name, name, 4);
    r->number = static_cast<int16_t>(++number);
    r->rety = const_cast<S_RETY*>(furety(name));
    *tail = r;
    tail = &r->next;
    if (number == 1 && !rdVtResidue(p, r)) return false;
    if (!rdResidue(name, p, r)) return false;
  }
  mkadat(ob);
  sh->cuob = ob;
  // Coordinates from every variable free, then the library's free set
  // back, as the build places a new molecule.
  std::vector<S_AT*> atoms;
  std::vector<uint32_t> saved;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) {
    a->selMask |= 1u;
    atoms.push_back(a);
    saved.push_back(a->vk->tMask | a->vk->aMask << 1 | a->vk->bMask << 2);
    a->vk->tMask = a->vk->aMask = a->vk->bMask = 1;
  }
  if (vkge() != 1) return false;
  vkcoat();
  for (size_t i = 0; i < atoms.size(); i++) {
    atoms[i]->vk->tMask = saved[i] & 1;
    atoms[i]->vk->aMask = saved[i] >> 1 & 1;
    atoms[i]->vk->bMask = saved[i] >> 2 & 1;
  }
  return vkge() == 1 && vkzzob(ob, ZZ_BONDS_CHANGED) == 1;
}

void OursMkSmiles(benchmark::State& state) {
  for (auto _ : state) {
    char* text = mkSmiles(0);
    benchmark::DoNotOptimize(text);
    if (!text) {
      state.SkipWithError("mkSmiles failed");
      break;
    }
    if (text != sh->emptyText) bfree(text);
  }
}
BENCHMARK(OursMkSmiles)->Unit(benchmark::kMicrosecond);

void PeerMolToSmiles(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RDKit::MolToSmiles(*peer).size());
}
BENCHMARK(PeerMolToSmiles)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("object_smiles")) return 1;
  vkbbench::silence(true);
  if (vknolb(1, 0) || !buildPeptide()) {
    std::fprintf(stderr, "cannot build the peptide %s from the built-in library\n", kSequence);
    return 1;
  }
  RDLog::InitLogs();
  peer.reset(RDKit::SequenceToMol(kSequence));
  if (!peer) {
    std::fprintf(stderr, "the peer cannot make the peptide %s\n", kSequence);
    return 1;
  }
  char* text = mkSmiles(0);
  std::printf("ours: %zu characters; the peer's: %zu characters\n", text ? std::strlen(text) : 0,
              RDKit::MolToSmiles(*peer).size());
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nSMILES of the built 20-mer against the peer:\n");
  vkbbench::ratio(rep, "mkSmiles against MolToSmiles", "PeerMolToSmiles", "OursMkSmiles", ">= 1");
  return 0;
}
