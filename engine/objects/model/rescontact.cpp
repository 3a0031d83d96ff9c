// Residue contact areas (clContact): each residue's surface dots that its
// own atoms leave exposed, and how many of them each nearby residue
// covers, over the shell's first unit-sphere dot set. The covered areas
// fill a residue-by-residue matrix or, for two matching structures, their
// differences become one score; the strongest contacts go to s_out.
#include "engine/objects/model/rescontact.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/build/objnames.h"  // rest, atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // fnNextAtom, residueAtoms
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // fnimnaValue, settingReal
#include "engine/shell/interp/tempvals.h"   // mkbfmt
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"    // free_mt
#include "engine/shell/vars/vkvars.h"
#include "engine/util/unitsphere.h"
#include "engine/util/vkalloc.h"  // new_mt, msncpy

namespace rescontact {

const double kFourPi = 12.566370614359172;
const size_t kMaxAtoms = 30;  // selected atoms of a measured residue
const double kNear2 = 400;    // reference atoms closer than 20 A
const double kShown = 10;     // cells above this go to the report
const size_t kReserve = 40;   // report bytes kept free after each line

// A counted atom: centre, expanded radius, its square and the area one of
// its dots stands for.
struct Ball {
  double p[3];
  double r, r2, dot;
};

// A residue of a selection: a run of consecutive selected atoms.
struct Residue {
  S_RE* re;
  const S_AT* ref;           // reference atom of the 20 A cut
  std::vector<S_AT*> atoms;  // the selected atoms
  std::vector<Ball> balls;   // the counted ones among them
};
typedef std::vector<Residue> Residues;

// The dot template: n unit vectors, four floats apart.
struct Dots {
  const float* u;
  int n;
};

// Radius of an atom by the first letter of its name; 0 for atoms that are
// not counted (hydrogens, metals, ...).
double radiusOf(const S_AT* a) {
  switch (a->name[0]) {
    case 'c':
      return 1.9;
    case 'n':
      return 1.7;
    case 'o':
      return 1.4;
    case 's':
      return 1.8;
    default:
      return 0;
  }
}

// The reference atom of a residue: its label atom, else its first atom,
// else the first selected one.
const S_AT* referenceOf(const S_RE* re, const S_AT* first) {
  if (re->labelAtom && re->labelAtom->re == re) return re->labelAtom;
  const S_AT* a = residueAtoms(re);
  return a ? a : first;
}

// The residues of the slot in selection order.
Residues residuesOf(int slot, double probe, int nDots) {
  Residues list;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
    if (list.empty() || list.back().re != a->re) list.push_back(Residue{a->re, referenceOf(a->re, a), {}, {}});
    Residue& r = list.back();
    r.atoms.push_back(a);
    const double radius = radiusOf(a);
    if (radius <= 0) continue;
    const double big = radius + probe;
    r.balls.push_back(Ball{{a->x, a->y, a->z}, big, big * big, kFourPi * big * big / nDots});
  }
  return list;
}

