// make bond, delete bond and set bond: pairs and chains of selected atoms,
// bonding by distance, and bond codes over two selections.
#include "engine/shell/bondcmd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/objects/bondtype.h"
#include "engine/objects/modelcmd_services.h"
#include "engine/objects/objloops.h"   // for vknoob
#include "engine/objects/selslots.h"
#include "engine/objects/specialsel.h"  // for vdwRadius
#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/movemol.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

namespace bondcmd {

// Hands the count back through the shell variable i_out. If the variable is not found or is not an
// integer, the count is dropped silently.
void setOut(long long n) {
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = n;
}

// A count of 0 leaves the display lists alone. The comma keeps both calls under the one condition.
void refresh(long long n) {
  if (n && sh->graphicsActive) compileLists(0xF7FFF, nullptr), vkRedraw(0);
}

// The marked atoms of the slot in tree order.
std::vector<S_AT*> markedAtoms(int slot) {
  // The order of this list matters: the chain form bonds neighbours in it. An object whose own
  // mask lacks the bit is skipped whole, so a marked atom is found only if its object is marked
  // too. The atom list runs on into the next residue, hence the stop when the atom's residue
  // changes.
  std::vector<S_AT*> v;
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next)
          if (at->selMask & bit) v.push_back(at);
  }
  return v;
}

int usage(bool del) {
  return wrer("[1922] use: %s %s { %s | a_atomsToBond | a_singleAtom a_singleAtom }", del ? "delete" : "make", "bond",
              "auto");
}

// Chemical bond fixing of the marked molecules of read objects.
int fixBonds(int slot, unsigned long long flags) {
  // With no objects loaded the command still succeeds and reports 0.
  if (!sh->firstObject) {
    setOut(0);
    return 1;
  }
  uint32_t bit = slotBit(slot);
  long long n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type == 0 || !(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) n += chemical_fixBonds(ml, bit, flags & BF_DELETE);
  }
  setOut(n);
  refresh(n);
  return 1;
}

int autoBonds(int slot, unsigned long long flags) {
  if (vknoob()) return 0;
  if (sh->cuob && sh->cuob->type == 0) return wrer("[1921] make bond auto  is not active for VEK-objects");
  // Without a selection, the full form works on the current object as a whole through mkboli and
  // reports 1, which here means done and is not a bond count.
  if (slot < 0 && (flags & BF_FULL) && !(flags & BF_MOLECULE)) {
    if (!sh->cuob || !mkboli(sh->cuob, 4, nullptr)) return 0;
    setOut(1);
    refresh(1);
    return 1;
  }
  int n = mkBondAuto(slot < 0 ? 0 : slot, flags & (BF_MOLECULE | BF_MUTE | BF_ALL));
  setOut(n);
  refresh(n);
  return 1;
}

int pairsAndChains(int slot, unsigned long long flags, int type) {
  // Make wins when both flags are set, so only a pure delete removes bonds.
  bool del = (flags & BF_DELETE) && !(flags & BF_MAKE);
  if (slot < 0) return usage(del);
  std::vector<S_AT*> first = markedAtoms(slot);
  std::vector<std::pair<S_AT*, S_AT*>> pairs;
  bool chain = false;
  // The size of the first selection picks the form. One atom needs a second selection of exactly
  // one atom; more atoms form a chain in which each is paired with its successor, and a second
  // selection is then refused.
  if (first.size() == 1) {
    int second = gecmsl(-1);
    std::vector<S_AT*> other = second < 0 ? std::vector<S_AT*>() : markedAtoms(second);
    if (other.size() != 1) return usage(del);
    pairs.push_back({first[0], other[0]});
  } else {
    if (gecmsl(-1) >= 0) return usage(del);
    chain = true;
    // Only an empty selection gets here, since one atom was handled above. It counts as success
    // and leaves i_out as it was.
    if (first.size() < 2) return 1;
    double limit = gecmdb(0);
    for (size_t i = 0; i + 1 < first.size(); i++) {
      S_AT* a = first[i];
      S_AT* b = first[i + 1];
      double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
      // A limit of 0 means no limit. A pair that is too far apart is left out but the chain goes
      // on: atoms a, b, c, d with b and c too distant still give a-b and c-d.
      if (limit != 0 && dx * dx + dy * dy + dz * dz > limit * limit) continue;
      pairs.push_back({a, b});
    }
  }
  int count = 0;
  for (auto& p : pairs) {
    S_OB* ob = p.first->re && p.first->re->ml ? p.first->re->ml->ob : nullptr;
    // Deleting an S-S bond by command renames its cysteines back.
    unsigned long long f = flags | (chain ? BF_SAME_MOLECULE : 0ULL) | (del ? BF_CYSTEINE : 0ULL);
    // The object of the pair's first atom decides the routine. Objects of type 0 get the caller's
    // flags unchanged, without the bond type or the additions in f.
    int ok = ob && ob->type == 0 ? mkDtExBond(p.first, p.second, &count, flags) : mkDtBond(p.first, p.second, type, &count, f);
    // A failing pair ends the command at once; pairs already handled are not undone, and i_out is
    // not set.
    if (!ok) return 0;
  }
  if (chain && settingOn("l_info")) wrou(" Info> %d bonds %s\n", count, del ? "deleted" : "made");
  if (flags & BF_RESPLIT) splitByConnectivity(slot);
  setOut(count);
  refresh(count);
  return 1;
}

