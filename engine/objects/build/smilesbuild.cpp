// Objects from SMILES and SLN strings: the string is read once into atom
// tokens (hydrogen budgets, tree parents, branches, ring closures), then a
// new object of one molecule and one residue gets the atoms with their
// variables, small rings are made flat and regular, the coordinates shaken
// a little, MMFF94 types and charges set and the shape settled by a short
// minimisation before the variables of the finished object are fixed.
// Only the first fragment (up to the first ".") is built.
#include "engine/objects/build/smilesbuild.h"

#include "chem/shell/cartmin.h"  // rdMMFFLibraries, minimizeCartesian

#include "engine/objects/build/mkhydrogens.h"  // treeFromPositions

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/covalent.h"      // S_BSTY
#include "engine/forcefield/energy/mmfftypes.h"     // setMMFFtypes, setChargeMMFF
#include "engine/functions/objects/vekname.h"        // makeVekName
#include "engine/io/read/aromatic.h"              // aroma_plus
#include "engine/io/read/atomnames.h"             // pdb_atcd
#include "engine/objects/build/bondlists.h"        // mkboli
#include "engine/objects/commands/bondtype.h"         // fnBondType, putResidueBlock, setBondType
#include "engine/objects/model/fixvars.h"          // fix6Virtuals, unfixMsVtVa
#include "engine/objects/build/ictree.h"           // mkadat, vkge
#include "engine/objects/build/obname.h"           // obNaConfirm
#include "engine/objects/model/objgeom.h"          // cotoad
#include "engine/objects/commands/randomize.h"  // randomizeAtoms
#include "engine/objects/build/reslib.h"           // rdVtResidue
#include "engine/objects/model/restype.h"          // furety
#include "engine/objects/model/selslots.h"         // obFirstAtom, slotBit
#include "engine/objects/build/smilesmatrix.h"     // fnsmty, bondSmiles
#include "engine/objects/build/smilesstereo.h"     // StereoAsked, mendStereo
#include "engine/objects/build/topology.h"         // vkzzob
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"           // vknolb
#include "engine/shell/interp/scratch.h"            // bfree
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/random.h"              // gasdev
#include "engine/util/vkalloc.h"

