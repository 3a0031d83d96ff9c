// Structure perception: the neighbour lists, packed neighbour bond codes and
// bond order sums of every atom (calcConnectivity), the bond matrix, the
// corrections of aromatic chain bonds and delocalised carboxyl groups, and
// the pipeline that runs the perception steps in their fixed order.
#include "chem/model/chemdata.h"
#include "chem/model/aromaticity.h"
#include "chem/model/cipranks.h"
#include "chem/model/cistrans.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace perceive_cpp {

// The small helpers are inline: in the position-independent libraries a
// plain function may be interposed, and is then never inlined.

// The order a bond adds to the sums of its atoms.
inline double bondOrderOf(const S_BO& b) {
  if (b.type == BT_SINGLE && (b.flags & BO_HALF_ORDER)) return 1.5;
  if (b.type < 4) return b.type;
  if (b.type == BT_AROMATIC) return 1.5;
  if (b.type == BT_DISTANCE) return 0;
  return 1;
}

// Packs a nibble into slot k of a word of n slots; slots beyond are dropped.
inline void putType(S_KIV_AT& a, int k, unsigned v) {
  if (k < 16) a.nbrBondTypes |= uint64_t(v & 15) << (4 * k);
}
inline void putFlags(S_KIV_AT& a, int k, unsigned v) {
  if (k < 8) a.nbrBondFlags |= uint32_t(v & 15) << (4 * k);
}

// The entries of a neighbour list before its terminating null.
inline int listLength(const S_KIV_AT& a) {
  int k = 0;
  while (a.nbr[k]) ++k;
  return k;
}

// Above this many atoms the bond matrix (n * n pointers) is not built: at
// 2048 atoms it holds 32 MB, and its callers scan the bonds without it.
const int kMaxMatrixAtoms = 2048;

// An oxygen bonded to exactly one atom other than hydrogen.
bool terminalOxygen(const S_KIV_AT& a) {
  if (a.common.element != EL_O) return false;
  int heavy = 0;
  for (int k = 0; k < a.nNbr; ++k)
    if (a.nbr[k]->common.element != EL_H) ++heavy;
  return heavy == 1;
}

// The bond between atoms i and j; null when they are not bonded.
S_BO* bondBetween(ChemicalData& c, int i, int j) {
  for (int k = 0, m = c.nBonds(); k < m; ++k) {
    S_BO& b = c.bond(k);
    if ((b.atomA == i && b.atomB == j) || (b.atomA == j && b.atomB == i)) return &b;
  }
  return nullptr;
}

// Gives a bond a type and its oxygen a charge; true when either changed.
bool setCarboxylBond(S_BO* b, S_KIV_AT& oxygen, int type, int charge) {
  bool changed = false;
  if (b && b->type != type) {
    b->type = uint8_t(type);
    changed = true;
  }
  if (oxygen.common.charge != charge) {
    oxygen.common.charge = int8_t(charge);
    changed = true;
  }
  return changed;
}

}  // namespace perceive_cpp

