// mkboli: the bond lists and 4-bit codes of every atom of an object. Objects
// of kind 0 take them from their internal-coordinate tree; read objects
// residue by residue from MOL2 records, the standard-residue tables or
// distances, with links between consecutive residues and disulfide bonds.
#include "engine/objects/build/bondlists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>  // for free
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/forcefield/energy/forcefield_services.h"  // for S_BSTY
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/resblock.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // for residueAtoms
#include "engine/objects/model/specialsel.h"  // for vdwRadius
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"  // WD_REAL
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

int fnMol2Bond(int a, int b, const S_MOL2_BO* records) {
  for (int i = 0; records && records[i].names[0]; i++)
    if ((records[i].orig == a && records[i].targ == b) || (records[i].orig == b && records[i].targ == a)) return i;
  return -1;
}

namespace bondlists {
namespace {

// ---- standard-residue tables ------------------------------------------------

const char* const narest[20] = {"ala", "asp", "asn", "cys", "lys", "arg", "gln", "glu", "gly", "phe",
                                "tyr", "trp", "thr", "ser", "his", "met", "leu", "ile", "val", "pro"};
const char* const naatst[21] = {"c",  "ca",  "nd1", "ne2", "n",   "od1", "oe1", "o",   "cb",  "cg", "cd1",
                                "cd2", "cd", "ce1", "ce2", "ce3", "ce",  "cz2", "cz3", "cz",  "ch2"};
const char* const naatst_ex[16] = {"cg1", "cg2", "nd2", "ne",  "ne1", "nh1", "nh2", "nz",
                                   "od2", "oe2", "og",  "og1", "oh",  "oxt", "sd",  "sg"};
const uint32_t reatna[21] = {403,  947,    947,    403,  70547, 529299, 5083,  5075, 147,   552851, 552851,
                             1494931, 403, 403, 11167, 66451, 3987, 1427, 403, 5011, 0};
const char* const naatstdn[21] = {"p",  "op1", "op2", "op3", "o3'", "o5'", "n1", "n3", "n4", "n6", "n7",
                                  "n9", "c2",  "c4",  "c5",  "c5m", "c6",  "c8", "o2", "o4", "o6"};

struct Entry {
  const char* a;
  const char* b;
  int order;
};

const Entry aminoPairs[] = {
    {"c", "ca", 1},    {"ca", "n", 1},    {"ca", "cb", 1},   {"cb", "cg", 1},   {"nd1", "cg", 1},
    {"ne2", "cd2", 1}, {"ne2", "cd", 1},  {"n", "cd", 1},    {"cg", "cd", 1},   {"cd1", "ce1", 1},
    {"cd1", "ce", 1},  {"cd2", "ce3", 1}, {"cd2", "ce", 1},  {"cd", "ce1", 1},  {"cd", "ce2", 1},
    {"cd", "ce", 1},   {"ce2", "cz2", 1}, {"ce2", "cz", 1},  {"ce3", "cz", 1},  {"ce", "cz", 1},
    {"cz3", "ch2", 1}, {"c", "o", 2},     {"od1", "cg", 2},  {"oe1", "cd", 2},  {"cd2", "ce2", 2},
    {"ce1", "cz", 2},  {"cz2", "ch2", 2}, {"ce3", "cz3", 2}, {"cg", "cd2", 101}, {"cg", "cd1", 102},
    {"nd1", "ce1", 103}, {"ne2", "ce1", 104}};

const Entry nuclPairs[] = {
    {"p", "op1", 2},  {"p", "op2", 2},   {"p", "op3", 2},  {"p", "o3'", 1},   {"p", "o5'", 1},
    {"op1", "o3'", 1}, {"n1", "c2", 1},  {"n1", "c6", 21}, {"n3", "c2", 201}, {"n3", "c4", 12},
    {"n4", "c4", 1},  {"n6", "c6", 1},   {"n7", "c5", 1},  {"n7", "c8", 2},   {"n9", "c4", 1},
    {"n9", "c8", 1},  {"c2", "o2", 2},   {"c4", "c5", 201}, {"c4", "o4", 2},  {"c5", "c5m", 1},
    {"c5", "c6", 102}, {"c6", "o6", 2}};

int ljcyty[22][22];
int ljcytydn[22][22];

int tableIndex(const char* const* names, int n, const char* name) {
  for (int i = 0; i < n; i++)
    if (!std::strcmp(names[i], name)) return i + 1;
  return 0;
}

void fillTable(int (*t)[22], const char* const* names, const Entry* pairs, size_t n) {
  for (int i = 0; i < 22; i++) t[i][0] = t[0][i] = 1;
  for (size_t k = 0; k < n; k++) {
    int i = tableIndex(names, 21, pairs[k].a), j = tableIndex(names, 21, pairs[k].b);
    t[i][j] = t[j][i] = pairs[k].order;
  }
}

void initTables() {
  static bool done = false;
  if (done) return;
  fillTable(ljcyty, naatst, aminoPairs, sizeof aminoPairs / sizeof aminoPairs[0]);
  fillTable(ljcytydn, naatstdn, nuclPairs, sizeof nuclPairs / sizeof nuclPairs[0]);
  done = true;
}

// The order of a special amino-acid entry in the residue.
int aminoSpecial(int entry, const char* rename) {
  switch (entry) {
    case 101: return !std::strncmp(rename, "hi", 2) ? 2 : 1;
    case 102: return !std::strcmp(rename, "leu") ? 1 : 2;
    case 103: return !std::strcmp(rename, "hie") ? 2 : 1;
    case 104: return !std::strcmp(rename, "hie") ? 1 : 2;
    default: return entry;
  }
}

// The order of a special nucleotide entry by the residue type's letter.
int nuclSpecial(int entry, char code) {
  bool ga = code == 'G' || code == 'A';
  switch (entry) {
    case 201: return ga ? 2 : 1;
    case 21: return code == 'A' ? 2 : 1;
    case 12: return code == 'C' ? 2 : 1;
    case 102: return ga ? 1 : 2;
    default: return entry;
  }
}

// The first three characters of a name as one number, the bytes after
// its end zero: a shorter name's key holds its end.
uint32_t key3(const char* name) {
  uint32_t k = 0;
  for (int i = 0; i < 3 && name[i]; i++) k |= static_cast<uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
  return k;
}

// The positions of up to 32 distinct keys of three bytes, open
// addressing in 64 slots (a key is never 0: names are not empty).
struct KeySlots {
  uint32_t keys[64] = {};
  uint8_t positions[64] = {};
  void add(uint32_t k, int position) {
    unsigned s = slot(k);
    while (keys[s]) s = (s + 1) & 63u;
    keys[s] = k;
    positions[s] = static_cast<uint8_t>(position);
  }
  // The position plus one of the key, 0 when it is not there.
  int find(uint32_t k) const {
    for (unsigned s = slot(k);; s = (s + 1) & 63u) {
      if (keys[s] == k) return positions[s] + 1;
      if (!keys[s]) return 0;
    }
  }
  static unsigned slot(uint32_t k) { return (k * 2654435761u) >> 26; }
};

// Exact lookup in a table of names of at most three characters: equal
// keys of a name no longer than that; the table position plus one, or 0.
// A repeated name keeps its first position.
struct KeyTable {
  KeySlots slots;
  KeyTable(const char* const* names, int count) {
    for (int i = 0; i < count; i++)
      if (!slots.find(key3(names[i]))) slots.add(key3(names[i]), i);
  }
  int find(const char* name) const {
    if (!name[0] || (name[1] && name[2] && name[3])) return 0;
    return slots.find(key3(name));
  }
};

// Index of the residue name in narest ("hie", "hip" as "his"); 20 when
// it is not a standard amino acid.
int residueIndex(const char* name) {
  static const KeyTable residues(narest, 20);
  if (!std::strcmp(name, "hie") || !std::strcmp(name, "hip")) name = "his";
  int k = residues.find(name);
  return k ? k - 1 : 20;
}

// The naatst index whose name agrees with the atom name (three
// characters, or the whole of a shorter table name); 0 when none. Equal
// keys are that test: a table name of three characters matches the first
// three of the name, a shorter one only the whole name.
int aminoAtomIndex(const char* name) {
  static const KeyTable table(naatst, 21);
  return name[0] ? table.slots.find(key3(name)) : 0;
}

// ---- per-call state -----------------------------------------------------------

enum { LINKS = 5 };  // pairs one residue passes to the next

// The pairs (atom of a residue, partner in the next residue) bonded across
// a residue boundary.
struct Links {
  int n = 0;
  S_AT* atom[LINKS];
  S_AT* partner[LINKS];
};

struct Bond {
  S_AT* partner;
  unsigned code;
};

struct Call {
  S_OB* ob;
  int flags;
  const S_MOL2_BO* records;
  bool nmr, oneLetter, warn, bug, forceAuto;
  double ssThreshold;
  std::unordered_map<const S_AT*, int> ord;       // atom numbers with records
  std::unordered_set<long long> recordPairs;      // pairKey of each record
  std::unordered_map<const S_RE*, std::vector<int>> recordsOf;  // per residue
  // The cysteines of one molecule in chain order (disulfide partners).
  const S_ML* cysteinesOf = nullptr;
  std::vector<S_RE*> cysteines;
};

// Per residue: atoms in chain order and their lists. One Work serves
// every residue of a call: its vectors keep their room.
struct Work {
  S_RE* re;
  int klass;
  std::vector<S_AT*> atoms;
  std::vector<std::vector<Bond>> lists;
  std::vector<int> index;  // table indices of the atoms (tmp)
  std::vector<Bond> source;  // the dictionary's list of one atom
  std::vector<double> radius;  // van der Waals radii of the atoms
  std::vector<double> xyz;     // their coordinates
  // Per atom the partners the distance scan bonds, by position, ascending.
  std::vector<std::vector<std::pair<int, unsigned>>> scan;
  // Prepares for the n atoms now in atoms.
  void start(size_t n) {
    if (lists.size() < n) lists.resize(n);
    for (size_t i = 0; i < n; i++) lists[i].clear();
    index.assign(n, 0);
  }
};

// One key for the atom numbers of a pair in either order.
long long pairKey(int a, int b) {
  uint64_t lo = static_cast<uint32_t>(std::min(a, b)), hi = static_cast<uint32_t>(std::max(a, b));
  return static_cast<long long>(lo << 32 | hi);
}

int classOf(const S_RE* re) { return re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS; }

bool blankAlt(char c) { return c == ' ' || c == 0; }
bool altAgree(const S_AT* a, const S_AT* b) {
  return blankAlt(a->altLoc) || blankAlt(b->altLoc) || a->altLoc == b->altLoc;
}

double dist2(const S_AT* a, const S_AT* b) {
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

// R^2 / factor > d^2 with R the sum of the van der Waals radii.
bool within(const S_AT* a, const S_AT* b, double factor) {
  double r = vdwRadius(a) + vdwRadius(b);
  return r * r / factor > dist2(a, b);
}

bool isQ(const Call& c, const S_AT* at) { return c.nmr && at->name[0] == 'q'; }

bool hasPartner(const std::vector<Bond>& list, const S_AT* p) {
  for (const Bond& b : list)
    if (b.partner == p) return true;
  return false;
}

void removePartner(std::vector<Bond>& list, const S_AT* p) {
  for (size_t k = 0; k < list.size(); k++)
    if (list[k].partner == p) {
      list.erase(list.begin() + static_cast<long>(k));
      return;
    }
}

std::vector<S_AT*> atomsOf(S_RE* re) {
  std::vector<S_AT*> v;
  for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) v.push_back(at);
  return v;
}

// The walk asks for the atoms ahead: the residues' atoms are read in one
// pass, and those of a large object are not in the core's cache.
void atomsOf(S_RE* re, std::vector<S_AT*>* v) {
  v->clear();
  for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
    prefetchAhead(at);
    v->push_back(at);
  }
}

S_AT* namedAtom(S_RE* re, const char* name) {
  for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next)
    if (!std::strcmp(at->name, name)) return at;
  return nullptr;
}

