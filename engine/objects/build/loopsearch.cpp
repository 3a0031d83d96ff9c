// The loop-database scan of a loop of the current object (searchOneLoop):
// screening windows by anchor distances, the weighted anchor fit, the
// backbone-angle screen, applying a window to the model, candidate lists
// and conformations (closed onto their anchors by looprefine.cpp);
// registering a loop with its candidates (searchLoops),
// the random loop move of the Monte Carlo search (mcLoopStep) and the
// backbone angles of decoded residues.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/loopclose.h"
#include "engine/objects/build/loopdb.h"
#include "engine/objects/build/looprefine.h"
#include "engine/objects/build/looptable.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/random.h"
#include "engine/util/vkalloc.h"

namespace loopsearch {

const double kDeg = 57.29577951308232;

inline bool named(const S_AT* a, const char* name) { return a && !std::strcmp(a->name, name); }
inline S_AT* up(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

// Tree steps from C-out back to C-in (3 per loop residue), or -1 when C-in
// is not reached.
inline int loopSteps(const S_AT* cout, const S_AT* cin) {
  int steps = 0;
  for (const S_AT* a = cout; a; a = up(a), steps++)
    if (a == cin) return steps;
  return -1;
}

// The letters of the residues from C-in's to C-out's, at most size - 1.
inline void loopSequence(const S_AT* cin, const S_AT* cout, char* seq, int size) {
  int k = 0;
  for (const S_RE* r = cin->re; r && k < size - 1; r = r->next) {
    char c = r->rety ? r->rety->code : 'X';
    seq[k++] = std::isalpha(static_cast<unsigned char>(c)) ? c : 'X';
    if (r == cout->re) break;
  }
  seq[k] = 0;
}

inline void move(const double* rm, const double* p, double* q) {
  for (int i = 0; i < 3; i++) q[i] = rm[4 * i] * p[0] + rm[4 * i + 1] * p[1] + rm[4 * i + 2] * p[2] + rm[4 * i + 3];
}
inline void setPos(S_AT* a, const double* p) { a->x = p[0], a->y = p[1], a->z = p[2]; }
inline double sq(const double* a, const double* b) {
  double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// The dihedral a-b-c-d in degrees, -1001 when it cannot be computed.
inline double dihedral(const double* a, const double* b, const double* c, const double* d) {
  double bond, angle, torsion;
  if (!xyztoad(a, b, c, d, &bond, &angle, &torsion)) return -1001;
  return torsion * kDeg;
}
inline void atomPos(const S_AT* a, double* p) { p[0] = a->x, p[1] = a->y, p[2] = a->z; }

// What one scan works with.
struct Scan {
  S_AT *cin, *cout, *oin, *oout, *caout;
  int n, six;
  char seq[LPDB_BUFFER + 2];
  double q[9];               // reference squared distances
  double qp[6][3];           // query points
  double anchor[3][3];       // C-in, CA-out and C-out where the scan found them
  unsigned long long mode;
};

// The angle screen of step c: 1 when every position passes.
inline bool anglesPass(const Scan& sc, const S_LPWALK& w, int s, const double* rm) {
  for (int k = 0; k <= sc.n; k++) {
    char letter = sc.seq[k];
    if (letter == 'G') continue;
    const double* r = w.res[s + k];
    double phi, psi;
    bool testPsi = true;
    if (k == 0) {
      phi = sc.cin->vk->torsion * kDeg;
      psi = FirstPsi(rm, w.res[s + 1], sc.cin);
    } else {
      phi = Phi(r);
      if (k < sc.n) {
        psi = Psi(r);
      } else {
        testPsi = sc.six && sc.oout->next;
        psi = testPsi ? LastPsi(rm, r, sc.cout) : 0;
      }
    }
    if (letter == 'P') {
      if (std::fabs(phi + 68) > 15) return false;
    } else if (phi > 0 && testPsi && psi < 0) {
      return false;
    }
  }
  return true;
}

// Which internal coordinates measure takes from the positions.
enum Measured { MEASURE_ALL, MEASURE_FREE, MEASURE_TORSIONS };

// Measures the internal coordinates of a from its positions: all of them,
// the free ones, or only a free torsion.
inline void measure(S_AT* a, Measured what) {
  S_AT* p = up(a);
  S_AT* g = up(p);
  S_AT* gg = up(g);
  if (!a->vk || !p || !g || !gg) return;
  double bond = a->vk->bond, angle = a->vk->angle, torsion = a->vk->torsion;
  if (!cotoad(gg, g, p, a, &bond, &angle, &torsion)) return;
  const bool all = what == MEASURE_ALL, lengths = what != MEASURE_TORSIONS;
  if (lengths && (all || (a->vk->bMask & 1))) a->vk->bond = bond;
  if (lengths && (all || (a->vk->aMask & 1))) a->vk->angle = angle;
  if (all || (a->vk->tMask & 1)) {
    // A phase angle stays relative to its torsion master.
    S_AT* m = a->vk->phaseBase;
    if (a->vk->tKind == 0 && m && m != a && m->vk) {
      double mb, ma, mt = m->vk->torsion;
      if (up(m) && up(up(m)) && up(up(up(m))) && cotoad(up(up(up(m))), up(up(m)), up(m), m, &mb, &ma, &mt))
        torsion -= mt;
    }
    // A loop to be closed gets planar peptide bonds, cis or trans as the
    // window has them: at the loop's ends omega is measured across atoms
    // of the model and of the window, and the closure keeps omega fixed.
    if (what == MEASURE_TORSIONS && a->vk->tKind != 0 && !std::strncmp(a->vk->tName, "omg", 3))
      torsion = std::fabs(torsion) > 1.5707963267948966 ? 3.141592653589793 : 0;
    a->vk->torsion = torsion;
  }
}

// A loop to be closed takes the bond lengths and angles that the window
// has between its own atoms: those of the model may join a gap's far end
// across the gap. Bonds and angles that reach C-in stay the model's unless
// its bond from C-in to the next N is no peptide bond but a gap's span (an
// N copied from the template across a deletion); then they are taken with
// C-in at the window's place, where it stands while this is measured, and
// CA-in at the window's alpha carbon. CA-out takes them from the window's
// alpha carbon in its place.
inline void windowShape(const Scan& sc, S_AT* a, const double* caOutWindow, const double* caInWindow, bool gapAtCin) {
  if (a == sc.cout || !a->vk) return;
  S_AT* p = up(a);
  S_AT* g = up(p);
  S_AT* gg = up(g);
  if (!p || !g || !gg || (p == sc.cin && !gapAtCin)) return;
  double at[3], pp[3], gp[3], ggp[3];
  if (a == sc.caout) std::memcpy(at, caOutWindow, sizeof at);
  else atomPos(a, at);
  atomPos(p, pp), atomPos(gg, ggp);
  if (p == sc.cin) std::memcpy(gp, caInWindow, sizeof gp);
  else atomPos(g, gp);
  double bond, angle, torsion;
  if (!xyztoad(ggp, gp, pp, at, &bond, &angle, &torsion)) return;
  a->vk->bond = bond;
  if (g != sc.cin || gapAtCin) a->vk->angle = angle;
}

// Whether the model's bond from C-in to the loop's first N spans a gap:
// more than 0.2 Angstrom off a peptide bond's 1.33.
inline bool gapAtCin(const Scan& sc) {
  S_AT* n = sc.cout;
  while (n && up(n) != sc.cin) n = up(n);
  return n && n->vk && std::fabs(n->vk->bond - 1.33) > 0.2;
}

// Step e and f: the window's fitted backbone onto the loop.
inline void applyWindow(const Scan& sc, const S_LPWALK& w, int s, const double* rm) {
  bool bug = settingOn("l_bug");
  if (bug) wrou(" >>> xi's = ");
  // A loop to be closed (refineLoop) keeps C-in and its O where they are:
  // C-in is an anchor, and the window's own place for it carries the error
  // of the fit. They take the window's places only while the loop's
  // torsions are measured, so that the peptide bond after C-in is measured
  // within the window.
  const bool refine = sc.mode & LPSM_REFINE;
  double cinAt[3], oinAt[3];
  atomPos(sc.cin, cinAt), atomPos(sc.oin, oinAt);
  double p[3];
  int k = sc.n;
  for (S_AT* a = up(sc.caout); a; a = up(a)) {
    bool isC = named(a, "c") || named(a, "vtc");
    if (isC) k--;
    if (k < 0) break;
    const double* r = w.res[s + k];
    if (named(a, "n")) {
      move(rm, r, p), setPos(a, p);
    } else if (named(a, "ca") || named(a, "vtca")) {
      move(rm, r + 3, p), setPos(a, p);
      // The database chi1 on the side chain of a non-proline residue.
      if (w.R > 13 && sc.seq[k] != 'P' && r[12] >= -3.141592653589793 && r[12] <= 3.141592653589793) {
        for (S_AT** b = a->nb; b && *b; b++) {
          if (!named(*b, "cb")) continue;
          for (S_AT** g = (*b)->nb; g && *g; g++)
            if ((*g)->vk && (*g)->vk->parent == *b && (*g)->vk->tKind == 1) {
              (*g)->vk->torsion = r[12];
              if (bug) wrou(" %c  %f ", sc.seq[k], r[12] * kDeg);
            }
        }
      }
    } else if (isC) {
      move(rm, r + 6, p), setPos(a, p);
      if (named(a->next, "o")) move(rm, r + 9, p), setPos(a->next, p);
    }
    if (a == sc.cin) break;
  }
  if (bug) wrou(" <<<<\n");
  // A loop to be closed (refineLoop) takes only the window's torsions: its
  // bond lengths and angles stay the model's, where the fitted window's
  // would stretch the bonds that join it to the anchors.
  const Measured what = refine ? MEASURE_TORSIONS : sc.mode & LPSM_KEEPNEXT ? MEASURE_FREE : MEASURE_ALL;
  double caOutWindow[3], caInWindow[3];
  move(rm, w.res[s + sc.n] + 3, caOutWindow);
  move(rm, w.res[s] + 3, caInWindow);
  const bool gap = refine && gapAtCin(sc);
  for (S_AT* a = sc.cout; a; a = up(a)) {
    if (refine && a == sc.cin) break;
    measure(a, what);
    if (refine) windowShape(sc, a, caOutWindow, caInWindow, gap);
    if ((named(a, "c") || named(a, "vtc")) && named(a->next, "o")) measure(a->next, what);
    if (a == sc.cin) break;
  }
  if (refine) setPos(sc.cin, cinAt), setPos(sc.oin, oinAt);
}

// The checks of step 1; 1 when the loop is sound.
inline int setUp(Scan* sc, S_AT* cin, S_AT* cout) {
  sc->cin = cin;
  sc->oin = cin ? cin->next : nullptr;
  if (!named(sc->oin, "o")) return wrer("[1881] vek-absurd in searchOneLoop O in");
  S_AT* cain = up(cin);
  if (!named(cain, "ca") && !named(cain, "vtca")) return wrer("[1882] can't find first Calpha in searchOneLoop");
  if (!named(cout, "c") && !named(cout, "vtc")) {
    if (settingOn("l_warn")) wrwarn(" Warning> strange C out: %s\n", atst(cout));
    S_AT* a = cout->next;
    while (a && a->re == cout->re && !named(a, "c")) a = a->next;
    if (!a || a->re != cout->re) return wrer("[1898] vek-absurd in searchOneLoop C out");
    cout = a;
  }
  sc->cout = cout;
  sc->oout = named(cout->next, "o") ? cout->next : nullptr;
  sc->six = sc->oout != nullptr;
  sc->caout = up(cout);
  if (!named(sc->caout, "ca")) return wrer("[1885] vek-absurd in searchOneLoop CA out");
  int steps = loopSteps(cout, cin);
  if (sc->caout == cin || steps <= 0 || steps % 3)
    return wrer("[1886] vek-absurd in searchOneLoop backbone corrupted");
  sc->n = steps / 3;
  if (sc->n > LPDB_MAX_LOOP) return wrer("[1902] loop too long (>%d residues)", 510);
  return 1;
}

// Grows the candidate list by 10,000 entries; 1, or 0 after the message.
inline int growList(S_LPCAND** list, int* size, const char* message) {
  S_LPCAND* grown = static_cast<S_LPCAND*>(std::realloc(*list, sizeof(S_LPCAND) * static_cast<size_t>(*size + 10000)));
  if (!grown) return wrer("%s", message);
  *list = grown;
  *size += 10000;
  return 1;
}

}  // namespace loopsearch

double Phi(const double* res) {
  return loopsearch::dihedral(res - 14 + 6, res, res + 3, res + 6);
}

double Psi(const double* res) {
  return loopsearch::dihedral(res, res + 3, res + 6, res + 14);
}

double FirstPsi(const double* rm, const double* p, const S_AT* c) {
  using namespace loopsearch;
  S_AT* ca = up(c);
  S_AT* n = up(ca);
  if (!ca || !n) return -1001;
  double a[3], b[3], d[3], np[3];
  atomPos(n, a), atomPos(ca, b), atomPos(c, d);
  move(rm, p, np);
  return dihedral(a, b, d, np);
}

double LastPsi(const double* rm, const double* p, const S_AT* c) {
  using namespace loopsearch;
  S_AT* ca = up(c);
  const S_AT* two = c->next ? c->next->next : nullptr;
  if (!ca || !two) return 0;
  double np[3], b[3], d[3], t[3];
  move(rm, p, np);
  atomPos(ca, b), atomPos(c, d), atomPos(two, t);
  return dihedral(np, b, d, t);
}

int searchOneLoop(S_AT* cin, S_AT* cout, int count, unsigned long long mode, S_LPCAND** out, double* best,
                  double threshold) {
  using namespace loopsearch;
  std::unique_ptr<Scan> sc(new Scan);
  sc->mode = mode;
  if (!setUp(sc.get(), cin, cout)) return -1;
  cout = sc->cout;
  const int n = sc->n;
  const bool apply = mode & LPSM_APPLY;
  if (apply && !(mode & LPSM_KEEPNEXT)) {
    int i = RecognizeLoop(cout, cin);
    if (i >= 0) setPos(sc->oin, loopArray()[i].oxyz);
  }
  loopSequence(cin, cout, sc->seq, sizeof sc->seq);
  // Query points: out-points CA, C, O of the last residue, in-points of C-in's.
  S_AT* qa[6] = {sc->caout, cout, sc->oout, up(cin), cin, sc->oin};
  const int np = sc->six ? 6 : 4, half = np / 2;
  const int order[6] = {0, 1, 2, 3, 4, 5}, order4[4] = {0, 1, 3, 4};
  const int* use = sc->six ? order : order4;
  double* qptr[6];
  for (int i = 0; i < np; i++) atomPos(qa[use[i]], sc->qp[i]), qptr[i] = sc->qp[i];
  S_AT* anchors[3] = {cin, sc->caout, cout};
  for (int i = 0; i < 3; i++) atomPos(anchors[i], sc->anchor[i]);
  for (int i = 0; i < half; i++)
    for (int j = 0; j < half; j++) {
      double d = sq(sc->qp[i], sc->qp[half + j]);
      sc->q[i * half + j] = d < 0.01 ? 0.01 : d;
    }
  S_LPCAND* list = nullptr;
  int nlist = 0, size = 0;
  if ((mode & LPSM_COLLECT) && !growList(&list, &size, "[1888] Not enough memory in searchOneLoop")) return -1;
  if (!ensureLoopDatabase()) {
    free(list);
    return -1;
  }
  double weights[6];
  for (int i = 0; i < np; i++) weights[i] = (use[i] % 3 == 2) ? 1 : 50;

  std::unique_ptr<S_LPWALK> w(new S_LPWALK);
  lpdbStart(w.get(), 0, n);
  if (apply) {
    int R = 12;
    if (count < 0 || count >= w->len || !lpdbLocate(w->buf, w->len, count, &R)) return -1;
    // The record of the entry anchor, R + 2 in front of the window's offset.
    lpdbStart(w.get(), count - (R + 2), n);
    w->R = R;
  } else {
    *best = 9998.0001;
  }
  double T = 99.99;
  int stored = 0, result = 1, groupBase = 0;
  char lastCode[5] = {0}, lastChain = 0;
  int lastTotal = 0;
  bool applied = false;
  for (int st;;) {
    std::memcpy(lastCode, w->code, 5), lastChain = w->chain, lastTotal = w->total;
    if ((st = lpdbStep(w.get())) == 0) break;
    if (st < 0) {
      free(list);
      wrer("[1893] in searchOneLoop (loop-file %s)", settingText("LIBRARY.lps"));
      return -1;
    }
    if (apply && st == 2) return -1;  // the window would run into the next chain
    if (sh->userInterrupt) break;
    if (st == 2) {
      bool same = !std::memcmp(lastCode, w->code, 4) && lastChain == w->chain && w->chains > 1;
      groupBase = same ? groupBase + lastTotal : 0;
      continue;
    }
    if (w->count - 1 < n) continue;
    const int s = w->count - 1 - n;
    const double* re = w->res[s + n];
    const double* rs = w->res[s];
    const double* dbp[6] = {re + 3, re + 6, re + 9, rs + 3, rs + 6, rs + 9};
    double* dptr[6];
    for (int i = 0; i < np; i++) dptr[i] = const_cast<double*>(dbp[use[i]]);
    if (!apply) {
      if ((mode & LPSM_SKIPSELF) && w->total == n + 1 && !std::memcmp(w->seq, sc->seq, static_cast<size_t>(n + 1)))
        continue;
      double S = 0;
      for (int i = 0; i < half; i++)
        for (int j = 0; j < half; j++) {
          double c = sq(dptr[i], dptr[half + j]), q = sc->q[i * half + j];
          S += (c - q) * (c - q) / q;
        }
      if (!(S < T)) continue;
      T = S > 36.0 ? S : 36.0;
    }
    double rm[16], dev;
    if (!superd(qptr, dptr, weights, np, rm, &dev)) {
      wrer("[1890] in super!");
      continue;
    }
    const double rmsd = std::sqrt(dev > 0 ? dev : 0);
    if (!apply) {
      if (!anglesPass(*sc, *w, s, rm)) continue;
      if (mode & LPSM_COLLECT) {
        if (rmsd < 2 * *best || rmsd < threshold) {
          if (nlist >= size && !growList(&list, &size, "[1891] Not enough memory in searchOneLoop")) {
            free(list);
            return -1;
          }
          int off = static_cast<int>(w->pos - static_cast<long long>(w->R + 2) * n);
          list[nlist++] = S_LPCAND{off, rmsd, 0, 0, nullptr, nullptr};
        }
      }
      if (mode & LPSM_STACK) {
        if (rmsd > threshold) continue;
      } else if (!(rmsd < *best)) {
        continue;
      }
    }
    applyWindow(*sc, *w, s, rm);
    if (apply) {
      if (mode & LPSM_KEEPNEXT) {
        S_AT* m = sc->oout && sc->oout->vk && sc->oout->vk->tKind == 0 ? sc->oout->vk->phaseBase : nullptr;
        if (m && m != sc->oout && m->vk) {
          measure(m, MEASURE_ALL);
          m->vk->torsion -= sc->oout->vk->torsion;
        }
      } else {
        // A window applied for good is closed onto the anchors as the
        // stored loops are.
        if ((mode & LPSM_REFINE) && !refineLoop(cin, cout, sc->anchor)) break;
        AddAtoms(cin, cout);
        LoopEnEst(cout, cin);
      }
      applied = true;
      break;
    }
    *best = rmsd;
    if (mode & LPSM_STACK) {
      if (!(mode & LPSM_REFINE)) {
        AddAtoms(cin, cout);
        AdjustO(sc->oin);
      } else if (!refineLoop(cin, cout, sc->anchor)) {
        result = 0;
        break;
      }
      if (mode & LPSM_TAG) {
        long long p = groupBase + (w->total - 1 - n) + 1;
        setSettingInteger("grid4Dlayer", w->chains + (static_cast<long long>(n) << 27) + (p << 16));
      }
      if (!storeConf(sh->ak, -1, 0)) {
        result = 0;
        break;
      }
      if (++stored > count) {
        if (settingOn("l_warn")) wrwarn(" Warning> more than %d loops found, search interrupted\n", count);
        break;
      }
    }
  }
  if (apply) return applied ? 1 : -1;
  if (mode & LPSM_COLLECT) {
    qsort(list, static_cast<size_t>(nlist), sizeof(S_LPCAND), cmpr);
    if (out) *out = list;
    else free(list);
    return nlist;
  }
  if (mode & LPSM_STACK) {
    if (!result) return 0;
    if (settingOn("l_info"))
      wrou(" Info> %d chains searched and %d loop conformations found and stored in the stack\n", w->chains, stored);
    return stored;
  }
  return result;
}

int searchLoops(S_AT* cin, S_AT* cout, int registerOnly, double threshold) {
  using namespace loopsearch;
  if (sh->userInterrupt) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [196] (interrupted) skipping searchLoops for %s:%d\n", rest(cin->re), cout->re->number);
    sh->userInterrupt = 0;
    return 1;
  }
  if (!cout || !cout->vk) return wrer("[1879] vek-absurd in searchLoops !vek");
  if (!named(cin, "c")) return wrer("[1880] vek-absurd in searchLoops C in");
  if (!named(cin->next, "o")) return wrer("[1881] vek-absurd in searchLoops O in");
  if (!named(cout, "c")) {
    S_AT* a = cout->next;
    while (a && a->re == cout->re && !named(a, "c")) a = a->next;
    if (!a || a->re != cout->re) return wrer("[1883] vek-absurd in searchLoops C out");
    cout = a;
  }
  int steps = loopSteps(cout, cin);
  if (steps < 0 || steps % 3) wrer("[1886] vek-absurd in searchLoops backbone corrupted");
  int nres = steps / 3;
  if (nres > LPDB_MAX_LOOP) return wrer("[1889] loop too long (>%d residues)", 510);
  S_LOOPTAB* table = loopTable();
  if (!table) return 0;
  const bool info = settingOn("l_info");
  const char ins = cout->re->ins ? cout->re->ins : ' ';
  int i = RecognizeLoop(cout, cin);
  S_LOOP* lp;
  if (i < 0) {
    if (table->nloops >= LOOP_MAX) return wrer("[1887] Search Loops: Max number of Loops exceeded");
    S_LPCAND* one = NNEW0(S_LPCAND, 1);
    if (!one) return 0;
    lp = &table->loops[table->nloops++];
    std::memset(lp, 0, sizeof *lp);
    lp->atin = cin, lp->atout = cout, lp->nres = nres;
    atomPos(cin->next, lp->oxyz);
    *one = S_LPCAND{0, 100, 100, 0, nullptr, nullptr};
    lp->cand = one, lp->ncand = 1;
    if (info) wrou(" Info> loop %s:%d%c \n", rest(cin->re), cout->re->number, ins);
    if (registerOnly) return 1;
  } else {
    lp = &table->loops[i];
    setPos(cin->next, lp->oxyz);
    lp->nres = nres;
  }
  S_LPCAND* list = nullptr;
  double best = 0;
  int found = searchOneLoop(cin, cout, 0, LPSM_COLLECT, &list, &best, threshold);
  if (found < 0) return 0;
  if (found > 0) {
    double cut = 2 * best > threshold ? 2 * best : threshold;
    lp->rmsd = cut;
    int first = 0;
    while (first < found && list[first].rmsd > cut) first++;
    S_LPCAND* kept = NNEW(S_LPCAND, found - first);
    if (!kept) {
      free(list);
      return wrer("[1892] Not enough memory in searchLoops");
    }
    for (int k = first; k < found; k++) kept[k - first] = S_LPCAND{list[k].off, list[k].rmsd, list[k].ener, 0, nullptr, nullptr};
    free(list);
    freeCandidates(lp);
    lp->cand = kept, lp->ncand = found - first;
    if (info) wrou(" Info> loop %s:%d%c ", rest(cin->re), cout->re->number, ins);
    return 1;
  }
  free(list);
  S_LPCAND* one = NNEW0(S_LPCAND, 1);
  if (!one) return 0;
  *one = S_LPCAND{0, 100, 100, 0, nullptr, nullptr};
  freeCandidates(lp);
  lp->cand = one, lp->ncand = 1;
  if (info) wrou(" Info> loop %s:%d%c No variants found ", rest(cin->re), cout->re->number, ins);
  return 1;
}

namespace loopsearch {

S_AT* inResidue(S_RE* r, const char* a, const char* b) {
  for (S_AT* x = r ? r->firstAtom : nullptr; x && x->re == r; x = x->next)
    if (named(x, a) || (b && named(x, b))) return x;
  return nullptr;
}

}  // namespace loopsearch

int mcLoopStep(S_RE* first, S_RE* last) {
  using namespace loopsearch;
  S_AT* cain = inResidue(first, "ca", "vtca");
  S_AT* cin = inResidue(first, "c", "vtc");
  S_AT* oin = inResidue(first, "o", nullptr);
  S_AT* caout = inResidue(last, "ca", nullptr);
  S_AT* cout = inResidue(last, "c", nullptr);
  S_AT* oout = inResidue(last, "o", nullptr);
  if (!oin) return wrer("[1881] vek-absurd in mcLoopStep O in");
  if (!cain) return wrer("[1881] vek-absurd in mcLoopStep Ca in");
  if (!cin) return wrer("[1898] vek-absurd in mcLoopStep C in");
  if (!oout) return wrer("[1881] vek-absurd in mcLoopStep O ou");
  if (!caout) return wrer("[1881] vek-absurd in mcLoopStep Ca ou");
  if (!cout) return wrer("[1898] vek-absurd in mcLoopStep C ou");
  int steps = loopSteps(cout, cin);
  if (steps <= 0 || steps % 3) {
    wrer("[1886] vek-absurd in searchOneLoop backbone corrupted");
    return -1;
  }
  char seq[LPDB_BUFFER + 2];
  loopSequence(cin, cout, seq, sizeof seq);
  S_AT* six[6] = {caout, cout, oout, cain, cin, oin};
  double pts[6][3];
  for (int i = 0; i < 6; i++) atomPos(six[i], pts[i]);
  S_LPIXET** matches = nullptr;
  int m = findLoopMatches(pts, seq, &matches);
  if (m <= 0) return 0;
  if (settingOn("l_info")) wrou(">>>>> Found %d loop candidates\n", m);
  const S_LPIXET* pick = matches[iirnnu(0, m)];
  double best = 0;
  searchOneLoop(cin, cout, pick->off, LPSM_APPLY | LPSM_KEEPNEXT, nullptr, &best, 0);
  vkcoat();
  for (int i = 0; i < 6; i++) atomPos(six[i], pts[i]);
  findLoopMatches(pts, seq, nullptr);
  free(matches);
  return 1;
}