int ChemicalData::calcConnectivity(unsigned options) {
  using namespace perceive_cpp;
  int n = nAtoms();
  if (n == 0) return 0;
  for (int i = 0; i < n; ++i) {
    S_KIV_AT& a = atom(i);
    a.nNbr = 0;
    a.nbrBondTypes = 0;
    a.nbrBondFlags = 0;
    a.nHNbr = 0;
  }
  int m = nBonds();
  // Degrees first, so that each list is allocated once at its final size;
  // the counters then run down, giving neighbours in reverse bond order.
  // The degrees, counters and sums of a small structure (nearly every one)
  // stay on the stack: this runs several times per perception.
  const int kOnStack = 64;
  int countsOnStack[2 * kOnStack];
  double sumsOnStack[kOnStack];
  std::vector<int> countsOnHeap;
  std::vector<double> sumsOnHeap;
  if (n > kOnStack) {
    countsOnHeap.assign(2 * static_cast<size_t>(n), 0);
    sumsOnHeap.assign(static_cast<size_t>(n), 0.0);
  }
  int* degree = n > kOnStack ? countsOnHeap.data() : countsOnStack;
  int* left = degree + n;
  double* sum = n > kOnStack ? sumsOnHeap.data() : sumsOnStack;
  std::fill(degree, degree + n, 0);
  std::fill(sum, sum + n, 0.0);
  for (int k = 0; k < m; ++k) {
    const S_BO& b = bond(k);
    ++degree[b.atomA];
    ++degree[b.atomB];
  }
  for (int i = 0; i < n; ++i) {
    int d = degree[i];
    S_KIV_AT& a = atom(i);
    // A list of the same length is rewritten in place: perception runs
    // this more than once on an unchanged structure.
    if (a.nbr && (d == 0 || listLength(a) != d)) a.freeNbr();
    a.nNbr = uint8_t(d > 255 ? 255 : d);
    left[i] = d;
  }
  S_KIV_AT* block = atoms->block;
  S_KIV_AT::newNbrLists(block, degree, n);
  for (int k = 0; k < m; ++k) {
    const S_BO& b = bond(k);
    S_KIV_AT& A = block[b.atomA];
    S_KIV_AT& B = block[b.atomB];
    int sa = --left[b.atomA];
    int sb = --left[b.atomB];
    A.nbr[sa] = &B;
    B.nbr[sb] = &A;
    unsigned t = b.type;
    if (b.flags & BO_AROMATIC) t = (options & 1) ? (t | 4) : 4;
    putType(A, sa, t);
    putType(B, sb, t);
    unsigned wedge = 0;
    if (b.flags & BO_STEREO_EITHER) wedge = 3;
    else if (b.stereo == BS_WEDGE) wedge = 1;
    else if (b.stereo == BS_HASH) wedge = 2;
    unsigned common = ((b.flags & BO_ARO_IMPLICIT) ? 4u : 0u) | (b.inRing ? 8u : 0u);
    putFlags(A, sa, wedge | common);
    putFlags(B, sb, ((b.flags & BO_STEREO_EITHER) ? 3u : 0u) | common);
    double o = bondOrderOf(b);
    sum[b.atomA] += o;
    sum[b.atomB] += o;
    if (A.common.element == EL_H) {
      if (B.nHNbr < 15) ++B.nHNbr;
    } else if (B.common.element == EL_H) {
      if (A.nHNbr < 15) ++A.nHNbr;
    }
  }
  for (int i = 0; i < n; ++i) {
    double s = std::ceil(sum[i] - 1e-9);
    atom(i).bondOrderSum = uint8_t(s > 255 ? 255 : s);
  }
  return 0;
}

S_BO** ChemicalData::calc_bomt() const {
  int n = nAtoms();
  if (n == 0 || n > perceive_cpp::kMaxMatrixAtoms) return nullptr;
  S_BO** m = static_cast<S_BO**>(calloc(size_t(n) * size_t(n), sizeof(S_BO*)));
  if (!m) return nullptr;
  S_BO* block = bonds ? bonds->block : nullptr;
  for (int k = 0, nb = nBonds(); k < nb; ++k) {
    S_BO* b = &block[k];
    // A bond naming an atom outside the structure has no cell.
    if (b->atomA >= n || b->atomB >= n) continue;
    m[size_t(b->atomA) * n + b->atomB] = b;
    m[size_t(b->atomB) * n + b->atomA] = b;
  }
  return m;
}

void ChemicalData::fixStrangeBonds() {
  if (!(flags & CH_CHECK_STRANGE)) return;
  flags &= ~CH_CHECK_STRANGE;
  bool changed = false;
  for (int k = 0, m = nBonds(); k < m; ++k) {
    S_BO& b = bond(k);
    if (b.type == BT_AROMATIC && b.inRing == 0) {
      b.type = BT_SINGLE;
      changed = true;
    }
  }
  if (changed) calcConnectivity(0);
}

void fixCOOH(ChemicalData* c) {
  using namespace perceive_cpp;
  if (!c) return;
  bool changed = false;
  for (int i = 0, n = c->nAtoms(); i < n; ++i) {
    S_KIV_AT& a = c->atom(i);
    if (a.common.element != EL_C || a.bondOrderSum <= 3 || !a.nbr) continue;
    S_KIV_AT* oxygens[2] = {nullptr, nullptr};
    int found = 0;
    for (int k = 0; k < a.nNbr; ++k) {
      if (!terminalOxygen(*a.nbr[k])) continue;
      if (found < 2) oxygens[found] = a.nbr[k];
      ++found;
    }
    if (found != 2) continue;
    S_KIV_AT& first = *oxygens[0];
    S_KIV_AT& second = *oxygens[1];
    int secondCharge = second.common.charge < 0 ? -12 : 0;
    changed |= setCarboxylBond(bondBetween(*c, i, c->atomIndex(&first)), first, BT_DOUBLE, 0);
    changed |= setCarboxylBond(bondBetween(*c, i, c->atomIndex(&second)), second, BT_SINGLE,
                               secondCharge);
  }
  if (changed) c->calcConnectivity(0);
}

void ChemicalData::setBonds(const GVector<int>& types) {
  if (types.size() != nBonds()) return;
  for (int k = 0, m = nBonds(); k < m; ++k)
    if (types[k] != 0) bond(k).type = uint8_t(types[k]);
  processChemical_new(true);
}