// Records a link; a full table takes no more (the link is not made).
bool addLink(Links& t, S_AT* atom, S_AT* partner) {
  if (t.n >= LINKS) return false;
  t.atom[t.n] = atom;
  t.partner[t.n] = partner;
  t.n++;
  return true;
}

void dropLink(Links& t, int k) {
  for (int j = k; j + 1 < t.n; j++) {
    t.atom[j] = t.atom[j + 1];
    t.partner[j] = t.partner[j + 1];
  }
  t.n--;
}

// ---- bond sources -------------------------------------------------------------

// Each atom's partners from pairs of residue positions, ordered by the
// partner's position, a repeated partner dropped.
void packPairs(Work& w, const std::vector<S_CIFBOND>& pairs) {
  std::vector<std::vector<std::pair<int, unsigned>>> found(w.atoms.size());
  for (const S_CIFBOND& b : pairs) {
    unsigned code = static_cast<unsigned>(b.code) & 15u;
    found[b.a].push_back({b.b, code});
    found[b.b].push_back({b.a, code});
  }
  for (size_t i = 0; i < found.size(); i++) {
    std::stable_sort(found[i].begin(), found[i].end(),
                     [](const std::pair<int, unsigned>& x, const std::pair<int, unsigned>& y) { return x.first < y.first; });
    int last = -1;
    for (auto& e : found[i]) {
      if (e.first == last) continue;
      last = e.first;
      w.lists[i].push_back({w.atoms[e.first], e.second});
    }
  }
}

