// Conversion of a Cartesian object, second half: the rebuilt, tethered
// internal-coordinate object is fitted to its source (atom by atom with
// gap closing, or by regularisation with heavy), missing atoms are counted,
// chirality is carried over and the deviation from the source is reported
// and tagged.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/forcefield/energy/energy.h"               // TM_*
#include "engine/forcefield/energy/forcefield_services.h"  // S_TOTY
#include "engine/forcefield/energy/minimize.h"             // vekminimize
#include "engine/forcefield/energy/termstack.h"
#include "engine/objects/build/bondlists.h"  // freeBond
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objnames.h"  // atst, rest
#include "engine/objects/build/ssbonds.h"   // mkssbo
#include "engine/objects/build/topology.h"  // vkzzob
#include "engine/objects/model/atomextra.h"  // set_atom_tag
#include "chem/shell/objsymmetry.h"
#include "engine/objects/model/convert.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objgeom.h"   // cotoad
#include "engine/objects/model/regularize.h"
#include "engine/objects/model/restype.h"   // S_RETY
#include "engine/objects/model/selslots.h"  // obFirstAtom, isVirtual, residueAtoms
#include "engine/projectfile/display_services.h"  // gf_ascend
#include "engine/shell/interp/cmwords.h"                 // KF_*
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // permIsOdd
#include "engine/shell/interp/scratch.h"   // bfree
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM

namespace convertfit {

S_AT* up(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }
S_RB* entryOf(const S_AT* a) { return a && a->vk ? static_cast<S_RB*>(a->vk->varEntry) : nullptr; }
// Placed: tethered to a source atom, or to itself where setVt1 put an atom
// without source beside its tethered neighbours; either position serves
// the fit. Sourced: tethered to a source atom.
bool placed(const S_AT* a) { return a && a->vk && a->vk->tetherTo; }
bool sourced(const S_AT* a) { return placed(a) && a->vk->tetherTo != a; }
S_AT* origin(int i) { return &sh->originAtoms[i]; }
bool isOrigin(const S_AT* a) { return a >= origin(0) && a <= origin(2); }
bool named(const S_AT* a, const char* name) { return !std::strcmp(a->name, name); }
bool backbone(const S_AT* a) { return named(a, "n") || named(a, "c") || named(a, "ca"); }
int residueClass(const S_AT* a) { return a->re && a->re->rety ? a->re->rety->classIndex : -1; }
bool hasSource(const S_AT* a) {
  const float* p = a->vk->tetherPoint;
  return p[0] != 0 || p[1] != 0 || p[2] != 0;
}
bool hydrogen(const S_AT* a) { return a->name[0] == 'h'; }
// Torsion types whose atoms keep their occupancy when placed from the template.
bool markedTorsion(const S_AT* a) {
  return sh->toty && a->vk->tNum < sh->ntoty && sh->toty[a->vk->tNum].reference == 'M';
}
// Where an atom's source stands: its tether, or the atom itself.
const S_AT* sourceOf(const S_AT* a) { return placed(a) ? a->vk->tetherTo : a; }
unsigned long long minimizeFlags() {
  return settingOn("l_info") && !settingOn("l_showMinSteps") ? static_cast<unsigned long long>(KF_print) : 0ULL;
}

// Bond, angle and torsion of a measured on the sources of a and its three
// ancestors. 0 when an ancestor is missing or the geometry degenerates.
int measure(const S_AT* a, double* bond, double* angle, double* torsion) {
  const S_AT *p = up(a), *g = up(p), *gg = up(g);
  if (!p || !g || !gg) return 0;
  *bond = a->vk->bond, *angle = a->vk->angle, *torsion = a->vk->torsion;
  return cotoad(sourceOf(gg), sourceOf(g), sourceOf(p), sourceOf(a), bond, angle, torsion);
}

// The internal coordinates of a from its source. A dependent torsion is
// stored relative to its reference's measured torsion when the reference
// is placed, else the reference's torsion is set to make up the sum. 0,
// with *why naming the failing measurement, on failure.
int fitAtom(S_AT* a, const char* own, const char* reference, const char** why) {
  double bond, angle, torsion;
  if (!measure(a, &bond, &angle, &torsion)) return *why = own, 0;
  S_VK* v = a->vk;
  v->bond = bond;
  v->angle = angle;
  S_AT* ref = v->phaseBase;
  if (v->tKind != 0 || !ref || ref == a || !ref->vk) {
    v->torsion = torsion;
    return 1;
  }
  if (placed(ref)) {
    double rb, ra, rt;
    if (!measure(ref, &rb, &ra, &rt)) return *why = reference, 0;
    v->torsion = torsion - rt;
  } else {
    ref->vk->torsion = torsion - v->torsion;
  }
  return 1;
}

// Pushes the term switches and leaves only the tether term on; the
// minimisation redraw is off meanwhile. Both come back at the end.
class TetherTermOnly {
public:
  TetherTermOnly() : redraw_(sh->minrd) {
    pushTerms(sh->terms);
    for (int k = 0; k < TERMS_SWITCHED; k++) sh->terms[k].active = 0;
    sh->terms[TM_TZ].active = 1;
    sh->minrd = 0;
  }
  ~TetherTermOnly() {
    popTerms(sh->terms);
    sh->minrd = redraw_;
  }
  TetherTermOnly(const TetherTermOnly&) = delete;
  TetherTermOnly& operator=(const TetherTermOnly&) = delete;

private:
  unsigned char redraw_;
};

// The variable-tree table cut after the entry of one atom: the window
// ends there, the next entry's atom and the tree order's link to it are
// emptied; the destructor puts everything back and rebuilds the free list.
class WindowCut {
public:
  explicit WindowCut(S_RB* last) : start_(sh->rbli), count_(sh->nrb) {
    const int end = static_cast<int>(last - start_) + 1;
    if (end < count_ && start_[end].first) {
      next_ = &start_[end];
      atom_ = next_->first;
      before_ = atom_->vk ? atom_->vk->orderPrev : nullptr;
      if (before_ && before_->vk) link_ = before_->vk->orderNext;
      next_->first = nullptr;
      if (before_ && before_->vk) before_->vk->orderNext = nullptr;
    }
    sh->nrb = cutCount_ = end < count_ ? end : count_;
    mkFeVa(sh->cuob);
  }
  ~WindowCut() {
    if (atom_) {
      next_->first = atom_;
      if (before_ && before_->vk) before_->vk->orderNext = link_;
    }
    sh->rbli = start_;
    sh->nrb = count_;
    mkFeVa(sh->cuob);
  }
  WindowCut(const WindowCut&) = delete;
  WindowCut& operator=(const WindowCut&) = delete;