namespace smilesbuild {

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
const double kDegree = 0.017453292519943295;
const double kTetrahedral = 1.9106332362490186;
const double kTrigonal = 2.0943951023931953;

// Ring numbers 0 to 29; charges a formal-charge byte of twelfths holds.
enum { RING_SLOTS = 30, MOST_CHARGE = 10 };
// The pending bond of the string: none written (the default of the two
// atoms), else its type 0 (unspecified) to 4 (aromatic).
enum { BOND_DEFAULT = -2 };
// Variables the finished object keeps free (the stay-free marks).
enum : unsigned char { KEEP_T = 1, KEEP_A = 2, KEEP_B = 4 };

// One atom token of the string.
struct Token {
  int pos = 0;             // first character ("[" of a bracket atom)
  int symbol = 0;          // first character of the element symbol
  int width = 1;           // characters of the symbol
  bool bracket = false;
  bool aromatic = false;   // written in lower case
  int charge = 0;
  int budget = 0;          // hydrogen budget in half-bonds
  int hydrogens = 0;
  int later = 0;           // later chain atoms bonded to it
  int rings = 0;           // ring bonds it takes part in
  int branches = 0;        // branches opened at it
  int chiral = 0;          // 1 after one "@", 2 after "@@"
  int isotope = 0;
  int parent = -1;         // token it hangs from, -1 for the first
  int bond = 1;            // bond type to the parent
  int branch = 0;          // m when it opens the m-th branch of its parent
  // Its neighbours in the order the text writes them: tokens, kHydrogen
  // for the hydrogen of a bracket, and while a ring is open the slot's
  // stand-in (kOpenRing - number).
  std::vector<int> order;
  S_AT* atom = nullptr;
};

enum { kHydrogen = -1, kOpenRing = -2 };
// Rounds of mending the stereo after the settling minimisation.
const int kStereoRounds = 6;

struct Closure {
  int open, close;         // tokens
  int type;                // bond type
  int slot;                // ring number
};

// One ring closure of the built tree: the two paths from the ring atoms
// up to their common ancestor (ancestor excluded).
struct Ring {
  S_AT* open = nullptr;
  S_AT* close = nullptr;
  S_AT* ancestor = nullptr;
  std::vector<S_AT*> closePath, openPath;
  int size = 0;
  int count = 0;           // aromaticity count
  int slot = 0;
  bool aromatic = false;
};

struct Parse {
  const char* text = nullptr;
  int end = 0;             // end of the first fragment
  const char* label = "SMILES";
  bool bug = false;
  std::vector<Token> tokens;
  std::vector<Closure> closures;
  // The "/" and "\\" marks of bonds: the two tokens as the text writes
  // them, the first one before the mark.
  std::map<std::pair<int, int>, char> marks;
  int named[256] = {};     // atoms by the first letter of their names
};

// What the build of one object works on.
struct Build {
  Parse* p = nullptr;
  S_OB* ob = nullptr;
  S_ML* ml = nullptr;
  S_RE* re = nullptr;
  S_AT* atoms = nullptr;   // the residue's own atoms after vt1 and vt2
  int n = 0;
  std::vector<unsigned char> keep;  // stay-free marks by atom index
  std::vector<Ring> rings;
  std::vector<std::vector<S_AT*>> kids;  // tree children by atom index
  std::vector<int> onPath;  // scratch of the ring walks, -1 between them
  int serial[256] = {};    // name serials by first character
};

// ---- messages ----

// The text, then the caret line under character pos.
int caret(const Parse& p, int pos, const char* message) {
  wrer("%s", p.text);
  wroug(" Error> %*s^---%s in %s string", pos, "", message, p.label);
  return 0;
}

int failure(const Parse& p) { return wrer("[890] while building from %s string", p.label); }

// ---- reading the string ----

int extraHalfBonds(int type) {
  switch (type) {
    case 2: return 2;
    case 3: return 4;
    case 4: return 1;
    default: return 0;
  }
}

void spend(Token& t, int halfBonds) { t.budget = t.budget > halfBonds ? t.budget - halfBonds : 0; }

// Parenthesis pass: 1 with the deepest nesting, or 0 after the message.
int depthPass(const Parse& p, int* deepest) {
  int depth = 0;
  *deepest = 0;
  for (int i = 0; i < p.end; i++) {
    if (p.text[i] == '(') {
      if (++depth > *deepest) *deepest = depth;
    } else if (p.text[i] == ')' && --depth < 0) {
      return caret(p, i, "unmatched )");
    }
  }
  if (depth) return wrer("[879] missing ) in %s string", p.label);
  return 1;
}

struct Slot {
  int atom = -1;           // token that opened the ring, -1 when empty
  int pending = BOND_DEFAULT;
  char mark = 0;           // "/" or "\\" before the opening digit
  int pos = 0;
};

struct Walk {
  std::vector<int> level;  // last token of each branch level
  int depth = 0;
  int pending = BOND_DEFAULT;
  char mark = 0;           // a pending "/" or "\\"
  bool opened = false;     // a "(" waits for the first atom of its branch
  Slot slots[RING_SLOTS];
};

// A ring digit or "%" pair at i; *i moves to its last character.
int ringToken(Parse& p, Walk& w, int* i) {
  const char* s = p.text;
  int number = s[*i] - '0', span = 1;
  if (s[*i] == '%') {
    if (*i + 2 >= p.end || !std::isdigit(static_cast<unsigned char>(s[*i + 1])) ||
        !std::isdigit(static_cast<unsigned char>(s[*i + 2])))
      return failure(p);
    number = 10 * (s[*i + 1] - '0') + (s[*i + 2] - '0');
    if (number < 1 || number > 29) return failure(p);
    span = 3;
  }
  const int prev = w.level[w.depth];
  if (prev < 0) return caret(p, *i, "bad ring");
  Slot& r = w.slots[number];
  if (r.atom < 0) {
    r.atom = prev;
    r.pending = w.pending;
    r.mark = w.mark;
    r.pos = *i;
    p.tokens[prev].order.push_back(kOpenRing - number);
  } else {
    Token& a = p.tokens[r.atom];
    Token& b = p.tokens[prev];
    int type = w.pending != BOND_DEFAULT ? w.pending : r.pending;
    if (type == BOND_DEFAULT) type = a.aromatic && b.aromatic ? 4 : 1;
    const int half = 2 + extraHalfBonds(type);
    spend(a, half);
    spend(b, half);
    a.rings++;
    b.rings++;
    p.closures.push_back({r.atom, prev, type, number});
    // The closing atom writes its partner here; the opener's stand-in
    // becomes the closing atom.
    b.order.push_back(r.atom);
    for (int& k : a.order)
      if (k == kOpenRing - number) k = prev;
    if (r.mark) p.marks[{r.atom, prev}] = r.mark;
    if (w.mark) p.marks[{prev, r.atom}] = w.mark;
    if (p.bug) wrou(" >>> %s %s\n", s + a.pos, s + b.pos);
    r.atom = -1;
  }
  w.pending = BOND_DEFAULT;
  w.mark = 0;
  *i += span - 1;
  return 1;
}

// The element letters an atom's name begins with.
void letters(const Parse& p, const Token& t, char out[3]) {
  const char* s = p.text + t.symbol;
  if (t.width == 2) {
    out[0] = s[0];
    out[1] = s[1];
    out[2] = 0;
    return;
  }
  char c = s[0];
  if (c == '*' || c == 'X') c = 'x';
  else if (t.bracket && c == 'H' && t.isotope == 2) c = 'd';
  else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  out[0] = c;
  out[1] = 0;
}

// Serials after a one-letter element run to 999, after two letters to 99.
int mostSerial(const char* element) { return std::strlen(element) == 1 ? 999 : 99; }

int tooMany(const Parse& p, const char* element) {
  return wrer("more than %d atoms named %s..: atom names hold four characters (%s string)", mostSerial(element),
              element, p.label);
}

// Counts one more atom named by element; 0 after the message when its
// serial would not fit the name.
int nameRoom(Parse& p, const char* element, int n) {
  int& k = p.named[static_cast<unsigned char>(element[0])];
  if (k + n > mostSerial(element)) return tooMany(p, element);
  k += n;
  return 1;
}

// The chirality mark of the bracket text from..to: each "@" toggles it.
int chiralMark(const char* s, int from, int to) {
  int mark = 0;
  for (int k = from; k < to; k++)
    if (s[k] == '@') mark = mark == 1 ? 2 : 1;
  return mark;
}

// An atom token at i (plain or bracketed); *i moves to its last character.
int atomToken(Parse& p, Walk& w, int* i) {
  const char* s = p.text;
  Token t;
  t.pos = *i;
  t.bracket = s[*i] == '[';
  int j = *i;
  if (t.bracket) {
    j++;
    while (j < p.end && std::isdigit(static_cast<unsigned char>(s[j]))) {
      if (t.isotope < 1000) t.isotope = 10 * t.isotope + (s[j] - '0');
      j++;
    }
    if (j >= p.end || !(std::isalpha(static_cast<unsigned char>(s[j])) || s[j] == '*')) return failure(p);
  }
  S_SMILES_TYPE type{};
  int width = 1;
  if (!fnsmty(s, j, &type, &width, t.bracket)) return 0;
  t.symbol = j;
  t.width = width;
  char element[3];
  letters(p, t, element);
  if (!nameRoom(p, element, 1)) return 0;
  t.aromatic = type.aromatic != 0;
  t.charge = type.charge;
  if (t.charge > MOST_CHARGE || t.charge < -MOST_CHARGE) return caret(p, *i, "charge out of range");
  if (t.bracket) {
    const void* close = std::memchr(s + j, ']', static_cast<size_t>(p.end - j));
    if (!close) return wrer("[880] missing ] in %s string", p.label);
    const int k = static_cast<int>(static_cast<const char*>(close) - s);
    t.chiral = chiralMark(s, j + width, k);
    t.hydrogens = type.valence < -1 ? -1 - type.valence : 0;
    *i = k;
  } else {
    t.budget = type.valence + (p.tokens.empty() ? 2 : 0);
    *i = j + width - 1;
  }
  const int parent = w.level[w.depth];
  const int self = static_cast<int>(p.tokens.size());
  t.parent = parent;
  if (parent >= 0) t.order.push_back(parent);
  if (t.bracket && t.hydrogens > 0) t.order.push_back(kHydrogen);
  if (parent >= 0) {
    Token& q = p.tokens[parent];
    q.order.push_back(self);
    if (w.mark) p.marks[{parent, self}] = w.mark;
    t.bond = w.pending != BOND_DEFAULT ? w.pending : q.aromatic && t.aromatic ? 4 : 1;
    const int extra = extraHalfBonds(t.bond);
    spend(q, 2 + extra);
    spend(t, extra);
    q.later++;
    if (w.opened) t.branch = ++q.branches;
  }
  w.opened = false;
  w.pending = BOND_DEFAULT;
  w.mark = 0;
  w.level[w.depth] = self;
  p.tokens.push_back(t);
  return 1;
}

// Atom pass over the first fragment: tokens, budgets and ring closures.
int atomPass(Parse& p, int deepest) {
  Walk w;
  w.level.assign(static_cast<size_t>(deepest) + 2, -1);
  const char* s = p.text;
  for (int i = 0; i < p.end; i++) {
    const char c = s[i];
    switch (c) {
      case '-': w.pending = 1; continue;
      // A directional mark gives the bond a direction, not an order:
      // between two aromatic atoms (c/c of a ring bond beside a double
      // bond's stereo mark) it stays aromatic, else it is single.
      case '/': case '\\': w.mark = c; continue;
      case '?': w.pending = 0; continue;
      case '=': w.pending = 2; continue;
      case '#': w.pending = 3; continue;
      case ':': w.pending = 4; continue;
      case '(':
        if (w.level[w.depth] < 0) return caret(p, i, "cannot branch from the very start");
        if (w.depth + 1 >= static_cast<int>(w.level.size())) return failure(p);
        w.level[w.depth + 1] = w.level[w.depth];
        w.depth++;
        w.opened = true;
        continue;
      case ')':
        if (w.depth == 0) return caret(p, i, "unmatched )");
        w.depth--;
        w.opened = false;
        continue;
      default: break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    int ok;
    if (std::isdigit(u) || c == '%') ok = ringToken(p, w, &i);
    else if (c == '[' || std::isalpha(u) || c == '*') ok = atomToken(p, w, &i);
    else ok = caret(p, i, "unrecognized token");
    if (!ok) return 0;
  }
  for (int k = 0; k < RING_SLOTS; k++)
    if (w.slots[k].atom >= 0) return caret(p, w.slots[k].pos, "ring is not closed");
  return 1;
}

// Budgets halved into hydrogen counts; an odd budget carries its half to
// the next plain atom, rounding up and down in turn.
void countHydrogens(Parse& p) {
  int carry = 0;
  bool up = true;
  for (Token& t : p.tokens) {
    if (t.bracket) continue;
    int b = t.budget + carry;
    if (b < 0) b = 0;
    carry = 0;
    if (b % 2) {
      wrer("[883] aromatic bonds disordered (nh=%d/2)", b);
      b += up ? 1 : -1;
      carry = up ? -1 : 1;
      up = !up;
    }
    t.hydrogens = b / 2;
  }
}

// ---- the object ----

// Names atom by its element letters and the next serial of their first
// letter. A serial that would not fit the four characters is refused.
int nameAtom(Build& b, S_AT* a, const char* element) {
  int& k = b.serial[static_cast<unsigned char>(element[0])];
  if (k >= mostSerial(element)) return tooMany(*b.p, element);
  k++;
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", element, k);
  std::memcpy(a->name, text, sizeof a->name - 1);
  a->name[sizeof a->name - 1] = 0;
  a->code = pdb_atcd(a->name);
  a->altLoc = ' ';
  a->occ = 1.0f;
  a->bfac = 20.0f;
  a->selMask |= 1u;
  return 1;
}

// A variable name: the letter and the first three characters of the atom's.
void varName(char out[5], char letter, const char* atom) {
  std::memset(out, 0, 5);
  out[0] = letter;
  for (int i = 0; i < 3 && atom[i]; i++) out[i + 1] = atom[i];
}

int atomIndex(const Build& b, const S_AT* a) {
  return a >= b.atoms && a < b.atoms + b.n ? static_cast<int>(a - b.atoms) : -1;
}

double bondLength(int type) {
  return sh->bsty && type >= 0 && type < sh->nbsty ? sh->bsty[type].r0 : 1.0;
}
int bondOrder(int type) { return sh->bsty && type >= 0 && type < sh->nbsty ? sh->bsty[type].bondType : 0; }

// The tree bond of a to parent p of the given type, free.
void setBond(S_AT* a, S_AT* p, int type) {
  S_VK* v = a->vk;
  v->parent = p;
  v->bNum = static_cast<uint16_t>(fnBondType(a, p, type));
  v->bond = bondLength(v->bNum);
  v->bMask |= 1u;
  varName(v->bName, 'b', a->name);
}

void setAngle(S_AT* a, double angle) {
  S_VK* v = a->vk;
  v->aNum = 1;
  v->angle = angle;
  v->aMask |= 1u;
  varName(v->aName, 'a', a->name);
}

void ownTorsion(Build& b, S_AT* a, double value) {
  S_VK* v = a->vk;
  v->tNum = 1;
  v->tKind = 1;
  v->phaseBase = a;
  v->torsion = value;
  v->tMask |= 1u;
  varName(v->tName, 't', a->name);
  b.keep[static_cast<size_t>(atomIndex(b, a))] |= KEEP_T;
}

void phaseAngle(S_AT* a, double value) {
  S_VK* v = a->vk;
  v->tNum = 1;
  v->tKind = 0;
  v->phaseBase = nullptr;
  v->torsion = std::remainder(value, kTwoPi);
  v->tMask |= 1u;
  varName(v->tName, 'f', a->name);
}

// Hydrogens of a token that hang in the tree (the root hydrogen hangs above).
int treeHydrogens(const Parse& p, const Token& t) {
  const bool root = &t == &p.tokens[0] && t.hydrogens > 0;
  return root ? t.hydrogens - 1 : t.hydrogens;
}

int substituents(const Parse& p, const Token& t) { return t.later + treeHydrogens(p, t) + t.rings; }

// The variables of a heavy atom from its token.
int heavyVariables(Build& b, const Token& t, S_AT* a, S_AT* parent) {
  const Parse& p = *b.p;
  const Token* q = t.parent >= 0 ? &p.tokens[static_cast<size_t>(t.parent)] : nullptr;
  if (q && t.branch) {
    int n = q->later + treeHydrogens(p, *q);
    if (n == 0) {
      wrer("[886] bad lower %s atom %s", p.label, p.text + q->pos);
      n = 1;
    }
    phaseAngle(a, kTwoPi * t.branch / n);
  } else {
    ownTorsion(b, a, kPi);
  }
  const bool trigonal = q ? substituents(p, *q) == 2 : false;
  setAngle(a, trigonal ? kTrigonal : kTetrahedral);
  setBond(a, parent, t.bond);
  a->stereo = (a->stereo & ~3u) | static_cast<uint32_t>(t.chiral);
  a->charge = static_cast<float>(t.charge);
  a->fcharge12 = static_cast<signed char>(12 * t.charge);
  return 1;
}

// The j-th hydrogen (from 1) of token t's atom x. Its place among the
// substituents follows the ring bonds and the branches, so that it does not
// share a direction with a branch; the last of an atom whose chain ends
// there takes the own torsion.
void hydrogenVariables(Build& b, const Token& t, S_AT* x, S_AT* h, int j) {
  const Parse& p = *b.p;
  const int s = substituents(p, t);
  const int place = j + t.rings + t.branches;
  if (place < s) phaseAngle(h, kTwoPi * place / s);
  else ownTorsion(b, h, kPi);
  const bool linear = s == 1 && (x->name[0] == 'c' || x->name[0] == 'n');
  setAngle(h, s == 1 ? (linear ? 179.5 * kDegree : kTetrahedral) : s == 2 ? kTrigonal : kTetrahedral);
  setBond(h, x, 1);
}

// The first atom of the residue: it places the molecule on the virtual
// atoms.
void anchor(Build& b, S_AT* a, bool hydrogen) {
  S_VK* v = a->vk;
  v->torsion = kPi;
  v->angle = 90 * kDegree;
  v->bond = 1.0;
  v->tNum = 25;
  v->aNum = 50;
  v->bNum = 40;
  v->tKind = 1;
  v->phaseBase = a;
  v->tMask |= 1u;
  varName(v->tName, 't', "vt3");
  varName(v->aName, 'a', "vt3");
  varName(v->bName, 'b', "vt3");
  if (hydrogen) {
    v->aMask |= 1u;
    v->bMask |= 1u;
  }
  b.keep[static_cast<size_t>(atomIndex(b, a))] |= hydrogen ? KEEP_T | KEEP_A | KEEP_B : KEEP_T;
}

// Allocates the atoms after vt1 and vt2 and registers them with the
// residue; 0 after the message.
int allocateAtoms(Build& b, S_AT* tail) {
  S_AT* atoms = NNEW0(S_AT, b.n);
  S_VK* vks = atoms ? NNEW0(S_VK, b.n) : nullptr;
  if (!vks || !putResidueBlock(b.re, atoms, 'a', false)) {
    std::free(atoms);
    std::free(vks);
    return 0;
  }
  if (!putResidueBlock(b.re, vks, 'i', false)) {
    std::free(vks);
    return 0;
  }
  for (int i = 0; i < b.n; i++) {
    S_AT* a = &atoms[i];
    a->vk = &vks[i];
    a->re = b.re;
    a->prev = tail;
    a->vk->chainPrev = tail;
    tail->next = a;
    if (tail->vk) tail->vk->chainNext = a;
    tail = a;
  }
  b.atoms = atoms;
  b.keep.assign(static_cast<size_t>(b.n), 0);
  return 1;
}


bool hasExtra(const S_AT* a, const S_AT* partner) {
  for (S_AT** c = a->vk->c2; c && *c; c++)
    if (*c == partner) return true;
  return false;
}

// Walks both ring atoms up the tree to their common ancestor.
void ringPaths(Build& b, Ring& r) {
  if (b.onPath.empty()) b.onPath.assign(static_cast<size_t>(b.n), -1);
  std::vector<S_AT*> up;
  for (S_AT* x = r.open; atomIndex(b, x) >= 0; x = x->vk->parent) {
    b.onPath[static_cast<size_t>(atomIndex(b, x))] = static_cast<int>(up.size());
    up.push_back(x);
  }
  for (S_AT* x = r.close; atomIndex(b, x) >= 0; x = x->vk->parent) {
    const int k = b.onPath[static_cast<size_t>(atomIndex(b, x))];
    if (k >= 0) {
      r.ancestor = x;
      r.openPath.assign(up.begin(), up.begin() + k);
      break;
    }
    r.closePath.push_back(x);
  }
  for (S_AT* x : up) b.onPath[static_cast<size_t>(atomIndex(b, x))] = -1;
  r.size = static_cast<int>(r.closePath.size() + r.openPath.size()) + 1;
  for (const std::vector<S_AT*>* path : {&r.closePath, &r.openPath})
    for (S_AT* x : *path) {
      const int order = bondOrder(x->vk->bNum);
      r.count += order == 4 ? 1 : order == 2 ? 2 : 0;
    }
  r.aromatic = r.count / 2 == r.size / 2;
}

// A ring closure of the bond pass: the extra bond on both atoms and the
// ring record.
int closeRing(Build& b, const Closure& c) {
  const Parse& p = *b.p;
  S_AT* open = p.tokens[static_cast<size_t>(c.open)].atom;
  S_AT* close = p.tokens[static_cast<size_t>(c.close)].atom;
  if (open == close || hasExtra(close, open))
    return wrer("[887] vek-absurd: bad connectivity in ring #%d near %s", c.slot, close->name);
  const int type = fnBondType(close, open, c.type);
  if (!addExtraBond(close, open, static_cast<unsigned>(type)) || !addExtraBond(open, close, static_cast<unsigned>(type)))
    return 0;
  Ring r;
  r.open = open;
  r.close = close;
  r.slot = c.slot;
  const int order = bondOrder(type);
  r.count = order == 4 ? 1 : order == 2 ? 2 : 0;
  ringPaths(b, r);
  if (!r.ancestor) return wrer("[887] vek-absurd: bad connectivity in ring #%d near %s", c.slot, close->name);
  if (p.bug) {
    wrou(" ring_%d %d %d>", c.slot, static_cast<int>(r.closePath.size()), static_cast<int>(r.openPath.size()));
    for (S_AT* x : r.closePath) wrou(" %s", x->name);
    for (S_AT* x : r.openPath) wrou(" %s", x->name);
    wrou("\n");
  }
  b.rings.push_back(r);
  return 1;
}

// Bond pass: atoms and hydrogens in string order, each with its variables
// (steps of the tree, then the ring closures).
int buildAtoms(Build& b, S_AT* vt2) {
  Parse& p = *b.p;
  int k = 0;
  S_AT* root = nullptr;
  if (p.tokens[0].hydrogens > 0) {
    root = &b.atoms[k++];
    if (!nameAtom(b, root, "h")) return 0;
    root->vk->parent = vt2;
    anchor(b, root, true);
  }
  for (Token& t : p.tokens) {
    S_AT* a = &b.atoms[k++];
    t.atom = a;
    char element[3];
    letters(p, t, element);
    if (!nameAtom(b, a, element)) return 0;
    S_AT* parent = t.parent >= 0 ? p.tokens[static_cast<size_t>(t.parent)].atom : root ? root : vt2;
    heavyVariables(b, t, a, parent);
    if (!root && &t == &p.tokens[0]) anchor(b, a, false);
    if (p.bug)
      wrou(" NofBonds> %d @ %s (nh=%d nb=%d)\n", t.hydrogens + 1 + t.later, p.text + t.pos, t.hydrogens, t.later);
    const int hs = treeHydrogens(p, t);
    for (int j = 1; j <= hs; j++) {
      S_AT* h = &b.atoms[k++];
      if (!nameAtom(b, h, "h")) return 0;
      hydrogenVariables(b, t, a, h, j);
    }
  }
  for (const Closure& c : p.closures)
    if (!closeRing(b, c)) return 0;
  return 1;
}

// ---- ring geometry ----

// The tree children of every atom in chain order.
void listChildren(Build& b) {
  b.kids.assign(static_cast<size_t>(b.n), {});
  for (int i = 0; i < b.n; i++) {
    const int k = atomIndex(b, b.atoms[i].vk->parent);
    if (k >= 0) b.kids[static_cast<size_t>(k)].push_back(&b.atoms[i]);
  }
}

const std::vector<S_AT*>& children(const Build& b, const S_AT* x) {
  return b.kids[static_cast<size_t>(atomIndex(b, x))];
}

// The torsion of an atom about its bond atom's bond, a phase angle's
// master added.
double absoluteTorsion(const S_AT* a) {
  const S_VK* v = a->vk;
  if (v->tKind || !v->phaseBase || !v->phaseBase->vk) return v->torsion;
  return v->torsion + v->phaseBase->vk->torsion;
}

// Stores the absolute torsions of siblings: own torsions as they are,
// phase angles relative to their master, a sibling.
void storeTorsions(const std::vector<S_AT*>& kids, const std::vector<double>& absolute) {
  for (size_t c = 0; c < kids.size(); c++) {
    S_VK* v = kids[c]->vk;
    if (v->tKind) {
      v->torsion = std::remainder(absolute[c], kTwoPi);
      continue;
    }
    double master = v->phaseBase && v->phaseBase->vk ? v->phaseBase->vk->torsion : 0;
    for (size_t d = 0; d < kids.size(); d++)
      if (kids[d] == v->phaseBase) master = absolute[d];
    v->torsion = std::remainder(absolute[c] - master, kTwoPi);
  }
}

// A ring lies in the plane of its ancestor's own bond and its ring child,
// the ancestor's other ring neighbour opposite the child: the ancestor's
// hydrogens stand upright on that plane, one to each side, at right angles
// to the ancestor's bonds.
void ancestorHydrogens(const Build& b, const Ring& r) {
  if (!r.ancestor || r.closePath.empty()) return;
  const double ring = absoluteTorsion(r.closePath.back());
  const std::vector<S_AT*>& kids = children(b, r.ancestor);
  std::vector<double> absolute;
  for (const S_AT* k : kids) absolute.push_back(absoluteTorsion(k));
  int side = 0;
  for (size_t c = 0; c < kids.size(); c++)
    if (kids[c]->name[0] == 'h') {
      absolute[c] = ring + (side++ % 2 ? -kPi / 2 : kPi / 2);
      kids[c]->vk->angle = kPi / 2;
    }
  storeTorsions(kids, absolute);
}

// A ring opened in a branch of its ancestor hangs from two of its
// children: both off the ancestor's own bond by half the exterior turn,
// opposite each other about it, so that they close the ring's angle.
void ancestorBranches(const Build& b, const Ring& r, double interior) {
  if (!r.ancestor || r.openPath.empty() || r.closePath.empty()) return;
  S_AT* x = r.closePath.back();
  S_AT* y = r.openPath.back();
  const std::vector<S_AT*>& kids = children(b, r.ancestor);
  std::vector<double> absolute;
  for (const S_AT* k : kids) absolute.push_back(absoluteTorsion(k));
  double opposite = absoluteTorsion(x) + kPi;
  for (size_t c = 0; c < kids.size(); c++)
    if (kids[c] == y) absolute[c] = opposite;
  x->vk->angle = y->vk->angle = (kTwoPi - interior) / 2;
  storeTorsions(kids, absolute);
}

// Sets the atoms of one ring of at most six atoms flat and regular: the
// interior angle for the ring atoms, cis torsions along the ring (trans
// about the ancestor's own bond) so that the ring closes, and the other
// substituents of each ring atom spread over the turn about its bond.
int ringGeometry(Build& b, const Ring& r) {
  const Parse& p = *b.p;
  if (r.size < 3)
    return wrer("[888] vek-absurd: non-aromatic flat %d-ring near %s", r.size, r.close->name);
  const double interior = kPi - kTwoPi / r.size;
  double angle = (kTwoPi - interior) / 2, factor = 1;
  if (!r.aromatic && r.size == 3) angle = 120 * kDegree, factor = 0.9122601719540893;
  if (!r.aromatic && r.size == 4) angle = 114.1 * kDegree, factor = 0.9716666666666666;
  if (!r.aromatic && r.size == 5) angle = kTetrahedral;
  if (p.bug)
    wrou(" ring_%d:%3d%s %s,%s,%s\n", r.slot, r.size, r.aromatic ? " aromatic" : "", r.close->name, r.open->name,
         r.ancestor ? r.ancestor->name : "-");
  for (const std::vector<S_AT*>* path : {&r.closePath, &r.openPath}) {
    for (size_t i = 0; i < path->size(); i++) {
      S_AT* x = (*path)[i];
      // Below the ancestor the angle lies between a ring bond and the
      // ancestor's own bond, off the ring: the substituent angle, not the
      // interior one, keeps that bond outside a small ring.
      const bool top = x->vk->parent == r.ancestor;
      x->vk->angle = top ? angle : interior;
      S_AT* inRing = i > 0 ? (*path)[i - 1] : nullptr;  // x's child on the ring
      const double base = top ? kPi : 0;
      const std::vector<S_AT*>& kids = children(b, x);
      const int slots = static_cast<int>(kids.size()) + (inRing ? 0 : 1);
      std::vector<double> absolute(kids.size(), base);
      int m = 0;
      for (size_t c = 0; c < kids.size(); c++) {
        if (kids[c] == inRing) continue;
        m++;
        absolute[c] = base + factor * std::remainder(kTwoPi * m / slots, kTwoPi);
        kids[c]->vk->angle = angle;
      }
      storeTorsions(kids, absolute);
    }
  }
  ancestorBranches(b, r, interior);
  ancestorHydrogens(b, r);
  return 1;
}

// Step of the rings: bond lists, numbering trace and geometry.
int shapeRings(Build& b) {
  mkadat(b.ob);
  if (!mkboli(b.ob, 0, nullptr)) return 0;
  listChildren(b);
  int k = 0;
  for (const Ring& r : b.rings) {
    k++;
    if (b.p->bug)
      wrou(" ring_%d:%3d nc=%3d ar=%3d %s,%s,%s\n", k, r.size, static_cast<int>(r.closePath.size()), r.count,
           r.close->name, r.open->name, r.ancestor ? r.ancestor->name : "-");
  }
  for (const Ring& r : b.rings)
    if (r.size <= 6 && !ringGeometry(b, r)) return 0;
  return 1;
}

// ---- coordinates ----


// The internal coordinates from the present places; the object becomes
// current with its variable tree rebuilt.
int fromPositions(S_OB* ob) {
  treeFromPositions(ob);
  sh->cuob = ob;
  if (!fix6Virtuals(ob)) return 0;
  return vkge();
}

// Moves every atom by Gaussian noise of deviation sigma and takes the
// internal coordinates from the new places.
int shake(S_OB* ob, double sigma) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    a->x += sigma * gasdev();
    a->y += sigma * gasdev();
    a->z += sigma * gasdev();
  }
  return fromPositions(ob);
}