// Candidate partners after atom i in a cell grid, visited in the order of
// the plain pair loop (ascending j), so both find the same bonds in turn.
struct Grid {
  double size;
  std::unordered_map<long long, std::vector<int>> cells;
  // Floor, unlike truncation, keeps cells equally wide around zero: with size 2, -0.5 falls in
  // cell -1 and 0.5 in cell 0. Clamping before the cast keeps huge coordinates within the integer
  // range; they share the edge cells, where the distance test still sorts them out.
  static long long cellOf(double v, double size) {
    double c = std::floor(v / size);
    return static_cast<long long>(std::max(-1.0e6, std::min(1.0e6, c)));
  }
  // Cells lie within +-1e6 (+1 for neighbours): unsigned arithmetic keeps
  // the key defined, and distinct cells get distinct keys.
  static long long key(long long x, long long y, long long z) {
    // Shifted by 1000001, each index lies in 0 to 2000002, so this base holds it as one digit. The
    // cube of the base is about 8.0e18, which fits in 64 bits.
    const unsigned long long m = 2000003ULL;
    unsigned long long k = (static_cast<unsigned long long>(x + 1000001) * m + static_cast<unsigned long long>(y + 1000001)) * m +
                           static_cast<unsigned long long>(z + 1000001);
    return static_cast<long long>(k);
  }
};

// The cutoff is 0.6 times the sum of the radii: two radii of 1.7 give 2.04, so atoms 1.5 apart
// pass (2.25 is below 4.16). Squared distances of 0.2 or less are refused as overlapping. The
// negated comparisons also refuse a distance that is not a number.
bool bondable(const S_AT* a, const S_AT* b, double ra, double rb) {
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  double d2 = dx * dx + dy * dy + dz * dz;
  double r = 0.6 * (ra + rb);
  if (!(d2 < r * r) || !(d2 > 0.2)) return false;
  // A blank alternate location goes with any other; two different non-blank ones, such as A and B,
  // do not bond.
  bool altOk = a->altLoc == ' ' || b->altLoc == ' ' || a->altLoc == b->altLoc;
  if (!altOk || (a->name[0] == 'h' && b->name[0] == 'h')) return false;
  int ca = atomCode(a), cb = atomCode(b);
  return ca >= 0 && ca <= 280 && cb >= 0 && cb <= 280;
}

int bondMolecule(std::vector<S_AT*>& atoms) {
  int made = 0;
  size_t m = atoms.size();
  std::vector<double> rad(m);
  double maxR = 0;
  for (size_t i = 0; i < m; i++) maxR = std::max(maxR, rad[i] = vdwRadius(atoms[i]));
  // No cutoff in bondable exceeds 1.2 times the largest radius, so partners are at most one cell
  // apart and the 27 surrounding cells suffice. The minimum of 0.5 prevents a division by zero
  // when all radii are 0.
  double size = std::max(1.2 * maxR, 0.5);
  Grid g;
  std::vector<long long> cx(m), cy(m), cz(m);
  std::vector<bool> finite(m);
  for (size_t i = 0; i < m; i++) {
    S_AT* a = atoms[i];
    // An atom with an infinite or undefined coordinate has no cell, so it is neither a starting
    // atom nor a candidate.
    finite[i] = std::isfinite(a->x) && std::isfinite(a->y) && std::isfinite(a->z);
    if (!finite[i]) continue;
    cx[i] = Grid::cellOf(a->x, size), cy[i] = Grid::cellOf(a->y, size), cz[i] = Grid::cellOf(a->z, size);
    g.cells[Grid::key(cx[i], cy[i], cz[i])].push_back(static_cast<int>(i));
  }
  std::vector<int> near;
  for (size_t i = 0; i < m; i++) {
    if (!finite[i]) continue;
    near.clear();
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++)
        for (int dz = -1; dz <= 1; dz++) {
          auto it = g.cells.find(Grid::key(cx[i] + dx, cy[i] + dy, cz[i] + dz));
          if (it == g.cells.end()) continue;
          // Taking only later atoms tests each pair once and never an atom against itself.
          for (int j : it->second)
            if (j > static_cast<int>(i)) near.push_back(j);
        }
    // Candidates arrive cell by cell, for example 7, 3, 5; sorting restores the ascending order
    // promised above.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (int j : near)
      if (bondable(atoms[i], atoms[j], rad[i], rad[j]))
        mkDtBond(atoms[i], atoms[j], 1, &made, BF_MAKE | BF_MUTE);
  }
  return made;
}

}  // namespace bondcmd