  // Hides the first n entries of the cut window (0: none).
  void hide(int n) {
    sh->rbli = start_ + n;
    sh->nrb = cutCount_ - n;
    mkFeVa(sh->cuob);
  }

private:
  S_RB* start_;
  int count_;
  int cutCount_ = 0;
  S_RB* next_ = nullptr;
  S_AT* atom_ = nullptr;
  S_AT* before_ = nullptr;
  S_AT* link_ = nullptr;
};

// The entries before the stretch that ends at atom at: walking from its
// entry to its parent's, the walk stops at the table's first entry or,
// after more than three steps, at an untethered atom.
int stretchOffset(S_AT* at, S_AT** begin) {
  S_RB* table = sh->rbli;
  S_RB* reached = entryOf(at);
  int steps = 0;
  *begin = at;
  if (!reached) return 0;
  for (;;) {
    S_RB* pe = entryOf(up(reached->first));
    if (!pe || pe < table || pe >= reached) return 0;
    if (pe == table) return reached == &table[1] || steps < 3 ? 0 : static_cast<int>(reached - table);
    reached = pe;
    steps++;
    *begin = reached->first;
    if (steps > 3 && !sourced(reached->first)) return static_cast<int>(reached - table);
  }
}

// Gap closing before the backbone atom at, whose predecessors lost their
// source: the stretch up to at is minimised on tethers alone. 0 with
// *why set when a refit fails.
int closeGap(S_AT* at, const char** why) {
  S_RB* last = entryOf(at);
  if (!last || !sh->rbli || last < sh->rbli || last >= sh->rbli + sh->nrb) return 1;
  WindowCut cut(last);
  static const char* const kReasons[3] = {"14", "15", "17"};
  S_AT* a = at;
  for (int k = 0; k < 3; k++) {
    a = up(a);
    if (!a || isOrigin(a) || !a->re) break;
    if (!fitAtom(a, kReasons[k], kReasons[k], why)) return 0;
  }
  // Placing the stretch from the frame renews the bond frames of the
  // entries that are hidden next, which the hidden window places from.
  vkcoat();
  TetherTermOnly terms;
  S_AT* begin = at;
  const int offset = stretchOffset(at, &begin);
  if (settingOn("l_warn")) wrwarn(" Warning> gap: begin = %s end = %s\n", atst(begin), atst(at));
  cut.hide(offset);
  vekminimize(minimizeFlags());
  // The stretch placed again up to the cut: the atoms behind it keep the
  // places setVt1 gave them next to their sources for the fits to come.
  cut.hide(0);
  vkcoat();
  return 1;
}

// Counts of atoms the template added and the open line of [358].
struct Missing {
  int heavy = 0, hydrogens = 0, virtuals = 0;
  const S_RE* reported = nullptr;  // residue of the open [358] line
};

void countMissing(S_AT* a, Missing& m) {
  if (hydrogen(a)) {
    m.hydrogens++;
  } else if (isVirtual(a)) {
    m.virtuals++;
  } else {
    m.heavy++;
    if (!settingOn("l_warn")) return;
    if (m.reported == a->re) {
      wrwarn(",%s", a->name);
    } else {
      wrwarn("%s Warning> [358]: missing heavy atom(s) in  %s  added: %s", "\n", rest(a->re), a->name);
      m.reported = a->re;
    }
  }
}

// An atom the template added: occupancy and B-factor mark it as placed
// without a source, unless it hangs on a sourced atom as a hydrogen or
// on a torsion type that keeps it.
void untetheredAtom(S_AT* a, Missing& m, bool* chain) {
  const S_AT* ref = a->vk->phaseBase;
  if (!sourced(ref)) {
    const bool keep = sourced(up(a)) && residueClass(a) != 11 && (markedTorsion(a) || hydrogen(a));
    if (!keep) {
      a->occ = 0;
      a->bfac = 99.0f;
    }
  }
  if (backbone(a)) *chain = false;
  countMissing(a, m);
}

void reportMissing(const Missing& m) {
  if (!settingOn("l_warn")) return;
  if (m.reported) wrwarn("\n");
  if (!m.hydrogens && !m.virtuals) return;
  char text[160];
  std::string line = " Warning> [359] ";
  if (m.hydrogens) {
    std::snprintf(text, sizeof text, "%d missing hydrogen%s%s", m.hydrogens, m.hydrogens == 1 ? "" : "s",
                  m.virtuals ? " and " : "");
    line += text;
  }
  if (m.virtuals) {
    std::snprintf(text, sizeof text, "%d virtual atom%s", m.virtuals, m.virtuals == 1 ? "" : "s");
    line += text;
  }
  line += " added automatically for residues from vek.res\n";
  wrwarn("%s", line.c_str());
}

// Every atom's variable free state popped (the push of unfixAll undone).
void popFreeStates(S_OB* ob) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk) {
      a->vk->tMask >>= 1;
      a->vk->aMask >>= 1;
      a->vk->bMask >>= 1;
    }
}

