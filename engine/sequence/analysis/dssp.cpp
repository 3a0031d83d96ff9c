// Secondary-structure assignment from backbone hydrogen bonds: the
// electrostatic energy of C=O to N-H pairs, n-turns, bridges and ladders,
// minimal helices, the helix torsion filter of internal-coordinate objects,
// and the sheet and helix labels.
#include "engine/sequence/analysis/dssp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"

namespace dssp {

// The selection bit the molecule mode of assign sstructure marks one
// molecule with.
const uint32_t kMoleculeMark = 0x40000000u;
// 0.42 * 0.20 * 332: the partial charges of C=O and N-H and the Coulomb
// factor, in kcal/mol.
const double kEnergyFactor = 27.888;
const double kBondEnergy = -0.5;
const double kMaxOHSquared = 16.0;  // 4 Angstrom between O and H
// The selection text gets no further molecule names past this length.
const size_t kSelectionTextMax = 123;
// What an "E" residue holds in its label until its sheet is numbered;
// no label starts with this byte.
const char kUnlabelled = '\x01';

// The carbonyl (C, O) and amide (N, H) positions of one residue; acceptor
// and donor tell which pair is complete.
struct Backbone {
  double c[3], o[3], n[3], h[3];
  bool acceptor, donor;
};

// Everything one assignment works on. The block of n x (n + 35) + 3 bytes
// holds the residue and backbone atom pointers, the bridge slots, the
// hydrogen-bond matrix and the three turn strings; the geometry lies in a
// second block behind it.
struct Work {
  int n = 0;
  S_RE** res = nullptr;    // the residues by index
  S_AT** cAtom = nullptr;  // carbonyl C, or null
  S_AT** nAtom = nullptr;  // amide N, or null
  // Two bridge slots per residue: 0 empty, partner + 1 for a parallel
  // bridge, -(partner + 1) for an antiparallel one (32-bit indexes).
  int32_t* slots = nullptr;
  unsigned char* hb = nullptr;  // n x n: hb[a * n + d] is H(a, d); later the ladder pairings
  char* turn[3] = {};           // 3-, 4- and 5-turns, n characters and a NUL each
  Backbone* bb = nullptr;
  int32_t* order = nullptr;     // donors by the x of their hydrogen
  double* keys = nullptr;       // those x values
  std::string selection;        // the selection text of the messages
};

bool isProtein(const S_RE* re) { return re->rety && re->rety->classIndex == 0; }

bool holdsProtein(const S_ML* ml) {
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (isProtein(re)) return true;
  return false;
}

// "a_<object>." and the names of the taking-part molecules with protein
// residues, comma-separated, ".." once the text would grow too long.
std::string selectionText(const S_OB* ob, uint32_t mask) {
  std::string s = std::string("a_") + ob->name + ".";
  bool first = true;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & mask) || !holdsProtein(ml)) continue;
    std::string next = s + (first ? "" : ",") + ml->name;
    if (next.size() > kSelectionTextMax) {
      s += "..";
      break;
    }
    s = next;
    first = false;
  }
  return s;
}

void copy3(double* to, const S_AT* a) { to[0] = a->x, to[1] = a->y, to[2] = a->z; }

double distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The residue's backbone atoms by name (the last of a name wins): C, N
// and an H or HN.
void backboneAtoms(const S_RE* re, S_AT** c, S_AT** n, S_AT** h) {
  *c = *n = *h = nullptr;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
    if (!std::strcmp(a->name, "c")) *c = a;
    else if (!std::strcmp(a->name, "n")) *n = a;
    else if (!std::strcmp(a->name, "h") || !std::strcmp(a->name, "hn")) *h = a;
  }
}

// The amide hydrogen placed 1 Angstrom from N, opposite the sum of the
// bonds to the preceding C and (0.83 of) CA. Only an N with exactly those
// two bonded atoms gets one: the C is the neighbour with a one-character
// name. False when it cannot be placed.
bool placeHydrogen(const S_AT* n, double* h) {
  if (!n->nb || !n->nb[0] || !n->nb[1] || n->nb[2]) return false;
  const S_AT* a = n->nb[0];
  const S_AT* b = n->nb[1];
  const bool aShort = a->name[0] && !a->name[1], bShort = b->name[0] && !b->name[1];
  if (aShort == bShort) return false;
  const S_AT* c = aShort ? a : b;
  const S_AT* ca = aShort ? b : a;
  const double v[3] = {(c->x - n->x) + 0.83 * (ca->x - n->x), (c->y - n->y) + 0.83 * (ca->y - n->y),
                       (c->z - n->z) + 0.83 * (ca->z - n->z)};
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(len > 0)) return false;
  h[0] = n->x - v[0] / len, h[1] = n->y - v[1] / len, h[2] = n->z - v[2] / len;
  return true;
}