namespace perceive_cpp {

// Bonds given as aromatic by the text in rings that perception did not
// find aromatic keep type 4 and mark the chemical as an undefined tautomer.
void markUndefinedTautomer(ChemicalData& c) {
  c.flags &= ~CH_UNDEF_TAUTOMER;
  for (int k = 0, m = c.nBonds(); k < m; ++k) {
    S_BO& b = c.bond(k);
    if (!(b.flags & BO_SMILES_ARO) || (b.flags & BO_AROMATIC)) continue;
    if (!((c.atom(b.atomA).flags | c.atom(b.atomB).flags) & AT_SMILES_AROMATIC)) continue;
    b.type = BT_AROMATIC;
    c.flags |= CH_UNDEF_TAUTOMER;
  }
}

// The bond matrix of calc_bomt in cells kept from structure to structure:
// perception wants one for every structure it reads, and a fresh zeroed
// block each time cost more than its use. The cells written are noted and
// cleared again by release.
class KeptMatrix {
public:
  S_BO** fill(ChemicalData& c) {
    int n = c.nAtoms();
    if (busy_ || n == 0 || n > kMaxMatrixAtoms) return nullptr;
    busy_ = true;
    size_t cells = size_t(n) * size_t(n);
    if (cells_.size() < cells) cells_.resize(cells, nullptr);
    written_.clear();
    S_BO* block = c.bonds ? c.bonds->block : nullptr;
    for (int k = 0, nb = c.nBonds(); k < nb; ++k) {
      S_BO* b = &block[k];
      if (b->atomA >= n || b->atomB >= n) continue;
      size_t ab = size_t(b->atomA) * n + b->atomB, ba = size_t(b->atomB) * n + b->atomA;
      cells_[ab] = b;
      cells_[ba] = b;
      written_.push_back(ab);
      written_.push_back(ba);
    }
    return cells_.data();
  }

  void release(S_BO** m) {
    if (!m) return;
    for (size_t cell : written_) cells_[cell] = nullptr;
    busy_ = false;
    // The cells of a large structure are not held on to.
    if (cells_.size() > kKeptCells) std::vector<S_BO*>().swap(cells_);
  }

private:
  static constexpr size_t kKeptCells = 256 * 256;
  std::vector<S_BO*> cells_;  // null but where a fill wrote
  std::vector<size_t> written_;
  bool busy_ = false;  // a perception within a perception makes its own
};

}  // namespace perceive_cpp

void ChemicalData::processChemical_new(bool full) {
  using namespace perceive_cpp;
  if (nAtoms() == 0) return;
  if (flags & CH_SHORT_PERCEPTION) {
    init_linum();
    calcConnectivity(0);
    findSSSR(nullptr);
    fixStrangeBonds();
    fixCOOH(this);
    assignHyb();
    calcBoundaries(false);
    return;
  }
  // Without the matrix (too many atoms, or no memory) the steps scan bonds.
  static thread_local KeptMatrix kept;
  S_BO** keptCells = kept.fill(*this);
  S_BO** bomt = keptCells ? keptCells : calc_bomt();
  init_linum();
  calcConnectivity(0);
  findSSSR(bomt);
  fixStrangeBonds();
  // Aromatic rings; the systems whose bonds are (nearly) all of type 4 get
  // single and double bonds.
  int aroCount = 0;
  findAromaticRings(aroCount, bomt);
  if (aroCount > 0) aromatic2Kekule(bomt);
  markUndefinedTautomer(*this);
  calcConnectivity(0);
  assignHyb();
  markFlatRings(this);
  assignSybylTypes();
  assignCIP(CIP_AROMATIC_HALF, nullptr, 0);
  // Stereo from the at-signs and bond directions of the text, which are
  // consumed; otherwise, with full set, from coordinates and wedges.
  if (flags & CH_SMILES_STEREO) {
    smilesChirality2PriorityChirality();
    assignCisTransFromSmiles();
    flags &= ~CH_SMILES_STEREO;
  } else if (full && dim() != 0) {
    // The ranks of assignCIP above are those autoAssignChirality would
    // compute again: nothing has changed the structure since.
    labelRankedCentres(nullptr, nullptr, 0, 0);
  }
  calcBoundaries(false);
  // Without coordinates the configurable chain double bonds left unmarked
  // get stereo 3; with coordinates, cis/trans is read from them. Neither
  // moves an atom: the boundaries stand.
  if (hasNoCoordinates(this))
    setIgnoreCTbonds(this);
  else if (full)
    assignCisTrans();
  if (keptCells) kept.release(keptCells);
  else free(bomt);
}