// ---- stereo ----

// The hydrogen atom of a bracket token: the root hydrogen of the first
// token, else the first hydrogen built after the atom.
S_AT* bracketHydrogen(const Build& b, const Token& t) {
  if (&t == &b.p->tokens[0]) return &b.atoms[0];
  return t.atom + 1;
}

// A centre of the text with its neighbours in written order; false when
// it has not four of them. A lone pair counts as the fourth: second, as
// the hydrogen of an atom written after its neighbour would stand (also
// at the first atom, where a hydrogen would come first).
bool askedCentre(const Build& b, const Token& t, StereoCentre* c) {
  c->atom = t.atom;
  c->mark = t.chiral;
  for (int k : t.order) {
    if (k >= 0) c->order.push_back(b.p->tokens[static_cast<size_t>(k)].atom);
    else if (k == kHydrogen) c->order.push_back(bracketHydrogen(b, t));
    else return false;
  }
  if (c->order.size() == 3) c->order.insert(c->order.begin() + 1, nullptr);
  return c->order.size() == 4;
}

// The first marked neighbour of token x other than y, with the mark as
// it reads with the neighbour written before x ('/' or '\\'); -1 when
// none.
int markedNeighbour(const Parse& p, int x, int y, char* mark) {
  for (const auto& e : p.marks) {
    const int u = e.first.first, v = e.first.second;
    if (u == x && v != y) {
      *mark = e.second == '/' ? '\\' : '/';
      return v;
    }
    if (v == x && u != y) {
      *mark = e.second;
      return u;
    }
  }
  return -1;
}