int vkMkDtBond(unsigned long long flags) {
  int type = geopii1(cm_type, 1);
  int slot = gecmsl(-1);
  bool del = (flags & BF_DELETE) && !(flags & BF_MAKE);
  // Deleting with auto needs a selection; without one it falls through to pairsAndChains, which
  // answers with the usage message.
  if (slot >= 0 && del && (flags & BF_AUTO)) return bondcmd::fixBonds(slot, flags);
  if (!del && (flags & (BF_AUTO | BF_MOLECULE))) return bondcmd::autoBonds(slot, flags);
  return bondcmd::pairsAndChains(slot, flags, type);
}

int mkBondAuto(int slot, unsigned long long flags) {
  if (slot <= 0) return 0;
  uint32_t bit = slotBit(slot);
  // Only the first marked object of non-zero type is worked on; further marked objects are
  // ignored.
  S_OB* ob = sh->firstObject;
  while (ob && (ob->type == 0 || !(ob->selMask & bit))) ob = ob->next;
  if (!ob) return wrer(" make bond auto> suitable pdb-atoms not found"), 0;
  int molecules = 0, intra = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) molecules += (ml->selMask & bit) != 0;
  if (flags & BF_ALL) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !ml->firstRes) continue;
      std::vector<S_AT*> atoms;
      // Starting at the first residue's atoms, the walk crosses residue borders and stops where
      // the molecule changes.
      for (S_AT* at = ml->firstRes->firstAtom; at && at->re && at->re->ml == ml; at = at->next)
        if (at->selMask & bit) atoms.push_back(at);
      intra += bondcmd::bondMolecule(atoms);
    }
  }
  // Bonds between molecules come from the distance search of moveMol,
  // which also puts linked molecules next to each other.
  int inter = 0;
  // With a single marked molecule there is nothing to link, so the search is skipped and inter
  // stays 0.
  if (molecules > 1) moveMol(slot, nullptr, &inter, MM_SEPARATE | MM_FIND_BONDS | (flags & BF_MUTE ? MM_QUIET : 0ULL));
  if (settingOn("l_info") && !(flags & BF_MUTE))
    wrou(" Info> %d intramolecular and %d INTERmolecular bonds created\n", intra, inter);
  return intra + inter;
}

int vkSetBondType() {
  gecmop(cm_type);
  if (fncmop(cm_topology) || fncmop(cm_chiral) || fncmop(cm_vector)) return notSupported();
  int type;
  int slot1, slot2;
  if (gecmop(cm_auto)) {
    if (vknoob()) return 0;
    slot1 = gecmsl(-1);
    int ok = 1;
    if (slot1 < 0) {
      // Without a selection, slot 0 is filled from the current object and serves as the first
      // selection below.
      slot1 = 0;
      slcuob(slot1);
      ok = aroma_plus(sh->cuob, slotBit(slot1), 8256);
    } else {
      // Every marked object is processed even after one fails; the failure is acted on after the
      // loop.
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
        if (ob->selMask & slotBit(slot1)) ok &= aroma_plus(ob, slotBit(slot1), 8256);
    }
    if (!ok) return 0;
    type = -1;
  } else {
    type = gecmii(1);
    slot1 = gecmsl(-1);
    if (type < -1 || type > 15 || slot1 < 0)
      return wrer("[2577] Use: set bond [type] {auto|i_ty} as_class1 [as_class2] # -1<=i_ty<=15");
  }
  slot2 = gecmsl(-1);
  uint32_t b1 = slotBit(slot1);
  int n;
  if (slot2 >= 0) {
    uint32_t b2 = slotBit(slot2);
    n = muSetBondType(type, b1, b2);
    // Bonds are counted per direction. Within one selection each is met from both ends, so 6 bonds
    // count as 12 and are halved. Two different selections need a second call with the masks
    // swapped to set the opposite direction, and unequal counts mean that the two ends disagree.
    if (slot2 == slot1) {
      n /= 2;
    } else {
      int m = muSetBondType(type, b2, b1);
      if (n != m) wrwarn(" Warning> [305] bonds corrupted (%d and %d in different directions)\n", n, m);
    }
  } else {
    n = muSetBondType(type, b1, b1) / 2;
  }
  if (settingOn("l_info")) {
    if (type < 0) wrou(" Info> %d bond variable type%s set according to bond types\n", n, n == 1 ? "" : "s");
    else wrou(" Info> %d bond type%s set to %d\n", n, n == 1 ? "" : "s", type);
  }
  if (n && sh->graphicsActive) compileLists(1, nullptr), vkRedraw(0);
  return 1;
}