// The 1-based places of the object's atoms in its chain, the atom numbers
// the chirality keys take when the source asked for them; made on first
// use, once per fit.
class ChainNumbers {
public:
  explicit ChainNumbers(S_OB* ob) : ob_(ob) {}
  int of(const S_AT* a) {
    if (places_.empty()) {
      int k = 0;
      for (const S_AT* b = obFirstAtom(ob_); b; b = b->next) places_[b] = ++k;
    }
    auto found = places_.find(a);
    return found == places_.end() ? 0 : found->second;
  }

private:
  S_OB* ob_;
  std::unordered_map<const S_AT*, int> places_;
};

const char* parityText(uint32_t stereo) { return stereo & 4 ? "even" : "odd"; }

// The chirality of one tethered atom: the source's marks ORed in, then bit
// 2 set from the parity of its first four real neighbours' keys.
void carryChirality(S_AT* a, ChainNumbers& numbers) {
  const S_AT* source = a->vk->tetherTo;
  a->stereo |= source->stereo;
  const uint32_t mark = a->stereo & 3;
  if (mark != 1 && mark != 2) return;
  int key[4] = {0, 0, 0, 0};
  int n = 0;
  for (S_AT** b = a->nb; b && *b && n < 4; b++) {
    if (isVirtual(*b)) continue;
    key[n++] = a->stereo & 0x40 ? numbers.of(*b) : static_cast<int>((*b)->uVal);
  }
  if (!key[0] || !key[1] || !key[2] || !key[3]) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> strange chiral center %s,(%d %d %d %d) skipping\n", atst(a), key[0], key[1], key[2],
             key[3]);
    return;
  }
  const int odd = permIsOdd(key[0], key[1], key[2], key[3]);
  const uint32_t old = a->stereo;
  if (odd) a->stereo &= ~4u;
  else a->stereo |= 4u;
  if (settingOn("l_bug")) {
    wrou(">>> %d %d %d %d %d\n", key[0], key[1], key[2], key[3], odd);
    wrou(">>> old: %s new %s\n", parityText(old), parityText(a->stereo));
  }
}