// A double bond x=y with a marked neighbour at both ends.
void askedBond(const Build& b, int x, int y, StereoAsked* asked) {
  const Parse& p = *b.p;
  char mx = 0, my = 0;
  const int nx = markedNeighbour(p, x, y, &mx), ny = markedNeighbour(p, y, x, &my);
  if (nx < 0 || ny < 0) return;
  StereoBond s;
  s.x = p.tokens[static_cast<size_t>(x)].atom;
  s.y = p.tokens[static_cast<size_t>(y)].atom;
  s.nx = p.tokens[static_cast<size_t>(nx)].atom;
  s.ny = p.tokens[static_cast<size_t>(ny)].atom;
  // "a/x=y/b" is trans: read with each neighbour before its atom, a/x
  // and b\\y.
  s.trans = mx != my;
  asked->bonds.push_back(s);
}

StereoAsked askedStereo(const Build& b) {
  const Parse& p = *b.p;
  StereoAsked asked;
  for (size_t i = 0; i < p.tokens.size(); i++) {
    const Token& t = p.tokens[i];
    StereoCentre c;
    if ((t.chiral == 1 || t.chiral == 2) && askedCentre(b, t, &c)) asked.centres.push_back(c);
    if (t.parent >= 0 && t.bond == 2) askedBond(b, t.parent, static_cast<int>(i), &asked);
  }
  for (const Closure& c : p.closures)
    if (c.type == 2) askedBond(b, c.open, c.close, &asked);
  return asked;
}

