// The wire-frame vector text (wrGrobPDB, wrChemBond): a first pass gives
// every taking-part atom its vertex number and writes the vertices, a
// second one, molecule by molecule, writes the polylines, two-coloured
// segments and crosses over those numbers.
#include "engine/projectfile/wireframe.h"

#include <cctype>  // for tolower
#include <cmath>
#include <unordered_map>

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace wireframe {

enum { WIRE_CHEMISTRY = 1 };  // index of "chemistry" among the wireStyle choices
enum { AROMATIC = 4 };        // the class of bond types 4 to 6
enum { POLYLINE_ENTRIES = 31 };

// 1 single, 2 double, 3 triple, 4 aromatic (types 4 to 6); others single.
int bondClass(int type) {
  if (type >= 4 && type <= 6) return AROMATIC;
  return type == 2 || type == 3 ? type : 1;
}
bool multiple(int cls) { return cls >= 2 && cls <= 4; }

// Hundredths held within +-1e9 so that a coordinate of an outside file
// cannot overflow the integers of the records or their differences.
const double kMostHundredths = 1e9;
int bounded(double h) {
  if (!(h > -kMostHundredths)) return static_cast<int>(-kMostHundredths);  // also not a number
  return static_cast<int>(h < kMostHundredths ? h : kMostHundredths);
}
// Rounded half up; the cross's corner truncated toward zero.
int hundredths(double v) { return bounded(std::floor(v * 100 + 0.5)); }
int truncated(double v) { return bounded(v * 100 - 4); }

// A vertex record relative to the last one written.
void vertex(const int* p, int* last) {
  wrou("v %d %d %d\n", p[0] - last[0], p[1] - last[1], p[2] - last[2]);
  for (int k = 0; k < 3; k++) last[k] = p[k];
}

int atomColour(const S_AT* a) {
  switch (std::tolower(static_cast<unsigned char>(a->name[0]))) {
    case 'c': return 7;
    case 'n': return 1;
    case 'o': return 4;
    case 's': return 6;
    case 'h': return 2;
    default: return 5;
  }
}

int structureColour(char ss) {
  switch (ss) {
    case 'E': return 3;
    case 'G':
    case 'H': return 4;
    default: return 6;  // F and any other letter
  }
}

// The molecule's number of the cycle 1, 2, ... 7, 0; under "sstructure"
// without the numbers the secondary structure uses.
int moleculeColour(int index, bool sstructure) {
  int c = (index + 1) % 8;
  if (sstructure && (c == 3 || c == 4)) c = 5;
  if (sstructure && c == 6) c = 7;
  return c;
}

struct Wire {
  uint32_t bit;
  bool byAtom, sstructure, chemistry;
  std::unordered_map<const S_AT*, int> number;  // vertex numbers, 0: none

  bool takesPart(const S_AT* a) const { return a && (a->selMask & bit); }
  int numberOf(const S_AT* a) const {
    auto it = number.find(a);
    return it == number.end() ? 0 : it->second;
  }
  bool hasBonds(const S_AT* a) const {
    for (S_AT* const* b = a->nb; b && *b; b++)
      if (takesPart(*b)) return true;
    return false;
  }
  int colour(const S_AT* a, int molecule) const {
    if (byAtom) return atomColour(a);
    if (sstructure && a->re && a->re->rety && a->re->rety->classIndex == 0) return structureColour(a->re->ss);
    return moleculeColour(molecule, sstructure);
  }
};

// ---- first pass: vertices

void crossVertices(const S_AT* a, int* last) {
  const int p[3] = {truncated(a->x), truncated(a->y), truncated(a->z)};
  vertex(p, last);
  wrou("v 8 8 0\nv 0 -8 8\nv -8 8 0\n");
  last[1] += 8;
  last[2] += 8;
}

void vertices(Wire& w, const S_OB* ob) {
  int n = 0, last[3] = {0, 0, 0};
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!w.takesPart(a)) continue;
    if (!w.hasBonds(a)) {
      w.number[a] = n + 1;
      crossVertices(a, last);
      n += 4;
      continue;
    }
    w.number[a] = ++n;
    const int p[3] = {hundredths(a->x), hundredths(a->y), hundredths(a->z)};
    vertex(p, last);
    if (!w.chemistry) continue;
    for (int k = 0; a->nb && a->nb[k]; k++) {
      const S_AT* b = a->nb[k];
      const int type = bondType(a, b);
      if (w.takesPart(b) && !w.numberOf(b) && multiple(bondClass(type))) n += wrChemBond(a, b, type, last);
    }
  }
}

// ---- second pass: the records

// The polyline being written: its colour, the first number of the run of
// consecutive numbers at its end (printed) and its last number (printed
// only when the run ends).
struct Lines {
  bool open = false;
  int colour = -1, previous = -1;  // previous: the colour "\nL" repeats, -1 none
  int runStart = 0, end = 0, entries = 0;