// Fitting without heavy: atom by atom in chain order, gaps closed on
// tethers, then one tether minimisation, chirality and the tree rebuilt.
bool fitAtomByAtom(S_CONVERT& cv) {
  S_OB* ob = cv.target;
  bool chain = false;
  Missing missing;
  const char* why = nullptr;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    if (up(a) == origin(2)) chain = true;
    if (!placed(a)) {
      untetheredAtom(a, missing, &chain);
      continue;
    }
    if (placed(up(a)) && placed(up(up(a))) && !fitAtom(a, "12", "13", &why)) break;
    // A placed atom without source is one the template added as well.
    if (!sourced(a)) {
      untetheredAtom(a, missing, &chain);
      continue;
    }
    if (backbone(a) && !chain) {
      // The gap's own warning starts on a line of its own.
      if (missing.reported && settingOn("l_warn")) wrwarn("\n");
      missing.reported = nullptr;
      if (!closeGap(a, &why)) break;
      chain = true;
    }
  }
  if (why) {
    if (missing.reported && settingOn("l_warn")) wrwarn("\n");
    std::snprintf(cv.reason, sizeof cv.reason, "%s", why);
    return false;
  }
  setSettingInteger("i_out", missing.heavy);
  reportMissing(missing);
  vkcoat();
  mkFeVa(ob);
  {
    TetherTermOnly terms;
    vekminimize(minimizeFlags());
  }
  for (S_ML* m = ob->firstMol; m; m = m->next) assignPriorities(m, 0);
  ChainNumbers numbers(ob);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (sourced(a)) carryChirality(a, numbers);
  popFreeStates(ob);
  if (!vkge()) {
    std::snprintf(cv.reason, sizeof cv.reason, "broken_vektree");
    return false;
  }
  vkcoat();
  return true;
}

// Frees the variables around a chain break opened at the alpha carbon a.
void freeBreak(S_AT* a) {
  S_AT* p = up(a);
  if (p && p->vk && !isOrigin(p)) {
    for (int k = 0; k < 3; k++) setVarFree(p, k, true);
    if (p->prev && p->prev->vk && named(p->prev, "o")) setVarFree(p->prev, 0, true);
  }
  setVarFree(a, 0, true);
  setVarFree(a, 1, true);
}