// The records whose both atoms (the first atom with each number) lie in
// the residue, in list order.
void fromRecords(Call& c, Work& w) {
  std::unordered_map<int, int> byNumber;
  for (size_t i = 0; i < w.atoms.size(); i++) byNumber.emplace(c.ord[w.atoms[i]], static_cast<int>(i));
  std::vector<S_CIFBOND> pairs;
  auto it = c.recordsOf.find(w.re);
  if (it != c.recordsOf.end()) {
    for (int r : it->second) {
      auto a = byNumber.find(c.records[r].orig), b = byNumber.find(c.records[r].targ);
      if (a != byNumber.end() && b != byNumber.end()) pairs.push_back({a->second, b->second, c.records[r].bord});
    }
  }
  packPairs(w, pairs);
}

// The bond source of a residue: the records when given, else the
// component dictionary. false: bond it by tables and distances.
bool rdheboli(Call& c, Work& w) {
  if (c.records) {
    fromRecords(c, w);
    return true;
  }
  std::vector<S_CIFBOND> pairs;
  if (!rdhebCif(w.re, w.atoms.data(), static_cast<int>(w.atoms.size()), &pairs)) return false;
  packPairs(w, pairs);
  return true;
}

// ---- read objects ---------------------------------------------------------------

// Step 2: residues bonded by the distance rule alone.
bool autoResidue(const Work& w) {
  if (w.klass == 1) return true;
  if (w.klass != 0 && w.klass != 2) return false;
  if (w.re->rety && w.re->rety->code == 'X') return true;
  if (w.re->next && classOf(w.re->next) == 1) return true;
  S_AT* first = residueAtoms(w.re);
  return first && first->prev && classOf(first->prev->re) == 1;
}