// Residue count of the protein residues of the taking-part molecules.
long long countResidues(const S_OB* ob, uint32_t mask, bool* someLeftOut) {
  long long n = 0;
  *someLeftOut = false;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & mask)) {
      *someLeftOut = true;
      continue;
    }
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      if (isProtein(re)) n++;
  }
  return n;
}

// Takes the two blocks from the scratch area; the first is returned with
// bfree, which releases the second with it. 0 after [1198].
int takeWork(Work* w) {
  const unsigned long long n = static_cast<unsigned long long>(w->n);
  const unsigned long long bytes = n * (n + 35) + 3;
  char* block = static_cast<char*>(banew(bytes));
  if (!block) {
    return wrer("[1198] out of buffer space in  %s  (selection is %s)", sh->rawLine ? sh->rawLine : "",
                w->selection.c_str());
  }
  if (!isbfmain(block) && settingOn("l_warn"))
    wrwarn(" Warning> [117] selection %s is %d residues. Working space %dKb allocated. May take a VERY long time\n",
           w->selection.c_str(), w->n, static_cast<int>(bytes / 1024));
  char* p = block;
  w->res = reinterpret_cast<S_RE**>(p), p += n * sizeof(S_RE*);
  w->cAtom = reinterpret_cast<S_AT**>(p), p += n * sizeof(S_AT*);
  w->nAtom = reinterpret_cast<S_AT**>(p), p += n * sizeof(S_AT*);
  w->slots = reinterpret_cast<int32_t*>(p), p += 2 * n * sizeof(int32_t);
  w->hb = reinterpret_cast<unsigned char*>(p), p += n * n;
  for (char*& t : w->turn) t = p, p += n + 1;
  const unsigned long long geometry = n * (sizeof(Backbone) + sizeof(int32_t) + sizeof(double));
  char* g = static_cast<char*>(banew(geometry));
  if (!g) {
    bfree(block);
    return wrer("[1198] out of buffer space in  %s  (selection is %s)", sh->rawLine ? sh->rawLine : "",
                w->selection.c_str());
  }
  w->bb = reinterpret_cast<Backbone*>(g), g += n * sizeof(Backbone);
  w->keys = reinterpret_cast<double*>(g), g += n * sizeof(double);
  w->order = reinterpret_cast<int32_t*>(g);
  return 1;
}

// Numbers the protein residues, finds their backbone atoms and geometry,
// codes the other residues of the taking-part molecules "?" and the
// protein ones "_".
void collectResidues(const S_OB* ob, uint32_t mask, Work* w) {
  int i = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & mask)) continue;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      if (!isProtein(re)) {
        re->ss = '?';
        continue;
      }
      S_AT *c, *n, *h;
      backboneAtoms(re, &c, &n, &h);
      Backbone& b = w->bb[i];
      b.acceptor = c && c->next;
      if (b.acceptor) copy3(b.c, c), copy3(b.o, c->next);
      b.donor = false;
      if (n) {
        copy3(b.n, n);
        if (h) copy3(b.h, h), b.donor = true;
        else b.donor = placeHydrogen(n, b.h);
      }
      w->res[i] = re;
      w->cAtom[i] = c;
      w->nAtom[i] = n;
      re->ss = '_';
      i++;
    }
  }
}

// Whether the C=O of a and the N-H of d form a bond: below -0.5 kcal/mol,
// or at it with strict false. Coincident atoms make no bond.
bool bonded(const Backbone& a, const Backbone& d, double rOH, bool strict) {
  const double rON = distance(a.o, d.n), rCH = distance(a.c, d.h), rCN = distance(a.c, d.n);
  if (!(rOH > 0) || !(rON > 0) || !(rCH > 0) || !(rCN > 0)) return false;
  const double e = kEnergyFactor * (1 / rON + 1 / rCH - 1 / rOH - 1 / rCN);
  return strict ? e < kBondEnergy : e <= kBondEnergy;
}