double distance2(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

bool near(const Residue& x, const Residue& y) {
  const double a[3] = {x.ref->x, x.ref->y, x.ref->z}, b[3] = {y.ref->x, y.ref->y, y.ref->z};
  return distance2(a, b) < kNear2;
}

// The balls of `of` that can bury a dot of b (spheres that overlap).
void overlapping(const Ball& b, const std::vector<Ball>& of, const Ball* self, std::vector<const Ball*>* found) {
  found->clear();
  for (const Ball& c : of) {
    if (&c == self) continue;
    const double reach = b.r + c.r;
    if (reach * reach > distance2(b.p, c.p)) found->push_back(&c);
  }
}

// Whether dot k of b lies strictly inside one of the candidate balls;
// *last, the ball that buried the previous dot, is tried first and
// updated.
bool buried(const Ball& b, const Dots& d, int k, const std::vector<const Ball*>& cands, const Ball** last) {
  const float* u = d.u + 4 * k;
  const double q[3] = {b.p[0] + b.r * u[0], b.p[1] + b.r * u[1], b.p[2] + b.r * u[2]};
  if (*last && distance2(q, (*last)->p) < (*last)->r2) return true;
  for (const Ball* c : cands)
    if (c != *last && distance2(q, c->p) < c->r2) {
      *last = c;
      return true;
    }
  return false;
}

// Marks the dots of x's balls that x's own atoms leave exposed (one byte
// per dot, ball after ball). 1, or 0 after [1779].
int exposure(const Residue& x, const Dots& d, std::vector<unsigned char>* flags) {
  if (x.atoms.size() > kMaxAtoms) return wrer("[1779] too many atoms in residue %s", rest(x.re));
  std::vector<const Ball*> cands;
  for (size_t i = 0; i < x.balls.size(); i++) {
    const Ball& b = x.balls[i];
    overlapping(b, x.balls, &b, &cands);
    unsigned char* f = flags->data() + i * static_cast<size_t>(d.n);
    const Ball* last = nullptr;
    for (int k = 0; k < d.n; k++) f[k] = !buried(b, d, k, cands, &last);
  }
  return 1;
}

// The area of x's exposed dots that the balls of y bury.
double covered(const Residue& x, const std::vector<unsigned char>& flags, const Residue& y, const Dots& d,
               std::vector<const Ball*>* cands) {
  double z = 0;
  for (size_t i = 0; i < x.balls.size(); i++) {
    const Ball& b = x.balls[i];
    overlapping(b, y.balls, nullptr, cands);
    if (cands->empty()) continue;
    const unsigned char* f = flags.data() + i * static_cast<size_t>(d.n);
    const Ball* last = nullptr;
    int n = 0;
    for (int k = 0; k < d.n; k++)
      if (f[k] && buried(b, d, k, *cands, &last)) n++;
    z += n * b.dot;
  }
  return z;
}

// The area of x that y covers; 0 for x itself or a residue beyond the cut.
double contact(const Residue& x, const std::vector<unsigned char>& flags, const Residue& y, const Dots& d,
               std::vector<const Ball*>* cands) {
  if (x.re == y.re || !near(x, y)) return 0;
  return covered(x, flags, y, d, cands);
}

// One side of a pass: the residues measured and those that cover them.
struct Side {
  const Residues* covered;
  const Residues* covering;
};

// One direction: each residue of s1.covered against every residue of
// s1.covering, adding half of each covered area to the pair's cell (rows
// are the covered residues when coveredRows) and the whole to *total.
// With s2 (difference mode) structure 2's matching residues are measured
// alongside and their areas subtracted. 1, or 0 after [1779].
int direction(const Side& s1, const Side* s2, bool coveredRows, const Dots& d, S_VAMT* m, double* total) {
  const size_t room = kMaxAtoms * static_cast<size_t>(d.n);
  std::vector<unsigned char> f1(room), f2(s2 ? room : 0);
  std::vector<const Ball*> cands;
  for (size_t k = 0; k < s1.covered->size(); k++) {
    const Residue& x1 = (*s1.covered)[k];
    if (!exposure(x1, d, &f1)) return 0;
    if (s2 && !exposure((*s2->covered)[k], d, &f2)) return 0;
    for (size_t l = 0; l < s1.covering->size(); l++) {
      const double z1 = contact(x1, f1, (*s1.covering)[l], d, &cands);
      const double z2 = s2 ? contact((*s2->covered)[k], f2, (*s2->covering)[l], d, &cands) : 0;
      if (z1 == 0 && z2 == 0) continue;
      *total += z1 + z2;
      float& cell = coveredRows ? m->mt[k][l] : m->mt[l][k];
      cell += static_cast<float>((z1 - z2) / 2);
    }
  }
  return 1;
}

// Structure 2 must match structure 1 residue by residue and atom by atom:
// 1, or 0 after the empty message or the first unmatched atom's.
int matching(const Residues& a, const Residues& b, const char* empty, const char* firstMore, const char* secondMore) {
  if (a.empty() || b.empty()) return wrer("%s", empty);
  for (size_t k = 0; k < a.size() || k < b.size(); k++) {
    const size_t na = k < a.size() ? a[k].atoms.size() : 0;
    const size_t nb = k < b.size() ? b[k].atoms.size() : 0;
    if (na > nb) return wrer(firstMore, atst(a[k].atoms[nb]));
    if (nb > na) return wrer(secondMore, atst(b[k].atoms[na]));
  }
  return 1;
}

// M_out as a zeroed rows x columns matrix; null when it could not be had.
S_VAMT* systemMatrix(int rows, int cols) {
  int type = 0;
  S_VAMT* m = static_cast<S_VAMT*>(fnimnaValue("M_out", &type));
  if (type != WD_MATRIX || !m) return nullptr;
  if (!m->mt || m->rows != rows || m->cols != cols) {
    float** mt = reinterpret_cast<float**>(new_mt(rows, cols, sizeof(float)));
    if (!mt) return nullptr;
    free_mt(m->mt);
    m->mt = mt;
    m->rows = rows;
    m->cols = cols;
  }
  return m;
}

void zero(S_VAMT* m) {
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) m->mt[i][j] = 0;
}

// Free bytes of the scratch area, the room the report may take.
size_t scratchRoom() {
  const long long used = sh->scratchTop - sh->scratch;
  return sh->BufferSpace > used ? static_cast<size_t>(sh->BufferSpace - used) : 0;
}