// Rounds of mending and settling until the coordinates give the stereo
// the text asks for. A round mends every centre and bond it finds wrong;
// the restraint on the marks keeps the ones already right.
int settleStereo(Build& b, const StereoAsked& asked) {
  int last = 0;
  for (int round = 0; round < kStereoRounds; round++) {
    const int wrong = wrongStereo(asked);
    if (!wrong) return 1;
    // A round that mended nothing for good has met centres that only
    // turn together.
    if (!mendStereo(b.ob, asked, round > 0 && wrong >= last, false)) break;
    last = wrong;
    if (!fromPositions(b.ob) || !minimizeCartesian(b.ob)) return 0;
  }
  // What the minimiser still turns back (a centre hanging from a linear
  // atom, whose torsions it cannot tell apart) is turned once more by
  // moves that leave the settled bonds and angles as they are.
  if (wrongStereo(asked) && mendStereo(b.ob, asked, false, true) && !fromPositions(b.ob)) return 0;
  return 1;
}

// ---- chemistry and settling ----

// The whole object in a fresh temporary selection slot; the slot, or 0
// after the error was reported.
int takeSlot(S_OB* ob) {
  if (sh->nAtomSelections + 3 >= sh->tmpAtomSlot) return wrer("too many a_selections");
  const int slot = sh->tmpAtomSlot--;
  const uint32_t bit = slotBit(slot);
  ob->selMask |= bit;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask |= bit;
  return slot;
}