// Step 4: table indices of a class-0 residue; odd names make it auto.
void aminoIndices(const Call& c, Work& w, bool* isAuto) {
  static const KeyTable extraNames(naatst_ex, 16);
  int ri = residueIndex(w.re->name);
  uint32_t mask = reatna[ri];
  bool warned = *isAuto;
  for (size_t i = 0; i < w.atoms.size(); i++) {
    const char* name = w.atoms[i]->name;
    w.index[i] = 0;
    if (name[0] == 'h') continue;
    int k = aminoAtomIndex(name);
    const char* which = nullptr;
    if (k && (mask >> (k - 1) & 1u)) {
      w.index[i] = k;
      continue;
    }
    if (k) which = "4098";
    else if (!extraNames.find(name)) which = "4097";
    if (!which) continue;
    *isAuto = true;
    if (!warned && ri < 20 && c.warn)
      wrwarn(" Warning> [%s] non-standard atom name '%s' in '%s'. Switching to auto bonding mode for this residue.\n",
             which, name, w.re->name);
    warned = true;
  }
}

void link(std::vector<Bond>& list, Links& out, S_AT* atom, S_AT* partner) {
  if (hasPartner(list, partner)) return;
  if (addLink(out, atom, partner)) list.push_back({partner, 1});
}

// The "c" of an amino acid to the next residue (or, closing a cyclic
// chain, to the first residue: that "n" gets the bond at the end of its
// list at once).
void carbonylLink(Call& c, Work& w, size_t i, Links& out) {
  S_AT* at = w.atoms[i];
  S_RE* next = w.re->next;
  bool cyclic = false;
  if (!next) {
    S_RE* first = w.re->ml->firstRes;
    if (first == w.re || classOf(first) != 0 || w.klass != 0) return;
    next = first;
    cyclic = true;
  }
  bool hetero = classOf(next) == 1;
  for (S_AT* p = residueAtoms(next); p && p->re == next; p = p->next) {
    if (isQ(c, p) || !altAgree(at, p)) continue;
    if (hetero ? !within(at, p, 2.56) : (std::strcmp(p->name, "n") || !within(at, p, 1.44))) continue;
    if (hasPartner(w.lists[i], p)) continue;
    if (cyclic) {
      if (bondIndex(p, at) >= 0 || !growBondBlock(next, p, at, 1)) continue;
      w.lists[i].push_back({p, 1});
    } else {
      link(w.lists[i], out, at, p);
    }
  }
}

// A cysteine "sg" to the first "sg" of each other cysteine of the molecule
// closer than ssThreshold.
void disulfideLinks(Call& c, Work& w, size_t i) {
  S_AT* at = w.atoms[i];
  double limit2 = c.ssThreshold * c.ssThreshold;
  // One walk over the molecule's residues finds its cysteines for all its "sg".
  if (c.cysteinesOf != w.re->ml) {
    c.cysteines.clear();
    for (S_RE* re = w.re->ml->firstRes; re; re = re->next)
      if (!std::strncmp(re->name, "cys", 3)) c.cysteines.push_back(re);
    c.cysteinesOf = w.re->ml;
  }
  for (S_RE* re : c.cysteines) {
    if (re == w.re) continue;
    S_AT* sg = namedAtom(re, "sg");
    if (!sg || !altAgree(at, sg) || dist2(at, sg) >= limit2) continue;
    if (!hasPartner(w.lists[i], sg)) w.lists[i].push_back({sg, 1});
  }
}