// The hydrogen-bond matrix. H(a, d) is tested for every donor d before a
// (energy below -0.5) and from a + 2 on (at most -0.5); only pairs with O
// and H within 4 Angstrom are evaluated, found through the donors sorted
// by the x of their hydrogen.
void hydrogenBonds(Work* w) {
  const int n = w->n;
  std::memset(w->hb, 0, static_cast<size_t>(n) * n);
  int nd = 0;
  for (int d = 0; d < n; d++)
    if (w->bb[d].donor) w->order[nd++] = d;
  const Backbone* bb = w->bb;
  std::sort(w->order, w->order + nd, [bb](int32_t x, int32_t y) { return bb[x].h[0] < bb[y].h[0]; });
  for (int i = 0; i < nd; i++) w->keys[i] = bb[w->order[i]].h[0];
  for (int a = 0; a < n; a++) {
    const Backbone& A = bb[a];
    if (!A.acceptor) continue;
    unsigned char* row = w->hb + static_cast<size_t>(a) * n;
    for (int i = static_cast<int>(std::lower_bound(w->keys, w->keys + nd, A.o[0] - 4) - w->keys);
         i < nd && w->keys[i] <= A.o[0] + 4; i++) {
      const int d = w->order[i];
      if (d == a || d == a + 1) continue;
      const Backbone& D = bb[d];
      const double dx = A.o[0] - D.h[0], dy = A.o[1] - D.h[1], dz = A.o[2] - D.h[2];
      const double r2 = dx * dx + dy * dy + dz * dz;
      if (r2 > kMaxOHSquared) continue;
      if (bonded(A, D, std::sqrt(r2), d < a)) row[d] = 1;
    }
  }
}

void printMatrix(const Work& w) {
  std::string row(static_cast<size_t>(w.n), '0');
  for (int a = 0; a < w.n; a++) {
    for (int d = 0; d < w.n; d++) row[static_cast<size_t>(d)] = w.hb[static_cast<size_t>(a) * w.n + d] ? '*' : '0';
    wrou("%s\n", row.c_str());
  }
}

// The 3-, 4- and 5-turn strings: ">" where a turn starts, "<" where it
// ends, "X" for both, the turn's length on the residues between.
void turns(Work* w) {
  const int n = w->n;
  for (int k = 0; k < 3; k++) {
    char* t = w->turn[k];
    std::memset(t, ' ', static_cast<size_t>(n));
    t[n] = 0;
    const int len = k + 3;
    for (int i = 0; i + len <= n - 1; i++) {
      if (!w->hb[static_cast<size_t>(i) * n + i + len]) continue;
      t[i] = t[i] == '<' ? 'X' : '>';
      for (int j = i + 1; j < i + len; j++)
        if (t[j] == ' ') t[j] = static_cast<char>('0' + len);
      t[i + len] = '<';
    }
  }
}

// Calls f(d) for every donor d in [from, to) of the matrix row.
template <class F>
void eachBond(const unsigned char* row, int from, int to, F f) {
  const unsigned char* p = row + from;
  const unsigned char* end = row + to;
  while (p < end) {
    p = static_cast<const unsigned char*>(std::memchr(p, 1, static_cast<size_t>(end - p)));
    if (!p) return;
    f(static_cast<int>(p - row));
    ++p;
  }
}

// A bridge of residue r with partner k (type +1 parallel, -1
// antiparallel) in the first free slot; a third one is dropped.
void addBridge(Work* w, int r, int k, int type) {
  int32_t* s = w->slots + 2 * static_cast<size_t>(r);
  const int32_t v = type * (k + 1);
  w->res[r]->ss = 'B';
  if (!s[0]) s[0] = v;
  else if (!s[1]) s[1] = v;
  else if (settingOn("l_bug")) wrwarn(" Warning> [1201] inconsistancy in assign sstructure %s\n", w->selection.c_str());
}

