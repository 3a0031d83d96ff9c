// Chemicals from selected object atoms and the superposition of one
// selection onto another by their common substructure: the pieces of the
// common edge substructure found again in both chemicals give the atom
// pairs, and their least-squares fit the transformation.
#include "chem/smiles/chemshell_services.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "chem/model/chemdata.h"
#include "chem/smiles/lsqfit.h"
#include "chem/smiles/matcher.h"
#include "chem/smiles/mcs.h"
#include "chem/smiles/objsearch.h"  // slotGraphAtoms
#include "chem/shell/chemfromatoms.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

namespace chemshell_services_cpp {

// Pairs are written as bytes.
const int kMaxAtoms = 255;

typedef std::vector<std::pair<int, int>> Pairs;

// Each atom of the piece found in the chemical, among its available atoms:
// per piece atom the chemical's atom, or -1.
std::vector<int> findPiece(ChemicalData* piece, ChemicalData* c) {
  std::vector<int> at(static_cast<size_t>(piece->nAtoms()), -1);
  NumVector<int> target, pattern;
  if (c->match(AT_MARKED, piece, MT_AVAILABLE, &target, &pattern) < 1) return at;
  for (int k = 0; k < target.size() && k < pattern.size(); k++)
    if (pattern[k] >= 0 && pattern[k] < piece->nAtoms()) at[pattern[k]] = target[k];
  return at;
}

bool found(const std::vector<int>& at) {
  for (int a : at)
    if (a >= 0) return true;
  return false;
}

// The pairs of one common piece: the piece, stripped of charges, hydrogen
// counts and query attributes, is looked for in a and in b; when either
// search fails its ring atoms are widened to any aromatic or any atom (a
// ring cut open by the common part may have lost its aromaticity) and both
// are searched again. The atoms of the pairs are no longer available.
void piecePairs(ChemicalData* piece, ChemicalData* a, ChemicalData* b, Pairs* out) {
  for (int i = 0; i < piece->nAtoms(); i++) {
    S_KIV_AT& x = piece->atom(i);
    S_KIV_AT_COMMON plain;
    plain.element = x.common.element;
    x.common = plain;
    x.hStored = 0;
  }
  std::vector<int> inA = findPiece(piece, a), inB = findPiece(piece, b);
  if (!found(inA) || !found(inB)) {
    for (int i = 0; i < piece->nAtoms(); i++) {
      S_KIV_AT& x = piece->atom(i);
      if (x.ringSizes) x.common.element = (x.flags & AT_AROMATIC) ? EL_AROMATIC : EL_ANY;
    }
    inA = findPiece(piece, a);
    inB = findPiece(piece, b);
  }
  for (size_t k = 0; k < inA.size(); k++) {
    if (inA[k] < 0 || inB[k] < 0) continue;
    out->push_back(std::make_pair(inA[k], inB[k]));
    a->atom(inA[k]).flags &= ~AT_AVAILABLE;
    b->atom(inB[k]).flags &= ~AT_AVAILABLE;
  }
}

// The atom pairs of the common substructure of a and b in the mode; false
// when it has no piece.
bool commonPairs(ChemicalData* a, ChemicalData* b, int mode, bool all, Pairs* out) {
  GVector<Chemical> pieces;
  const int minSize = static_cast<int>(settingInteger("minMCSFragmentSize", 3));
  const int timeLimit = static_cast<int>(settingInteger("mcsTimeout", 100));
  a->MCES(b, &pieces, nullptr, nullptr, true, mode, false, nullptr, minSize, timeLimit);
  if (pieces.size() == 0 || pieces[0].isNull() || pieces[0]->nAtoms() == 0) return false;
  for (ChemicalData* c : {a, b})
    for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags |= AT_AVAILABLE;
  for (int k = 0; k < pieces.size(); k++) {
    if (pieces[k].isNull() || pieces[k]->nAtoms() == 0) continue;
    Chemical piece = pieces[k].makeCopy();
    const size_t before = out->size();
    piecePairs(piece.data(), a, b, out);
    if (out->size() > before && !all) break;
  }
  return true;
}

// A 3D chemical of the graph atoms (which hold no hydrogens): chemical
// atom i is the graph's atom i.
Chemical graphChemical(const std::vector<S_AT*>& atoms) {
  return chemical_from_atli(atoms, 0, nullptr, false, HM_KEEP, CF_NOSORT | CF_DROP_METALS, nullptr);
}

double distance(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace chemshell_services_cpp

using namespace chemshell_services_cpp;

int chemical_best_super(int slotA, int slotB, int slotC, S_ML* molA, S_ML* molB, ChemicalData* chemA,
                        ChemicalData* chemB, double* deviation, double* transformation, unsigned long long options,
                        unsigned char* mapA, unsigned char* mapB, int mappingNumber) {
  if (slotC != -1 || molA || molB || chemA || chemB) return notSupported();
  const std::vector<S_AT*> atomsA = slotGraphAtoms(slotA), atomsB = slotGraphAtoms(slotB);
  if (atomsA.empty() || atomsB.empty()) return 0;
  if (static_cast<int>(atomsA.size()) > kMaxAtoms || static_cast<int>(atomsB.size()) > kMaxAtoms)
    return wrer("molecule is too large\n");
  Chemical a = graphChemical(atomsA), b = graphChemical(atomsB);
  const int mode = (options & BS_HEAVY) ? MCS_HEAVY : (options & BS_FAST) ? MCS_FAST : MCS_AUTO;
  Pairs pairs;
  if (!commonPairs(a.data(), b.data(), mode, (options & BS_ALL) != 0, &pairs) && mode != MCS_HEAVY)
    commonPairs(a.data(), b.data(), MCS_HEAVY, (options & BS_ALL) != 0, &pairs);
  if ((options & BS_THRESHOLD) && mcs_distance_threshold >= 0) {
    Pairs near;
    for (const auto& p : pairs)
      if (distance(atomsA[p.first], atomsB[p.second]) <= mcs_distance_threshold) near.push_back(p);
    pairs.swap(near);
  }
  if (pairs.size() > static_cast<size_t>(kMaxAtoms)) pairs.resize(kMaxAtoms);
  const int n = static_cast<int>(pairs.size());
  if (n == 0) return 0;
  if (mappingNumber == -1) {
    std::vector<float> ref(3 * static_cast<size_t>(n)), mov(3 * static_cast<size_t>(n));
    std::vector<float*> refp(static_cast<size_t>(n)), movp(static_cast<size_t>(n));
    for (int k = 0; k < n; k++) {
      const S_AT* p = atomsA[pairs[k].first];
      const S_AT* q = atomsB[pairs[k].second];
      float* r = &ref[3 * k];
      float* m = &mov[3 * k];
      r[0] = static_cast<float>(p->x), r[1] = static_cast<float>(p->y), r[2] = static_cast<float>(p->z);
      m[0] = static_cast<float>(q->x), m[1] = static_cast<float>(q->y), m[2] = static_cast<float>(q->z);
      refp[k] = r;
      movp[k] = m;
    }
    double t[16] = {0}, d = 0;
    if (!kiv_superimpose(refp.data(), movp.data(), n, t, &d)) return 0;
    if (deviation) *deviation = n >= 3 ? std::sqrt(d > 0 ? d : 0) : std::fabs(d);
    if (transformation) std::memcpy(transformation, t, 12 * sizeof(double));
  } else if (deviation) {
    *deviation = 1.8446743523953730e19;
  }
  for (int k = 0; k < n; k++) {
    if (mapA) mapA[k] = static_cast<unsigned char>(pairs[k].first);
    if (mapB) mapB[k] = static_cast<unsigned char>(pairs[k].second);
  }
  return n;
}