// A hetero group's atom to the next residue: one partner per alternate
// location on each side, the later pair replacing the earlier.
void heteroLinks(Call& c, Work& w, size_t i, Links& out) {
  S_AT* at = w.atoms[i];
  S_RE* next = w.re->next;
  if (!next || at->name[0] == 'h') return;
  bool amino = classOf(next) == 0;
  for (S_AT* p = residueAtoms(next); p && p->re == next; p = p->next) {
    if (isQ(c, p)) continue;
    if (amino ? std::strcmp(p->name, "n") != 0 : p->name[0] == 'h') continue;
    bool ok = c.records ? c.recordPairs.count(pairKey(c.ord[at], c.ord[p])) > 0 : within(at, p, 2.56) && altAgree(at, p);
    if (!ok || hasPartner(w.lists[i], p)) continue;
    for (int k = 0; k < out.n; k++) {
      if (out.atom[k] == at && out.partner[k]->altLoc == p->altLoc) {
        removePartner(w.lists[i], out.partner[k]);
        dropLink(out, k--);
      } else if (out.partner[k] == p && out.atom[k]->altLoc == at->altLoc) {
        for (size_t j = 0; j < i; j++)
          if (w.atoms[j] == out.atom[k]) removePartner(w.lists[j], p);
        dropLink(out, k--);
      }
    }
    if (c.bug && classOf(next) == 1) wrou(" linking %s to %s\n", at->name, p->name);
    link(w.lists[i], out, at, p);
  }
}

// Step 6a: the links of one atom to the neighbour residues.
void neighbourLinks(Call& c, Work& w, size_t i, const Links& in, Links& out) {
  S_AT* at = w.atoms[i];
  const char* name = at->name;
  auto takeIncoming = [&]() {
    for (int k = 0; k < in.n; k++)
      if (in.partner[k] == at && !hasPartner(w.lists[i], in.atom[k])) w.lists[i].push_back({in.atom[k], 1});
  };
  if (w.klass == 0 || w.klass == 5) {
    if (w.klass == 0 && !std::strcmp(name, "n")) takeIncoming();
    if (w.klass == 0 && name[0] == 'a' && w.re->name[2] == 'n') {
      S_AT* p = nullptr;
      if (name[1] == 'e' && !std::strncmp(w.re->name, "gl", 2)) p = namedAtom(w.re, "cd");
      if (name[1] == 'd' && !std::strncmp(w.re->name, "as", 2)) p = namedAtom(w.re, "cg");
      if (p && !hasPartner(w.lists[i], p)) w.lists[i].push_back({p, 1});
    }
    if (!std::strcmp(name, "c")) carbonylLink(c, w, i, out);
    if (w.klass == 0 && (c.flags & 4) && !std::strcmp(name, "sg")) disulfideLinks(c, w, i);
    return;
  }
  if (w.klass == 2) {
    if (!std::strcmp(name, "p")) takeIncoming();
    if ((!std::strcmp(name, "o3'") || !std::strcmp(name, "o3*")) && w.re->next) {
      S_RE* next = w.re->next;
      for (S_AT* p = residueAtoms(next); p && p->re == next; p = p->next)
        if (!std::strcmp(p->name, "p") && altAgree(at, p) && within(at, p, 1.44)) link(w.lists[i], out, at, p);
    }
    return;
  }
  takeIncoming();
  heteroLinks(c, w, i, out);
}

// Skipped pairs of the residue scan: ring-fusion carbons that are close
// without a bond.
bool fusionPair(int klass, const char* a, const char* b) {
  if (a[0] != 'c' || b[0] != 'c') return false;
  if (klass == 2) {
    auto c45 = [](const char* n) { return n[1] == '4' || n[1] == '5'; };
    return (c45(a) && b[1] == '8') || (c45(b) && a[1] == '8');
  }
  if (a[1] == 0 || b[1] == 0 || a[2] != 'a' || b[2] != 'a') return false;
  return (a[1] == '5' && b[1] == '8') || (a[1] == '8' && b[1] == '5');
}