double squaredDistance(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

// Fitting with heavy: the saved free states back, chain breaks freed where
// consecutive alpha carbons' sources lie more than 5 A apart, then
// regularisation on the tethers.
bool fitHeavy(S_CONVERT& cv) {
  S_OB* ob = cv.target;
  vkcoat();
  popFreeStates(ob);
  const S_AT* previous = nullptr;
  const S_ML* molecule = nullptr;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk || !a->re) continue;
    if (a->re->ml != molecule) molecule = a->re->ml, previous = nullptr;
    if (!sourced(a) || !named(a, "ca") || residueClass(a) != 0) continue;
    if (previous && squaredDistance(a->vk->tetherTo, previous->vk->tetherTo) > 25) freeBreak(a);
    previous = a;
  }
  if (!vkge()) {
    std::snprintf(cv.reason, sizeof cv.reason, "20");
    return false;
  }
  vkcoat();
  if (!Regularize()) {
    std::snprintf(cv.reason, sizeof cv.reason, "21");
    return false;
  }
  return true;
}

// Tethers kept (self-tethers dropped) with tether, else all dropped.
void settleTethers(S_CONVERT& cv) {
  const bool keep = (cv.flags & KF_tether) != 0;
  int kept = 0;
  for (S_AT* a = obFirstAtom(cv.target); a; a = a->next) {
    if (!a->vk || !a->vk->tetherTo) continue;
    if (!keep || a->vk->tetherTo == a) a->vk->tetherTo = nullptr;
    else kept++;
  }
  if (keep && settingOn("l_info"))
    wrou(" Convert> %d tethers from a_%s. to the original object retained\n", kept, cv.target->name);
}

// "shifted" on atoms more than 0.2 A from their source, "built" on heavy
// atoms that had none; i_2out and r_2out the count and the largest shift.
void tagDeviations(S_OB* ob) {
  int shifted = 0;
  double largest = 0;
  const S_AT* worst = nullptr;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    if (hasSource(a)) {
      const float* p = a->vk->tetherPoint;
      const double dx = a->x - p[0], dy = a->y - p[1], dz = a->z - p[2];
      const double d2 = dx * dx + dy * dy + dz * dz;
      if (d2 <= 0.04) continue;
      set_atom_tag(a, "shifted");
      shifted++;
      if (d2 > largest) largest = d2, worst = a;
    } else if (!hydrogen(a) && !isVirtual(a)) {
      set_atom_tag(a, "built");
    }
  }
  largest = std::sqrt(largest);
  setSettingInteger("i_2out", shifted);
  setSettingReal("r_2out", largest);
  if (shifted && settingOn("l_warn"))
    wrwarn(" Warning> %d atoms (i_out) deviated by more than 0.2A. See Select(a_// \"shifted\"). Maximum deviation "
           "for %s = %.2f\n",
           shifted, atst(worst), largest);
}

// Step 3, after either fitting.
bool finish(S_CONVERT& cv, const void* scratchMark) {
  S_OB* ob = cv.target;
  if (cv.matched > 0) {
    const double w = settingReal("tzWeight", 1.0);
    const double e = std::fmax(sh->terms[TM_TZ].val, 0);
    const double rms = w > 0 ? std::sqrt(e / (cv.matched * w)) : 0;
    setSettingReal("r_out", rms);
    if (rms > 1 && settingOn("l_warn"))
      wrwarn(" Warning> [437] rmsd of a_%s. from the source too high %.2f (stored in r_out). Increase mncalls and "
             "retry\n",
             ob->name, rms);
  }
  if (scratchMark && isbfmain(scratchMark)) bfree(scratchMark);
  if (!mkssbo(ob, -2, -2, true, false, 116)) return false;
  settleTethers(cv);
  tagDeviations(ob);
  freeBond(ob);
  if (cv.flags & KF_graphic) gf_ascend(1, ob);
  return vkzzob(ob, KF_link) != 0;
}

}  // namespace convertfit

bool convertFit(S_CONVERT& cv) {
  cv.reason[0] = 0;
  if (!sh || !cv.target || !sh->terms || !sh->originAtoms) return false;
  const void* scratchMark = sh->scratchTop;
  sh->cuob = cv.target;
  if ((!sh->rbli || sh->rbob != cv.target) && !vkge()) {
    std::snprintf(cv.reason, sizeof cv.reason, "broken_vektree");
    return false;
  }
  const bool fitted = cv.flags & KF_heavy ? convertfit::fitHeavy(cv) : convertfit::fitAtomByAtom(cv);
  if (!fitted) return false;
  return convertfit::finish(cv, scratchMark);
}