  void flush() {
    if (end == runStart + 1) wrou(" %d", end);
    else if (end > runStart + 1) wrou(" 0 %d", end);
    runStart = end;
  }
  void close() {
    if (open) flush();
    open = false;
  }
  void start(int c) {
    close();
    if (c == previous) wrou("\nL");
    else wrou("\nl %d", c);
    previous = colour = c;
    open = true;
    entries = 0;
  }
  void append(int v) {
    if (entries > 0 && v == end + 1) {
      end = v;
    } else {
      if (entries > 0) flush();
      wrou(" %d", v);
      runStart = end = v;
    }
    if (++entries >= POLYLINE_ENTRIES) close();
  }
  void line(int v, int w, int c) {
    if (!(open && end == v && colour == c)) {
      start(c);
      append(v);
    }
    append(w);
  }
  // A segment of two colours ends the polyline; the next one names its
  // colour again.
  void twoColour(int c1, int c2, int v, int w) {
    close();
    wrou("\nt %d %d %d %d", c1, c2, v, w);
    previous = -1;
  }
  // The polyline n .. n + 3 and the polyline n + 2, n, n + 3, n + 1.
  void cross(int n, int c) {
    start(c);
    wrou(" %d 0 %d\nL %d %d %d %d", n, n + 3, n + 2, n, n + 3, n + 1);
    open = false;
  }
};

void atomLines(const Wire& w, Lines& out, const S_AT* a, int molecule) {
  const int v = w.numberOf(a);
  if (!w.hasBonds(a)) {
    out.cross(v, atomColour(a));
    return;
  }
  const int c = w.colour(a, molecule);
  int k = v;
  for (int i = 0; a->nb && a->nb[i]; i++) {
    const S_AT* b = a->nb[i];
    const int to = w.takesPart(b) ? w.numberOf(b) : 0;
    if (to <= v) continue;
    const int cls = bondClass(bondType(a, b));
    const int c2 = w.colour(b, molecule);
    const bool same = !w.byAtom || c == c2;
    if (w.chemistry && multiple(cls)) {
      const int shade = cls == AROMATIC ? 8 : 0;
      if (same) {
        out.line(k + 1, k + 2, c);
        out.line(k + 3, k + 4, c + shade);
      } else {
        out.twoColour(c, c2, k + 1, k + 2);
        out.twoColour(c2 + shade, c, k + 3, k + 4);
      }
      k += 4;
      if (cls != 3) continue;
    }
    if (same) out.line(v, to, c);
    else out.twoColour(c, c2, v, to);
  }
}

// The drawn object and the bit its atoms take part by.
S_OB* drawnObject(uint32_t* bit) {
  const int slot = gecmsl(-1);
  if (slot < 0) {
    *bit = 1;
    return sh->cuob;
  }
  *bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & *bit) return ob;
  return nullptr;
}

}  // namespace wireframe

using namespace wireframe;

int wrChemBond(const S_AT* a, const S_AT* b, int type, int* last) {
  const int cls = bondClass(type);
  if (!multiple(cls)) return 0;
  // The reference atom: on A's side the last neighbour bonded in the same
  // class, else the first; taken when exactly one matched, otherwise B's
  // choice, A's when B has no other neighbour.
  auto choose = [&](const S_AT* from, const S_AT* other, int* matched) -> const S_AT* {
    const S_AT *same = nullptr, *first = nullptr;
    *matched = 0;
    for (S_AT* const* n = from->nb; n && *n; n++) {
      if (*n == other) continue;
      if (!first) first = *n;
      if (bondClass(bondType(from, *n)) == cls) same = *n, ++*matched;
    }
    return same ? same : first;
  };
  int matchedA = 0, matchedB = 0;
  const S_AT* r = choose(a, b, &matchedA);
  if (matchedA != 1) {
    const S_AT* fromB = choose(b, a, &matchedB);
    if (fromB) r = fromB;
  }
  const double bv[3] = {a->x - b->x, a->y - b->y, a->z - b->z};
  // The component of A - R across the bond does not depend on the side R
  // was found on, so A - R serves for both.
  const double rv[3] = {r ? a->x - r->x : bv[1], r ? a->y - r->y : bv[2], r ? a->z - r->z : -bv[0]};
  auto crossp = [](const double* u, const double* v, double* o) {
    o[0] = u[1] * v[2] - u[2] * v[1];
    o[1] = u[2] * v[0] - u[0] * v[2];
    o[2] = u[0] * v[1] - u[1] * v[0];
  };
  double n[3], d[3];
  crossp(rv, bv, n);
  crossp(n, bv, d);
  const double scale = std::sqrt(bv[0] * bv[0] + bv[1] * bv[1] + bv[2] * bv[2]) *
                       std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int k = 0; k < 3; k++) d[k] = scale != 0 ? d[k] / scale : 0.57735;
  const double f = (cls == 3 ? 1.0 : 0.5) * settingReal("wireBondSeparation", 0.15);
  const double e[3] = {f * d[0], f * d[1], f * d[2]};
  const S_AT* ends[4] = {a, b, b, a};
  const double sign[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; i++) {
    const int p[3] = {hundredths(ends[i]->x + sign[i] * e[0]), hundredths(ends[i]->y + sign[i] * e[1]),
                      hundredths(ends[i]->z + sign[i] * e[2])};
    vertex(p, last);
  }
  return 4;
}

int wrGrobPDB() {
  Wire w{};
  w.sstructure = gecmop(cm_sstructure) != 0;
  w.byAtom = gecmop(cm_atom) != 0;
  w.chemistry = settingChoice("wireStyle", WIRE_CHEMISTRY) == WIRE_CHEMISTRY;
  S_OB* ob = drawnObject(&w.bit);
  if (!ob) return wrer("[2848] nothing is selected");
  vertices(w, ob);
  Lines out;
  int molecule = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next, molecule++)
    for (const S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next)
      for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (w.takesPart(a)) atomLines(w, out, a, molecule);
  out.close();
  wrou("\n");
  return 1;
}