void dropSlot(S_OB* ob, int slot) {
  const uint32_t bit = slotBit(slot);
  ob->selMask &= ~bit;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~bit;
  sh->tmpAtomSlot++;
}

// The charge pass of aroma_plus guesses cations for structures read
// without charges: three-connected aromatic nitrogens ([nH], n(C)) and
// amines among plain carbons become +1. A SMILES text writes every formal
// charge, so a nitrogen it wrote neutral stays neutral; the charged-group
// form of carboxylates and nitro groups keeps its net charge and stays.
void aromaWithWrittenCharges(S_OB* ob) {
  std::vector<S_AT*> neutral;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->name[0] == 'n' && a->fcharge12 == 0) neutral.push_back(a);
  aroma_plus(ob, nullptr, AROMA_KEKULE | AROMA_RINGS | AROMA_CHARGES);
  for (S_AT* a : neutral)
    if (a->fcharge12 == 12) a->fcharge12 = 0;
}

// The bonds the text wrote aromatic (code 4), each once.
std::vector<std::pair<S_AT*, S_AT*>> aromaticBonds(S_OB* ob) {
  std::vector<std::pair<S_AT*, S_AT*>> out;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    for (int k = 0; a->nb && a->nb[k] && k < 8; k++)
      if (a->nb[k] > a && ((a->bondCodes >> (4 * k)) & 15u) == 4) out.push_back({a, a->nb[k]});
  return out;
}