// The order the distance scan gives the pair of atoms i and j of the
// residue (j != i), 0 for no bond. Every test is symmetric (the tables
// are, and so are sums and squared differences of doubles), so one
// answer serves both atoms. The distance is tested before (scanPairs).
int scanOrder(const Call& c, const Work& w, size_t i, size_t j, char code) {
  S_AT* at = w.atoms[i];
  S_AT* p = w.atoms[j];
  if (!altAgree(at, p) || isQ(c, p) || isQ(c, at)) return 0;
  if (at->name[0] == 'h' && p->name[0] == 'h') return 0;
  if (fusionPair(w.klass, at->name, p->name)) return 0;
  int order = 1;
  if (!c.oneLetter) {
    if (w.klass == 0) order = aminoSpecial(ljcyty[w.index[i]][w.index[j]], w.re->name);
    else if (w.klass == 2) order = nuclSpecial(ljcytydn[w.index[i]][w.index[j]], code);
  }
  return order;
}

// Step 6b, the pair tests: each pair of the residue once.
void scanPairs(const Call& c, Work& w) {
  size_t n = w.atoms.size();
  char code = w.re->rety ? w.re->rety->code : 'X';
  w.radius.resize(n);
  w.xyz.resize(3 * n);
  for (size_t i = 0; i < n; i++) {
    const S_AT* at = w.atoms[i];
    w.radius[i] = vdwRadius(at);
    w.xyz[3 * i] = at->x;
    w.xyz[3 * i + 1] = at->y;
    w.xyz[3 * i + 2] = at->z;
  }
  if (w.scan.size() < n) w.scan.resize(n);
  for (size_t i = 0; i < n; i++) w.scan[i].clear();
  const double* q = w.xyz.data();
  for (size_t i = 0; i < n; i++)
    for (size_t j = i + 1; j < n; j++) {
      // The distance test first, as dist2 and within compute it: most
      // pairs fail it.
      double r = w.radius[i] + w.radius[j];
      double dx = q[3 * i] - q[3 * j], dy = q[3 * i + 1] - q[3 * j + 1], dz = q[3 * i + 2] - q[3 * j + 2];
      if (!(r * r > 2.56 * (dx * dx + dy * dy + dz * dz))) continue;
      if (int order = scanOrder(c, w, i, j, code)) {
        // Rows fill in ascending partner order: earlier rows first.
        w.scan[i].push_back({static_cast<int>(j), static_cast<unsigned>(order)});
        w.scan[j].push_back({static_cast<int>(i), static_cast<unsigned>(order)});
      }
    }
}

// Step 6b: bonds inside the residue by table order and distance, in the
// order of the partners' positions.
void residueScan(Work& w, size_t i) {
  for (const auto& e : w.scan[i]) {
    S_AT* p = w.atoms[static_cast<size_t>(e.first)];
    if (!hasPartner(w.lists[i], p)) w.lists[i].push_back({p, e.second});
  }
}

// Step 7: the backbone hydrogen's name and one partner per hydrogen.
void hydrogenRepair(Call& c, Work& w, char* lastRenamed) {
  for (size_t i = 0; i < w.atoms.size(); i++) {
    S_AT* h = w.atoms[i];
    if (h->name[0] != 'h' || w.lists[i].empty()) continue;
    S_AT* n = w.lists[i][0].partner;
    if (w.klass == 0 && !std::strcmp(n->name, "n") && std::strcmp(h->name, "hn") && n->re == w.re) {
      size_t ni = std::find(w.atoms.begin(), w.atoms.end(), n) - w.atoms.begin();
      int hs = 0;
      for (const Bond& b : w.lists[ni]) hs += b.partner->name[0] == 'h';
      if (hs == 1) {
        if (c.warn && std::strcmp(lastRenamed, h->name))
          wrwarn(" Warning> [4096] renaming non-standard backbone hydrogen '%s' to 'hn' in a_%s.\n", h->name,
                 c.ob->name);
        snprintf(lastRenamed, 5, "%.4s", h->name);
        std::strcpy(h->name, "hn");
      }
    }
    if (w.lists[i].size() < 2) continue;
    size_t best = 0;
    for (size_t k = 1; k < w.lists[i].size(); k++)
      if (dist2(h, w.lists[i][k].partner) < dist2(h, w.lists[i][best].partner)) best = k;
    Bond keep = w.lists[i][best];
    for (const Bond& b : w.lists[i]) {
      if (b.partner == keep.partner) continue;
      auto at = std::find(w.atoms.begin(), w.atoms.end(), b.partner);
      if (at != w.atoms.end()) removePartner(w.lists[at - w.atoms.begin()], h);
      else dropBondEntry(b.partner, h);
    }
    w.lists[i].assign(1, keep);
    if (c.bug) wrou(" ~~ %s--%s: shortest of 2+ bonds!! CORRECTION performed\n", h->name, keep.partner->name);
  }
}