// Each residue's bridges in the order of the rules: its parallel partners
// (two patterns), then its antiparallel ones (two patterns). The bonds are
// read from matrix rows, so every pattern walks one row in partner order.
void bridges(Work* w) {
  const int n = w->n;
  std::memset(w->slots, 0, 2 * static_cast<size_t>(n) * sizeof(int32_t));
  auto H = [w, n](int a, int d) { return w->hb[static_cast<size_t>(a) * n + d] != 0; };
  auto row = [w, n](int a) { return w->hb + static_cast<size_t>(a) * n; };
  for (int r = 0; r < n; r++) {
    const bool inner = r >= 1 && r <= n - 2;
    // Parallel: H(r - 1, k) and H(k, r + 1).
    if (inner)
      eachBond(row(r - 1), 0, n, [&](int k) {
        if (H(k, r + 1)) addBridge(w, r, k, 1);
      });
    // Parallel: H(k - 1, r) and H(r, k + 1), k from 1 to n - 2 (j = k + 1).
    eachBond(row(r), 2, n, [&](int j) {
      if (H(j - 2, r)) addBridge(w, r, j - 1, 1);
    });
  }
  for (int r = 0; r < n; r++) {
    // Antiparallel: H(r - 1, k + 1) and H(k - 1, r + 1), k from 1 to n - 2.
    if (r >= 1 && r <= n - 2)
      eachBond(row(r - 1), 2, n, [&](int j) {
        if (j - 1 != r && H(j - 2, r + 1)) addBridge(w, r, j - 1, -1);
      });
    // Antiparallel: H(r, k) and H(k, r).
    eachBond(row(r), 0, n, [&](int k) {
      if (H(k, r)) addBridge(w, r, k, -1);
    });
  }
}

// Consecutive bridges of one type whose partners step along in the
// ladder's direction make "E" residues; their pairings are marked in the
// cleared matrix.
void ladders(Work* w) {
  const int n = w->n;
  std::memset(w->hb, 0, static_cast<size_t>(n) * n);
  for (int i = 0; i + 1 < n; i++) {
    const int32_t* s = w->slots + 2 * static_cast<size_t>(i);
    const int32_t* t = s + 2;
    for (int a = 0; a < 2; a++) {
      if (!s[a]) continue;
      for (int b = 0; b < 2; b++) {
        if (!t[b] || (s[a] > 0) != (t[b] > 0)) continue;
        const bool parallel = s[a] > 0;
        const int p = (parallel ? s[a] : -s[a]) - 1;
        const int q = (parallel ? t[b] : -t[b]) - 1;
        if (parallel ? p + 1 != q : p != q + 1) continue;
        w->res[i]->ss = 'E';
        w->res[i + 1]->ss = 'E';
        w->hb[static_cast<size_t>(i) * n + p] = 1;
        w->hb[static_cast<size_t>(i + 1) * n + q] = 1;
      }
    }
  }
}

// Two consecutive n-turns make residues j + 1 to j + n a 3-10 (G), alpha
// (H) or pi (I) helix; the longer turns are laid over the shorter.
void helices(Work* w) {
  const int n = w->n;
  for (int k = 0; k < 3; k++) {
    const char* t = w->turn[k];
    const char code = "GHI"[k];
    auto starts = [t](int j) { return t[j] == '>' || t[j] == 'X'; };
    for (int j = 0; j + 1 < n; j++)
      if (starts(j) && starts(j + 1))
        for (int m = j + 1; m <= j + k + 3 && m < n; m++) w->res[m]->ss = code;
  }
}

// The residue's phi and psi from the torsion variables of the atom chain:
// phi the first torsion of type 1 or 101 from the residue's first atom,
// psi the first of type 2 or 102 after it. False unless phi belongs to
// the residue and psi to the residue after it.
bool phiPsi(const S_RE* re, double* phi, double* psi) {
  const S_AT* a = residueAtoms(re);
  while (a && !(a->vk && (a->vk->tNum == 1 || a->vk->tNum == 101))) a = a->next;
  if (!a || a->re != re) return false;
  *phi = a->vk->torsion;
  const S_AT* b = a->next;
  while (b && !(b->vk && (b->vk->tNum == 2 || b->vk->tNum == 102))) b = b->next;
  if (!b || !re->next || b->re != re->next) return false;
  *psi = b->vk->torsion;
  return true;
}

// In internal-coordinate objects, the middle residue of five "H" in a row
// becomes "_" when its phi lies outside -90 to -40 degrees or its psi
// outside -70 to -20 degrees.
void torsionFilter(Work* w) {
  const double deg = M_PI / 180;
  for (int j = 0; j + 4 < w->n; j++) {
    bool helix = true;
    for (int m = j; m <= j + 4 && helix; m++) helix = w->res[m]->ss == 'H';
    if (!helix) continue;
    S_RE* r = w->res[j + 2];
    double phi, psi;
    if (!phiPsi(r, &phi, &psi)) continue;
    if (phi < -90 * deg || phi > -40 * deg || psi < -70 * deg || psi > -20 * deg) r->ss = '_';
  }
}

