// The solvent-accessible surface of atoms by dot-sphere counting and the
// terms built on it: every measured atom's sphere (hydration radius plus
// probe) carries the points of one of the shell's unit-sphere sets; a
// point is free when no covering atom holds it. The surface term sf
// weighs free points by the surface method, the entropy term en by the
// side-chain entropy of the residue type. The cell grid, the big-atom list
// and the counting are shared with the MIMEL depths (mimel.cpp).
#include "engine/forcefield/energy/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/nbtypes.h"    // S_HDTY
#include "engine/objects/build/objnames.h"      // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"       // S_RETY
#include "engine/objects/model/selslots.h"      // obFirstAtom
#include "engine/shell/interp/cmwords.h"         // geopdb1
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"        // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"      // S_TERM, cm_margin
#include "engine/shell/vars/vkvars.h"          // S_VADBAY
#include "engine/util/unitsphere.h"

namespace sfdots {

const double kPi = 3.14159265358979323846;
const int kDenseAtoms = 4000;  // neighbours of one atom

// The energy-term record of that code, null when the table lacks it.
S_TERM* term(const char* code) {
  // The table ends at a null or empty code, so a lookup on an empty table gives null too.
  for (S_TERM* t = sh->terms; t && t->code && t->code[0]; t++)
    if (!std::strcmp(t->code, code)) return t;
  return nullptr;
}

// Whether an atom named "cb" lies on the way from the atom's parent down
// the tree inside its residue: the atom is then beyond the side chain's
// first carbon.
bool beyondCb(const S_AT* a) {
  if (!a->vk) return false;
  // The walk starts at the parent, so "cb" itself is not beyond "cb", while an atom hung directly
  // on it is. Leaving the residue ends the walk with false.
  for (const S_AT* p = a->vk->parent; p && p->re == a->re; p = p->vk->parent) {
    if (!std::strcmp(p->name, "cb")) return true;
    // A tree root may be its own parent. Without this test the walk would not end there, and the
    // loop step would read through a null node.
    if (!p->vk || p->vk->parent == p) break;
  }
  return false;
}

}  // namespace sfdots

// Type 0 stands for "no usable type", so callers skip the atom on 0. Any other result is below
// both nhdty and HD_TYPES, which makes it a valid index into hdty and into the radius tables of
// sfPrepare.
int sfType(const S_AT* a) {
  if (!a->code || !sh->hdty) return 0;
  int t = a->code->hydrationType;
  return t > 0 && t < sh->nhdty && t < HD_TYPES && sh->hdty[t].defined ? t : 0;
}

// Resets prep and fills it in one walk over the current object: squared and plain sphere radii per
// type, total charge, number of typed atoms, the big atoms and the widest radius among the others.
// Gives 1, or 0 after the error on too many big atoms.
int sfPrepare(S_SFPREP& prep, double margin, int warnNumber, int errorNumber) {
  prep = S_SFPREP();
  int n = sh->hdty ? std::min(sh->nhdty, static_cast<int>(HD_TYPES)) : 0;
  // At least one entry is kept, so that index 0 exists even without a type table.
  prep.rw.assign(n > 0 ? n : 1, 0.0);
  prep.rw2.assign(prep.rw.size(), 0.0);
  for (int t = 0; t < n; t++) {
    // With radius 1.9, probe 1.4 and margin 0 the sphere radius is 3.3 and its square 10.89.
    prep.rw[t] = sh->hdty[t].radius + sh->prob - margin;
    prep.rw2[t] = prep.rw[t] * prep.rw[t];
  }
  bool warn = settingOn("l_warn");
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    // Summed before the type test, so atoms without a hydration type count towards the charge as
    // well.
    prep.charge += a->charge;
    int t = sfType(a);
    if (!t) continue;
    prep.nTyped++;
    if (prep.rw[t] > SF_BIG_RADIUS) {
      if (warn && sh->hdty[t].water != 0)
        wrwarn(" Warning> [%d] surface energy of large atom (hd type %d) is set to 0\n", warnNumber, t);
      if (prep.big.size() >= SF_MAX_BIG) return wrer("[%d] too many big atoms", errorNumber);
      prep.big.push_back(a);
    } else {
      // Only atoms that are not big widen maxRa. It sets the cell edge and search span of the
      // counter, and one huge atom would make every search cover far more cells; big atoms are
      // tried one by one instead.
      prep.maxRa = std::max(prep.maxRa, sh->hdty[t].radius);
    }
  }
  return 1;
}

// ---- the dot counter