// Types and charges come from a Kekule form of the aromatic bonds; the
// object keeps the aromatic bonds its text wrote, as every later typing
// finds its own form of them again.
int chemistry(S_OB* ob) {
  const std::vector<std::pair<S_AT*, S_AT*>> written = aromaticBonds(ob);
  aromaWithWrittenCharges(ob);
  setMMFFtypes(ob, nullptr, 0);
  const int slot = takeSlot(ob);
  if (!slot) return 0;
  setChargeMMFF(slot);
  dropSlot(ob, slot);
  for (const auto& e : written) {
    const int ka = bondIndex(e.first, e.second), kb = bondIndex(e.second, e.first);
    if (ka >= 0) e.first->bondCodes = withBondNibble(e.first->bondCodes, ka, 4);
    if (kb >= 0) e.second->bondCodes = withBondNibble(e.second->bondCodes, kb, 4);
  }
  return rdMMFFLibraries();
}

// ---- the finished object's variables ----

// The first child of x in its bond list.
S_AT* firstChild(const S_AT* x) {
  for (S_AT** c = x->nb; c && *c; c++)
    if ((*c)->vk && (*c)->vk->parent == x) return *c;
  return nullptr;
}

void fixVariables(Build& b) {
  for (S_AT* a = obFirstAtom(b.ob); a; a = a->next) {
    S_VK* v = a->vk;
    if (!v) continue;
    const int i = atomIndex(b, a);
    const unsigned keep = i >= 0 ? b.keep[static_cast<size_t>(i)] : 0;
    v->tMask = keep & KEEP_T ? v->tMask | 1u : v->tMask & ~1u;
    v->aMask = keep & KEEP_A ? v->aMask | 1u : v->aMask & ~1u;
    v->bMask = keep & KEEP_B ? v->bMask | 1u : v->bMask & ~1u;
  }
  for (const Ring& r : b.rings)
    for (const std::vector<S_AT*>* path : {&r.closePath, &r.openPath})
      for (S_AT* x : *path) {
        S_AT* c = firstChild(x);
        S_AT* master = c && c->vk->phaseBase ? c->vk->phaseBase : c;
        if (!master) continue;
        if (b.p->bug) wrou("fixing torsion for %s..\n", master->name);
        master->vk->tMask &= ~1u;
      }
}

// A free torsion turns about the bond of its atom's parent and
// grandparent: that bond cannot stay aromatic.
void singleRotors(Build& b) {
  for (int i = 0; i < b.n; i++) {
    S_VK* v = b.atoms[i].vk;
    if (!(v->tMask & 1u) || !v->parent || !v->parent->vk) continue;
    S_AT* p = v->parent;
    S_AT* g = p->vk->parent;
    if (!g || atomIndex(b, p) < 0 || atomIndex(b, g) < 0 || bondType(p, g) != 4) continue;
    if (b.p->bug) wrou("correcting bond type %s--%s to single\n", g->name, p->name);
    setBondType(1, p, g, 0);
  }
}

// Bonds whose stretching row is aromatic take the row of their chemical
// code.
void retypeAromaticBonds(Build& b) {
  for (int i = 0; i < b.n; i++) {
    S_AT* a = &b.atoms[i];
    S_VK* v = a->vk;
    if (v->parent && atomIndex(b, v->parent) >= 0 && bondOrder(v->bNum) == 4) {
      const int code = bondType(a, v->parent);
      v->bNum = static_cast<uint16_t>(fnBondType(a, v->parent, code));
      if (b.p->bug) wrou(" FIXED HERE %s ->vk->tybl=%d (%d) %s\n", a->name, v->bNum, code, v->parent->name);
    }
    for (int k = 0; k < 4 && v->c2 && v->c2[k]; k++) {
      const int type = static_cast<int>(v->c2ty >> (8 * k) & 0xffu);
      if (bondOrder(type) != 4) continue;
      const int code = bondType(a, v->c2[k]);
      const unsigned t = static_cast<unsigned>(fnBondType(a, v->c2[k], code)) & 0xffu;
      v->c2ty = (v->c2ty & ~(0xffu << (8 * k))) | (t << (8 * k));
      if (b.p->bug) wrou(" FIXED HERE %s ->vk->c2ty=%d (%d) %s\n", a->name, t, code, v->c2[k]->name);
    }
  }
}