// The cells above kShown as lines "area row column" (one selection: the
// columns before the row only) into s_out. A line goes in only when
// kReserve bytes of the room remain after it; otherwise "...\n" ends the
// text. 1, or 0 after an allocation failure.
int report(const S_VAMT* m, const Residues& rows, const Residues& cols, bool two) {
  const size_t room = scratchRoom();
  std::string text;
  bool full = false;
  for (int i = 0; i < m->rows && !full; i++) {
    const int last = two ? m->cols : i;
    for (int j = 0; j < last; j++) {
      const float cell = m->mt[i][j];
      if (!(std::fabs(cell) > kShown)) continue;
      char line[256];
      const int n = std::snprintf(line, sizeof line, "%.1f %s %s\n", cell, rest(rows[static_cast<size_t>(i)].re),
                                  rest(cols[static_cast<size_t>(j)].re));
      const size_t len = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 1);
      if (text.size() + len + kReserve > room) {
        text += "...\n";
        full = true;
        break;
      }
      text.append(line, len);
    }
  }
  int type = 0;
  S_VAST* out = static_cast<S_VAST*>(fnimnaValue("s_out", &type));
  if (type != WD_STRING || !out) return 1;
  char* copy = msncpy(text.c_str(), -1);
  if (!copy) return 0;
  if (out->vu && out->vu != sh->emptyText) std::free(out->vu);
  out->vu = copy;
  return 1;
}

// One selection: each pair's two cells become their sum.
void symmetric(S_VAMT* m) {
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < i; j++) m->mt[i][j] = m->mt[j][i] = m->mt[i][j] + m->mt[j][i];
}

// The difference score: the absolute cells (one selection: below the
// diagonal) per covered area, times 200; 0 when nothing was covered.
double score(const S_VAMT* m, bool two, double total) {
  double sum = 0;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < (two ? m->cols : i); j++) sum += std::fabs(m->mt[i][j]);
  return total > 0 ? sum * 200 / total : 0;
}

}  // namespace rescontact

int clContact(int slot1, int slot2, int slot3, int slot4, unsigned long long flags, void* out) {
  namespace rc = rescontact;
  if (!out || !unitSphereReady()) return 0;
  const rc::Dots d{sh->unitSphereSet[0], static_cast<int>((sh->unitSphereSet[1] - sh->unitSphereSet[0]) / 4)};
  const bool two = (flags & CONTACT_TWO) != 0, diff = (flags & CONTACT_DIFFERENCE) != 0;
  const double probe = settingReal("waterRadius", 1.4);
  const rc::Residues r1 = rc::residuesOf(slot1, probe, d.n);
  const rc::Residues c1 = two ? rc::residuesOf(slot2, probe, d.n) : rc::Residues();
  const rc::Residues& cols1 = two ? c1 : r1;
  rc::Residues r2, c2;
  if (diff) {
    r2 = rc::residuesOf(slot3, probe, d.n);
    if (!rc::matching(r1, r2, "[1773] could not align selections [vkAlign2selections]",
                      "[1774] no exact atom corresponding to %s", "[1775] no exact atom corresponding to %s"))
      return 0;
    if (two) {
      c2 = rc::residuesOf(slot4, probe, d.n);
      if (!rc::matching(c1, c2, "[1776] could not align selections [vkAlign2selections]",
                        "[1777] no exact atom corresponding to %s", "[1778] no exact atom corresponding to %s"))
        return 0;
    }
  } else if (r1.empty() || cols1.empty()) {
    return 0;
  }
  const int rows = static_cast<int>(r1.size()), cols = static_cast<int>(cols1.size());
  S_VAMT* m = diff ? rc::systemMatrix(rows, cols) : mkbfmt(rows, cols);
  if (!m) return 0;
  if (!diff) *static_cast<S_VAMT**>(out) = m;
  rc::zero(m);
  double total = 0;
  if (!two) {
    const rc::Side s1{&r1, &r1}, s2{&r2, &r2};
    if (!rc::direction(s1, diff ? &s2 : nullptr, true, d, m, &total)) return 0;
  } else {
    // Slot 2's residues covered by slot 1's, then slot 1's by slot 2's.
    const rc::Side a1{&c1, &r1}, a2{&c2, &r2}, b1{&r1, &c1}, b2{&r2, &c2};
    if (!rc::direction(a1, diff ? &a2 : nullptr, false, d, m, &total)) return 0;
    if (!rc::direction(b1, diff ? &b2 : nullptr, true, d, m, &total)) return 0;
  }
  if (!two) rc::symmetric(m);
  if (diff) {
    *static_cast<double*>(out) = rc::score(m, two, total);
  } else {
    for (int i = 0; i < rows; i++)
      for (int j = 0; j < cols; j++)
        if (m->mt[i][j] < 0) m->mt[i][j] = 0;
  }
  return rc::report(m, r1, cols1, two);
}