VekDotCounter::VekDotCounter(const S_SFPREP& prep, int coverSlot, double edge, bool withEx13, int maxNeighbours,
                             int denseErrorNumber)
    : prep_(prep), coverBit_(1u << coverSlot), ex13_(withEx13), maxNeighbours_(maxNeighbours),
      denseError_(denseErrorNumber) {
  // Leaves without setting ready_, which is why callers ask ready() before counting.
  if (!unitSphereReady()) return;
  long long accuracy = settingInteger("surfaceAccuracy", 3);
  // Accuracy 3 gives set 2; 0 and 1 both give set 0, and 8 or more gives set 7.
  int level = accuracy <= 0 ? 0 : static_cast<int>(std::min(accuracy - 1, 7LL));
  sphere_ = sh->unitSphereSet[level];
  // The sets lie one after another with four floats to a point, so the start of the next set marks
  // the end of this one.
  nPoints_ = static_cast<int>((sh->unitSphereSet[level + 1] - sphere_) / 4);

  // The covering atoms that are not big, sorted into cells (a counting
  // sort); a sparse box gets a wider edge, at most eight cells per atom.
  std::vector<const S_AT*> atoms;
  double hi[3] = {-1e300, -1e300, -1e300};
  lo_[0] = lo_[1] = lo_[2] = 1e300;
  // The grid is a snapshot of coordinates and selection at construction. After atoms move or the
  // cover slot changes, a new counter is needed.
  for (const S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    int t = sfType(a);
    if (!t || !(a->selMask & coverBit_) || prep_.rw[t] > SF_BIG_RADIUS) continue;
    // One infinite or undefined coordinate would spoil the box limits and the cell numbers of all
    // atoms.
    if (!std::isfinite(a->x) || !std::isfinite(a->y) || !std::isfinite(a->z)) continue;
    atoms.push_back(a);
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) lo_[k] = std::min(lo_[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
  edge_ = edge > 0.1 ? edge : 0.1;
  // The margin is not taken off here, so with a margin of zero or more this is an upper bound on
  // the radius of any atom in the grid.
  maxRw_ = prep_.maxRa + sh->prob;
  if (atoms.empty()) {
    lo_[0] = lo_[1] = lo_[2] = 0;
    start_.assign(2, 0);
    ready_ = 1;
    return;
  }
  // For 100 atoms the limit is 827 cells. A cubic box of side 100 with edge 5 needs 21 * 21 * 21 =
  // 9261; edge 7.5 gives 2744 and edge 11.25 gives 729, which is accepted. The product is taken in
  // double so that a huge box cannot overflow it.
  const double most = 8.0 * static_cast<double>(atoms.size()) + 27;
  for (;;) {
    double cells = 1;
    for (int k = 0; k < 3; k++) cells *= std::floor((hi[k] - lo_[k]) / edge_) + 1;
    if (cells <= most) break;
    edge_ *= 1.5;
  }
  for (int k = 0; k < 3; k++) n_[k] = static_cast<long long>(std::floor((hi[k] - lo_[k]) / edge_)) + 1;
  const long long cells = n_[0] * n_[1] * n_[2];
  start_.assign(static_cast<size_t>(cells) + 1, 0);
  std::vector<long long> cellOf(atoms.size());
  for (size_t i = 0; i < atoms.size(); i++) {
    const double p[3] = {atoms[i]->x, atoms[i]->y, atoms[i]->z};
    long long c[3];
    for (int k = 0; k < 3; k++)
      c[k] = std::min(n_[k] - 1, static_cast<long long>(std::floor((p[k] - lo_[k]) / edge_)));
    // x runs fastest, so neighbouring cells along x are neighbours in cellAtoms_ too; count()
    // relies on this to read a whole row as one range.
    cellOf[i] = c[0] + n_[0] * (c[1] + n_[1] * c[2]);
    // Counted one place up, so that the running sum turns the counts into starts: cells holding 2,
    // 0 and 3 atoms give 0, 2, 2, 5, and cell c spans start_[c] to start_[c + 1] - 1.
    start_[static_cast<size_t>(cellOf[i]) + 1]++;
  }
  for (long long c = 0; c < cells; c++) start_[c + 1] += start_[c];
  // A copy serves as the moving write position, because start_ itself must keep the cell starts.
  std::vector<int> fill(start_.begin(), start_.end() - 1);
  cellAtoms_.resize(atoms.size());
  for (size_t i = 0; i < atoms.size(); i++) cellAtoms_[static_cast<size_t>(fill[cellOf[i]]++)] = atoms[i];
  ready_ = 1;
}

// Enters j as a neighbour of the sphere of radius s around i when it can
// reach it. A big atom that holds the whole sphere buries i.
bool VekDotCounter::add(const S_AT* j, double s, const S_AT* i) {
  int t = sfType(j);
  const double dx = j->x - i->x, dy = j->y - i->y, dz = j->z - i->z;
  const double d2 = dx * dx + dy * dy + dz * dz, rw = prep_.rw[t], rw2 = prep_.rw2[t];
  const double reach = rw + s;
  if (d2 >= reach * reach) return true;
  if (rw > SF_BIG_RADIUS) {
    const double d = std::sqrt(d2);
    if (d < rw - s) {
      buried_ = true;
      return true;
    }
    if (d < s - rw) return true;  // inside the sphere: it covers no point
  }
  if (static_cast<int>(cover_.size()) >= maxNeighbours_) return false;
  Cover c;
  if (s > 1e-9) {
    // A point s * u lies inside j when |s * u - d| < rw, which rearranges to u . d > (s * s + d2 -
    // rw2) / (2 * s). With s, rw and the distance all 3 the threshold is 9 / 6 = 1.5, so j covers
    // the points within 60 degrees of its direction. Each test then costs one dot product.
    c = {static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz),
         static_cast<float>((s * s + d2 - rw2) / (2 * s))};
  } else {
    // With a zero direction the dot product is 0, so threshold -1 covers every point and 1 covers
    // none.
    c = {0, 0, 0, d2 < rw2 ? -1.0f : 1.0f};  // a point sphere: covered or not
  }
  cover_.push_back(c);
  return true;
}

// Collects covers in three stages (the atom's own lists, big atoms, grid cells) and then tests
// each point of the sphere against them. Gives 1, or 0 after the error on too many neighbours.
int VekDotCounter::count(const S_AT* i, double s, int* free, int* nearCovered) {
  *free = 0;
  if (nearCovered) *nearCovered = 0;
  if (!std::isfinite(i->x) || !std::isfinite(i->y) || !std::isfinite(i->z)) return 1;  // no sphere to place
  cover_.clear();
  listed_.clear();
  buried_ = false;
  bool dense = false;
  auto near = [&](S_AT* const* list) {
    for (S_AT* const* p = list; p && *p && !dense; p++) {
      const S_AT* j = *p;
      if (j == i || !(j->selMask & coverBit_) || !sfType(j)) continue;
      if (std::find(listed_.begin(), listed_.end(), j) != listed_.end()) continue;
      // Noted even when add() enters no cover, so the later stages do not try the same atom again.
      listed_.push_back(j);
      dense = !add(j, s, i);
    }
  };
  near(i->nb);
  if (ex13_ && i->vk) near(i->vk->ex13);
  // The covers from the atom's own lists come first in cover_; nNear_ marks where they end, and
  // the point loop splits the list there.
  nNear_ = static_cast<int>(cover_.size());
  auto isNear = [&](const S_AT* j) { return std::find(listed_.begin(), listed_.end(), j) != listed_.end(); };
  // Big atoms were left out of the grid, so they have to be tried here.
  for (const S_AT* b : prep_.big) {
    if (dense || buried_) break;
    if (b == i || !(b->selMask & coverBit_) || isNear(b)) continue;
    dense = !add(b, s, i);
  }
  if (!dense && !buried_ && !cellAtoms_.empty()) {
    const double p[3] = {i->x, i->y, i->z};
    // Cells as far as the sphere and the widest covering atom reach.
    const long long span = std::max(1LL, static_cast<long long>(std::ceil((s + maxRw_) / edge_)));
    long long from[3], to[3];
    for (int k = 0; k < 3; k++) {
      // Clamped while still a double, since an atom far outside the box could give a number too
      // large for an integer. Outside the grid the limits become n_ and n_ - 1, or 0 and -1, which
      // is an empty range.
      const double c = std::floor((p[k] - lo_[k]) / edge_);
      from[k] = static_cast<long long>(std::max(0.0, std::min(c - span, static_cast<double>(n_[k]))));
      to[k] = static_cast<long long>(std::max(-1.0, std::min(c + span, static_cast<double>(n_[k] - 1))));
    }
    for (long long z = from[2]; z <= to[2] && !dense; z++)
      for (long long y = from[1]; y <= to[1] && !dense; y++) {
        if (from[0] > to[0]) continue;
        const long long row = n_[0] * (y + n_[1] * z);
        // One range covers all cells of the row from from[0] to to[0], thanks to the x-fastest
        // numbering.
        const int b = start_[static_cast<size_t>(row + from[0])], e = start_[static_cast<size_t>(row + to[0] + 1)];
        for (int k = b; k < e && !dense; k++) {
          const S_AT* j = cellAtoms_[static_cast<size_t>(k)];
          if (j == i || (!listed_.empty() && isNear(j))) continue;
          dense = !add(j, s, i);
        }
      }
  }
  if (dense)
    return wrer("[%d] too dense protein around atom %s . Analyze generated conformations\n"
                " and make sure that soft vw is not used with the \"el\" term",
                denseError_, atst(i));
  if (buried_) {
    *free = 0;
    return 1;
  }
  const Cover* cv = cover_.data();
  const int n = static_cast<int>(cover_.size());
  auto covers = [cv](int k, const float* u) { return u[0] * cv[k].x + u[1] * cv[k].y + u[2] * cv[k].z > cv[k].t; };
  int freePoints = 0, nearHits = 0, last = -1;
  const float* u = sphere_;
  for (int p = 0; p < nPoints_; p++, u += 4) {
    // The points run along a chain, so the atom that covered the last one
    // most likely covers this one too.
    int from = 0;
    // Points under a near cover are counted apart and are neither free nor tested further. The
    // caller can then relate the free points to those that the near atoms leave open.
    if (nearCovered) {
      bool hit = false;
      for (int k = 0; k < nNear_ && !hit; k++) hit = covers(k, u);
      if (hit) {
        nearHits++;
        continue;
      }
      from = nNear_;
    }
    // last starts at -1, below any from, so this test also keeps the first point from indexing
    // before the list.
    if (last >= from && covers(last, u)) continue;
    int k = from;
    for (; k < n; k++)
      if (k != last && covers(k, u)) break;
    if (k < n) last = k;
    else freePoints++;
  }
  *free = freePoints;
  if (nearCovered) *nearCovered = nearHits;
  return 1;
}

// ---- the membrane factor

double calcEyTyMembrane(const S_AT* a) {
  if (!a) return 0;
  int t = sfType(a);
  const S_HDTY* h = sh->hdty ? &sh->hdty[t] : nullptr;
  if (!h) return 0;
  // w is the membrane share: 0 is pure water, 1 pure membrane. Without the setting it stays 0.
  double w = 0;
  const S_VADBAY* m = static_cast<const S_VADBAY*>(settingRecord("TOOLS.membrane", WD_RARRAY));
  // Five numbers describe one region and an incomplete tail is ignored. Regions apply in order, so
  // a later one that holds the atom overrides the earlier ones.
  for (int g = 0; m && m->pt && g + 5 <= m->size; g += 5) {
    const double* q = m->pt + g;
    const int code = static_cast<int>(q[0]);
    const double x = a->x, y = a->y, z = a->z;
    switch (code < 0 ? -code : code) {
      // In shapes 2 to 5 a negative code cuts water out of the membrane, setting w to 0 inside;
      // the slab of code 1 ignores the sign.
      case 1:
        if (z < q[1] || z > q[2]) break;
        if (q[1] + q[3] < z && z < q[2] - q[4]) w = 1;
        else if (q[2] - z <= z - q[1]) w = (q[2] - z) / q[4];
        else w = (z - q[1]) / q[3];
        break;
      case 2:
        if (q[1] < x && x < q[3] && q[2] < y && y < q[4]) w = code > 0;
        break;
      case 3:
        if ((x - q[1]) * (x - q[1]) + (y - q[2]) * (y - q[2]) < q[3] * q[3]) w = code > 0;
        break;
      case 4:
        if (std::fabs(x - q[1]) < q[4] && std::fabs(y - q[2]) < q[4] && std::fabs(z - q[3]) < q[4]) w = code > 0;
        break;
      case 5:
        if ((x - q[1]) * (x - q[1]) + (y - q[2]) * (y - q[2]) + (z - q[3]) * (z - q[3]) < q[4] * q[4])
          w = code > 0;
        break;
      default:
        break;
    }
  }
  return w * h->membrane + (1 - w) * h->water;
}

// ---- vksfac

int vksfac(int slot1, int slot2, double* total, unsigned long long options) {
  if (!sh->cuob && vknoob()) return 0;
  const double waterRadius = settingReal("waterRadius", 1.4);
  if (waterRadius != sh->rwater) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [319] energy parameters in vek.hdt file are calculated with\n"
             "   waterRadius=%f which is different from the current one = %f.\n     You may be in trouble\n",
             sh->rwater, waterRadius);
    if (waterRadius <= 0) return wrer("[2670] zero or negative waterRadius = %f", waterRadius);
    // A radius that differs from rwater replaces the probe, whereas an equal one leaves a positive
    // probe as it is.
    sh->prob = waterRadius;
  } else if (sh->prob <= 0) {
    sh->prob = waterRadius;  // no probe chosen yet: the water the types were made with
  }
  const bool prepare = (options & SF_PREPARE) != 0;
  const double margin = geopdb1(cm_margin, 0.0);
  S_SFPREP prep;
  if (!sfPrepare(prep, margin, 320, 2671)) return 0;
  // The edge is twice the widest radius, so with a margin of zero or more the search never goes
  // further than one cell to each side. slot2 selects the covering atoms, slot1 below the measured
  // ones.
  VekDotCounter dots(prep, slot2, 2 * (prep.maxRa + sh->prob), true, sfdots::kDenseAtoms, 2672);
  if (!dots.ready()) return 0;

  const int method = settingChoice("surfaceMethod", 1);
  const int access = settingChoice("accessMethod", 0);
  const bool mapLoaded = fnimna("m_ga", nullptr) == WD_MAP;
  const bool mapMode = access == 2 && mapLoaded && !prepare;
  const bool relative = access == 1 && !mapMode;
  const double tension = settingReal("surfaceTension", 0.012), weight = settingReal("sfWeight", 1.0);
  S_TERM* sf = sfdots::term("sf");
  S_TERM* en = sfdots::term("en");
  const bool sfOn = sf && sf->active, enOn = en && en->active;
  const unsigned bit1 = 1u << slot1;
  const int N = dots.points();

  // Cleared over the whole object before the sums start, so residues without a measured atom end
  // at 0.
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->re) a->re->area = 0;
  double sfSum = 0, enSum = 0, sum = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!(a->selMask & bit1)) continue;
    // Done before the type and size tests, so that atoms skipped below do not keep an old value.
    if (prepare) a->bfac = 0;
    const int t = sfType(a);
    if (!t) continue;
    const double s = prep.rw[t];
    if (s > SF_BIG_RADIUS) {
      a->area = 0;  // its energy is 0 too
      continue;
    }
    int F = 0, nearCovered = 0;
    if (!dots.count(a, s, &F, relative ? &nearCovered : nullptr)) return 0;
    // The area one point stands for: radius 3.3 with 100 points gives about 1.37.
    const double area = 4 * sfdots::kPi * s * s / N;
    const S_HDTY& h = sh->hdty[t];
    double coefficient = weight * area;
    switch (method) {
      case 0: coefficient *= tension; break;
      case 2: coefficient *= h.apolar; break;
      case 3: coefficient *= calcEyTyMembrane(a); break;
      default: coefficient *= h.water; break;
    }
    const double entropy = a->re && a->re->rety && sfdots::beyondCb(a) ? weight * area * a->re->rety->value2 : 0;
    int used = F;
    if (mapMode) {
      // Here area is read as a factor on the free points and then overwritten with the resulting
      // area, so the factors must be set anew before another call. A negative factor makes used
      // negative.
      used = static_cast<int>(F * a->area);
      a->area = static_cast<float>(used * area);
    } else {
      // The factor in area lowers the count: with N = 100, F = 50 and area 0.4 the deduction is
      // 0.33 * 100 * 0.6 = 19.8, cut to 19, which leaves 31. The count stops at 0.
      if (mapLoaded && !prepare) used = std::max(0, F - static_cast<int>(0.33 * N * (1 - a->area)));
      const int H = N - nearCovered;
      // In relative mode area becomes a fraction: 15 free points of 100 with 40 under near atoms
      // give 15 / 60 = 0.25. The residue and total sums then add fractions, while the energies
      // still use the point area.
      a->area = static_cast<float>(relative ? (H ? static_cast<double>(used) / H : 0.0) : used * area);
    }
    if (mapMode && used < 0) {
      // A negative count adds a positive energy at the plain tension, whatever the surface method.
      sfSum += weight * area * tension * -used;
    } else {
      sfSum += coefficient * used;
      if (prepare) a->bfac = static_cast<float>(coefficient * used);
    }
    enSum += used * entropy;
    sum += a->area;
    if (a->re) a->re->area += a->area;
  }
  // Areas are computed either way; a term that is switched off reports 0. After a failed count
  // these lines are not reached and both terms keep their former values.
  if (sf) sf->val = sfOn ? sfSum : 0;
  if (en) en->val = enOn ? enSum : 0;
  if (total) *total = sum;
  return 1;
}