int finish(Build& b) {
  fixVariables(b);
  singleRotors(b);
  retypeAromaticBonds(b);
  if (!mkboli(b.ob, 0, nullptr)) return 0;
  if (unfixMsVtVa(b.ml) < 0) return 0;
  if (!fix6Virtuals(b.ob) || !vkge()) return 0;
  mkadat(b.ob);
  return vkzzob(b.ob, 0);
}

// Steps after the object exists; 0 on any failure.
int buildObject(Build& b) {
  Parse& p = *b.p;
  S_AT* pair[2] = {&sh->originAtoms[VK_ORIGIN_ATOMS - 1], nullptr};
  S_AT* vt1 = rdVtResidue(pair, b.re);
  if (!vt1) return 0;
  countHydrogens(p);
  b.n = 0;
  int hydrogens = 0;
  for (const Token& t : p.tokens) b.n += 1 + t.hydrogens, hydrogens += t.hydrogens;
  if (b.n == 0) return wrer("[884] vek-absurd: no atoms in %s string", p.label);
  if (!nameRoom(p, "h", hydrogens)) return 0;
  if (!allocateAtoms(b, pair[1]) || !buildAtoms(b, pair[1])) return 0;
  const StereoAsked asked = askedStereo(b);
  if (!b.rings.empty()) {
    if (!shapeRings(b) || !vkzzob(b.ob, 0)) return 0;
  } else if (!vkzzob(b.ob, ZZ_BONDS_CHANGED)) {
    return 0;
  }
  marksInBondOrder(asked);
  if (!shake(b.ob, 0.05)) return 0;
  // The restraint on the marks holds a centre in its well but cannot
  // carry it out of the wrong one: the first geometry is mended before
  // the minimisation starts.
  if (mendStereo(b.ob, asked, false, false) && !fromPositions(b.ob)) return 0;
  if (!chemistry(b.ob) || !minimizeCartesian(b.ob)) return 0;
  if (!settleStereo(b, asked) || !finish(b)) return 0;
  // Every centre keeps its mark, in the order of the final bond lists.
  marksInBondOrder(asked);
  return 1;
}

}  // namespace smilesbuild

int buildSmilesSln(const char* text, const char* name, int sln) {
  using namespace smilesbuild;
  Parse p;
  p.label = sln ? "SLN" : "SMILES";
  if (!text) return wrer("[877] Use: build %s s_%s [name=s_object_name]", sln ? "sln" : "smiles", p.label);
  if (sln && settingOn("l_warn"))
    wrwarn(" Warning> [79] build sln s_sln  is under construction (may behave as a hybrid with smiles)\n");
  if (gecmop(cm_tree)) {
    int n = 0;
    unsigned char *elements = nullptr, *matrices = nullptr;
    const int ok = bondSmiles(text, &n, &elements, &matrices);
    if (ok) bfree(elements);
    return ok;
  }
  if (!text[0]) return wrer("[878] %s string is empty", p.label);
  p.text = text;
  const char* dot = std::strchr(text, '.');
  p.end = static_cast<int>(dot ? dot - text : static_cast<long>(std::strlen(text)));
  p.bug = settingOn("l_bug");
  int deepest = 0;
  if (!depthPass(p, &deepest) || !atomPass(p, deepest)) return 0;
  // Names, atom codes and bond lengths come from the classic libraries.
  if (vknolb(1, 0)) return 0;
  E_MKNAME rules = MKNAME_VALID | MKNAME_OBJECT;
  if (!name) rules |= MKNAME_UNIQUE;
  const std::string own = makeVekName(name ? name : "def", 64, rules);
  Build b;
  b.p = &p;
  b.ob = newOneResidueObject(own.c_str(), "un");
  if (!b.ob) return 0;
  b.ml = b.ob->firstMol;
  b.re = b.ml->firstRes;
  if (!buildObject(b)) {
    dtObject(b.ob, 0);
    countObject();
    return failure(p);
  }
  if (settingOn("l_info")) wrou(" Info> Object  a_%s.  has been successfully built\n", b.ob->name);
  return 1;
}

int vkBuildSmiles(int sln) {
  const char* option = geopst(cm_name);
  const std::string name = option ? option : "";
  const char* word = gecmst(nullptr);
  const std::string text = word ? word : "";
  gecmop(cm_simple);
  return buildSmilesSln(word ? text.c_str() : nullptr, option ? name.c_str() : nullptr, sln);
}

S_OB* newOneResidueObject(const char* name, const char* residue) {
  const char* confirmed = obNaConfirm(1, name);
  if (!confirmed) return nullptr;
  S_OB* ob = NEW0(S_OB);
  S_ML* ml = ob ? NEW0(S_ML) : nullptr;
  S_RE* re = ml ? NEW0(S_RE) : nullptr;
  char* remark = re ? static_cast<char*>(std::calloc(1, 1)) : nullptr;
  if (!remark) {
    std::free(re);
    std::free(ml);
    std::free(ob);
    wrer("[882] can not create object");
    return nullptr;
  }
  std::snprintf(ob->name, sizeof ob->name, "%s", confirmed);
  std::snprintf(ob->origName, sizeof ob->origName, "%s", confirmed);
  ob->remark = remark;
  ob->type = 0;
  ob->selMask = 1u;
  ob->firstMol = ml;
  ml->ob = ob;
  ml->firstRes = re;
  ml->selMask = 1u;
  ml->chain = ' ';
  std::snprintf(ml->name, sizeof ml->name, "m");
  re->ml = ml;
  re->number = 1;
  re->ins = ' ';
  re->ss = '_';
  re->selMask = 1u;
  std::snprintf(re->name, sizeof re->name, "%s", residue);
  re->rety = furety(residue);
  if (S_OB* last = sh->lastObject) last->next = ob;
  else sh->firstObject = ob;
  sh->lastObject = ob;
  return ob;
}