// The residue's one "b" block when its atoms' lists fill it from its start,
// one after the other, in need slots: the new lists then fit it exactly.
// Null otherwise.
S_AT** sameSizeBlock(const Work& w, long long need) {
  S_AT** block = nullptr;
  for (int i = 0; w.re->tamm && w.re->tamm[i]; i++)
    if (w.re->tamm[i] == 'b') {
      if (block) return nullptr;
      block = static_cast<S_AT**>(w.re->mm[i]);
    }
  S_AT** next = block;
  for (const S_AT* at : w.atoms) {
    if (!next || at->nb != next) return nullptr;
    next += bondCount(at) + 1;
  }
  return next - block == need ? block : nullptr;
}

// A new "b" block of need slots in place of the residue's bond blocks.
S_AT** freshBlock(Work& w, long long need) {
  S_AT** block = NNEW0(S_AT*, need);
  if (!block) return nullptr;
  // Every atom of the residue moves to the new block, so the earlier bond
  // blocks are released rather than kept: repeated calls do not grow.
  for (int i = 0; w.re->tamm && w.re->tamm[i]; i++)
    if (w.re->tamm[i] == 'b') {
      freeResidueBlock(w.re, i);
      w.re->mm[i] = nullptr;
      w.re->tamm[i] = '_';
    }
  for (S_AT* at : w.atoms) at->nb = nullptr;
  if (!putResidueBlock(w.re, block, 'b', false)) {
    free(block);
    return nullptr;
  }
  return block;
}

// Step 8: the residue's lists into one "b" block. Bonding an object again
// mostly gives each residue as many slots as before: the lists then go
// over the old ones, without allocating and releasing a block per residue.
bool packResidue(Work& w) {
  long long need = 0;
  for (size_t i = 0; i < w.atoms.size(); i++) need += static_cast<long long>(w.lists[i].size()) + 1;
  if (!need) return true;
  S_AT** block = sameSizeBlock(w, need);
  if (!block) block = freshBlock(w, need);
  if (!block) return false;
  S_AT** put = block;
  for (size_t i = 0; i < w.atoms.size(); i++) {
    S_AT* at = w.atoms[i];
    at->nb = put;
    at->bondCodes = 0;
    for (size_t k = 0; k < w.lists[i].size(); k++) {
      *put++ = w.lists[i][k].partner;
      at->bondCodes = withBondNibble(at->bondCodes, static_cast<int>(k), w.lists[i][k].code);
    }
    *put++ = nullptr;
  }
  return true;
}

bool bondResidue(Call& c, Work& w, S_RE* re, const Links& in, Links& out, char* lastRenamed) {
  static const KeyTable nucleotideNames(naatstdn, 21);
  w.re = re;
  w.klass = classOf(re);
  atomsOf(re, &w.atoms);
  w.start(w.atoms.size());
  bool isAuto = autoResidue(w);
  bool dictionary = !c.forceAuto && (isAuto || c.records) && rdheboli(c, w);
  if (dictionary) {
    re->marks &= 0x0F;
  } else {
    if (w.klass == 0 && !c.oneLetter) aminoIndices(c, w, &isAuto);
    if (w.klass == 2 && !c.oneLetter)
      for (size_t i = 0; i < w.atoms.size(); i++) w.index[i] = nucleotideNames.find(w.atoms[i]->name);
    re->marks &= 0x0F;
    if (isAuto && w.klass != 11) {
      re->marks |= 0x10;
      re->ml->flags |= 0x80;
    }
  }
  if (!dictionary) scanPairs(c, w);
  for (size_t i = 0; i < w.atoms.size(); i++) {
    if (isQ(c, w.atoms[i])) continue;
    // Links go in front of what the source gave.
    w.source.clear();
    w.source.swap(w.lists[i]);
    neighbourLinks(c, w, i, in, out);
    if (dictionary) {
      for (const Bond& b : w.source)
        if (!hasPartner(w.lists[i], b.partner)) w.lists[i].push_back(b);
    } else {
      residueScan(w, i);
    }
  }
  if (!dictionary) hydrogenRepair(c, w, lastRenamed);
  return packResidue(w);
}