// The label's first three characters (fewer when it is shorter) and a NUL.
void setLabel(S_RE* re, const char* label) {
  size_t i = 0;
  for (; i < 3 && label[i]; i++) re->ssid[i] = label[i];
  for (; i < 4; i++) re->ssid[i] = 0;
}

// Sheet numbers on the strands, helix numbers on the helices, two blanks
// elsewhere; the last residue is not visited.
void labels(Work* w) {
  const char unlabelled[4] = {kUnlabelled, kUnlabelled, kUnlabelled, 0};
  for (int i = 0; i < w->n; i++) setLabel(w->res[i], w->res[i]->ss == 'E' ? unlabelled : "  ");
  int sheet = 0, helix = 0;
  bool previousHelix = false;
  for (int i = 0; i + 1 < w->n; i++) {
    S_RE* re = w->res[i];
    const bool h = re->ss == 'H';
    if (re->ss == 'E' && re->ssid[0] == kUnlabelled) {
      fillStrand(++sheet, i, w->n, w->res, w->hb);
    } else if (h) {
      if (!previousHelix) helix++;
      char label[8];
      std::snprintf(label, sizeof label, "H%-2d", helix % 100);
      setLabel(re, label);
    }
    previousHelix = h;
  }
  if (settingOn("l_bug"))
    for (int i = 0; i < w->n; i++) wrou(">> %d %3s\n", i, w->res[i]->ssid);
}

// The codes of each taking-part molecule with protein residues, one line
// each.
void printCodes(const S_OB* ob, uint32_t mask) {
  std::string line;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & mask) || !holdsProtein(ml)) continue;
    line.clear();
    for (const S_RE* re = ml->firstRes; re; re = re->next) line += re->ss;
    wrou("%s\n", line.c_str());
  }
}

}  // namespace dssp

void fillStrand(int sheet, int b, int n, S_RE_* const* residues, const unsigned char* pairs) {
  char label[8];
  std::snprintf(label, sizeof label, "S%-2d", sheet % 100);
  const bool bug = settingOn("l_bug");
  if (bug) wrou(" fillstr1> %d\n", b);
  dssp::setLabel(residues[b], label);
  int f = b + 1, e = b;
  for (; f < n && residues[f]->ss == 'E'; f++) dssp::setLabel(residues[f], label);
  for (; e > 0 && residues[e - 1]->ss == 'E'; e--) dssp::setLabel(residues[e - 1], label);
  for (int l = 0; l < n; l++) {
    if (residues[l]->ss != 'E' || !std::memcmp(residues[l]->ssid, label, 3)) continue;
    for (int h = e; h < f; h++) {
      if (!pairs[static_cast<size_t>(h) * n + l] && !pairs[static_cast<size_t>(l) * n + h]) continue;
      if (bug) wrou(" fillstr> %d %d", l, h);
      // Once labelled, l is not taken again for the strand's other residues.
      fillStrand(sheet, l, n, residues, pairs);
      break;
    }
  }
}

int mkdssp(S_OB_* ob, uint32_t mask, unsigned long long options) {
  using namespace dssp;
  if (!ob) return 1;
  if (ob->type != 0 && settingOn("l_warn"))
    wrwarn(" Warning> unconverted a_%s. object. It is preferable to assign sstructure after the convert command\n",
           ob->name);
  Work w;
  w.selection = selectionText(ob, mask);
  bool someLeftOut = false;
  const long long n = countResidues(ob, mask, &someLeftOut);
  if (n == 0) {
    if (someLeftOut && mask != kMoleculeMark) return wrer("[1197] no proteins in molecular selection");
    return 1;
  }
  w.n = static_cast<int>(n);
  if (!takeWork(&w)) return 0;
  void* block = w.res;
  collectResidues(ob, mask, &w);
  hydrogenBonds(&w);
  const bool bug = settingOn("l_bug");
  if (bug) printMatrix(w);
  turns(&w);
  bridges(&w);
  ladders(&w);
  helices(&w);
  if (ob->type == 0 && w.n >= 5) torsionFilter(&w);
  if (options & DSSP_LABELS) labels(&w);
  if (bug) wrou("%s\n%s\n%s\n", w.turn[0], w.turn[1], w.turn[2]);
  if (settingOn("l_info")) printCodes(ob, mask);
  bfree(block);
  ob->flags |= NODE_CHANGED;
  return 1;
}