int readObject(Call& c) {
  int n = 0;
  c.oneLetter = true;
  for (S_AT* at = obFirstAtom(c.ob); at; at = at->next) {
    if (at->name[0] && at->name[1]) c.oneLetter = false;
    if (!c.records && !c.oneLetter) break;  // without records only the names count
    if (c.records) c.ord[at] = n;
    n++;
  }
  if (c.records) {
    for (int i = 0; c.records[i].names[0]; i++) {
      const S_MOL2_BO& r = c.records[i];
      c.recordPairs.insert(pairKey(r.orig, r.targ));
    }
    std::unordered_map<int, const S_RE*> residueOf;
    for (auto& e : c.ord) residueOf[e.second] = e.first->re;
    for (int i = 0; c.records[i].names[0]; i++) {
      auto a = residueOf.find(c.records[i].orig), b = residueOf.find(c.records[i].targ);
      if (a != residueOf.end() && b != residueOf.end() && a->second == b->second) c.recordsOf[a->second].push_back(i);
    }
  }
  Work w;
  for (S_ML* ml = c.ob->firstMol; ml; ml = ml->next) {
    char lastRenamed[5] = "";
    Links tables[2];
    int turn = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      Links& out = tables[turn ^ 1];
      out.n = 0;
      if (!bondResidue(c, w, re, tables[turn], out, lastRenamed)) return 0;
      turn ^= 1;
    }
  }
  return 1;
}

// ---- internal-coordinate objects ---------------------------------------------

bool pseudo(const S_AT* at) { return atomCode(at) == 299; }

// The bond order of a bond-stretching type; 0 for a type the shell lacks.
unsigned stretchOrder(int type) {
  if (!sh->bsty || type < 0 || type >= sh->nbsty) return 0;
  return static_cast<unsigned>(sh->bsty[type].bondType) & 15u;
}

int treeObject(S_OB* ob) {
  S_AT* root = &sh->originAtoms[VK_ORIGIN_ATOMS - 1];
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      Work w;
      w.re = re;
      w.atoms = atomsOf(re);
      w.lists.assign(w.atoms.size(), {});
      S_AT* crossing = nullptr;
      for (size_t i = 0; i < w.atoms.size(); i++) {
        S_AT* at = w.atoms[i];
        if (!at->vk) continue;
        S_AT* parent = at->vk->parent;
        if (parent && !pseudo(at) && !pseudo(parent)) {
          if (parent == root || (parent->re && parent->re->ml == ml)) w.lists[i].push_back({parent, stretchOrder(at->vk->bNum)});
          else if (parent->re) crossing = at;
        }
        // A child in another molecule is joined below, on both sides.
        for (S_AT* ch = at->next; ch && ch->vk && ch->vk->parent && ch->vk->parent->re == re; ch = ch->next)
          if (ch->vk->parent == at && ch->re && ch->re->ml == ml && !pseudo(at) && !pseudo(ch) &&
              !hasPartner(w.lists[i], ch))
            w.lists[i].push_back({ch, stretchOrder(ch->vk->bNum)});
        for (int k = 0; at->vk->c2 && at->vk->c2[k]; k++) {
          int t = k < 4 ? static_cast<int>(at->vk->c2ty >> (8 * k) & 0xFFu) : -1;
          if (!hasPartner(w.lists[i], at->vk->c2[k])) w.lists[i].push_back({at->vk->c2[k], stretchOrder(t)});
        }
      }
      if (!packResidue(w)) return 0;
      if (crossing)
        mkDtBond(crossing, crossing->vk->parent, static_cast<int>(stretchOrder(crossing->vk->bNum)), nullptr,
                 BF_MAKE | BF_MUTE | BF_MOLECULE);
    }
  }
  return 1;
}

}  // namespace
}  // namespace bondlists

int freeBond(S_OB* ob) {
  if (!ob) return 1;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (int k = 0; re->tamm && re->tamm[k]; k++)
        if (re->tamm[k] == 'b' || re->tamm[k] == 'c') {
          freeResidueBlock(re, k);
          re->mm[k] = nullptr;
          re->tamm[k] = '_';
        }
  // Along the build order: atoms out of the atom chain lose theirs too.
  for (S_AT* at = obFirstAtom(ob); at; at = at->vk ? at->vk->chainNext : at->next) {
    at->nb = nullptr;
    if (at->vk) at->vk->ex13 = at->vk->ex14 = nullptr;
  }
  return 1;
}

int mkboli(S_OB* ob, int flags, void* records) {
  if (!ob) return 0;
  if (ob->type < 0 || ob->type > 8) return wrer("[856] vek-absurd in mkboli");
  bondlists::initTables();
  if (ob->type == 0) return bondlists::treeObject(ob);
  bondlists::Call c;
  c.ob = ob;
  c.flags = flags;
  c.records = static_cast<const S_MOL2_BO*>(records);
  c.nmr = ob->type == 2;
  c.warn = settingOn("l_warn");
  c.bug = settingOn("l_bug");
  c.forceAuto = settingOn("l_forceAutoBondTyping");
  int type = 0;
  const S_VADB* ss = static_cast<const S_VADB*>(fnimnaValue("ssThreshold", &type));
  c.ssThreshold = ss && type == WD_REAL ? ss->value : 2.35;
  return bondlists::readObject(c);
}
