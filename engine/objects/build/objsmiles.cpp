// The SMILES and SLN writers of internal-coordinate objects. Each fragment
// is one walk of the tree from its first marked atom: the main continuation
// follows without parentheses, the other children are branches, and extra
// bonds become ring closures. The walk keeps its own stack of open atoms,
// so deep trees cost no recursion; the text grows in a string and is copied
// into the scratch space once it is complete.
#include "engine/objects/build/objsmiles.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chem/model/chemdata.h"                        // replaceAfterVek, replaceExact
#include "chem/smiles/matcher.h"                        // MT_STRICT_BONDS
#include "engine/forcefield/energy/elements.h"             // fnMendel
#include "engine/forcefield/energy/forcefield_services.h"  // S_BSTY
#include "engine/objects/build/objnames.h"
#include "engine/objects/build/reslib.h"                  // qfm2st
#include "engine/objects/build/smilesstereo.h"            // markInOrder
#include "engine/objects/model/selslots.h"                // isVirtual
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"

namespace objsmiles {

enum { RING_SLOTS = 30, SEQUENTIAL_RINGS = 10 };

// The work mark of an atom: the internal-coordinate record's scratch field,
// which every user sets for its own walk.
inline intptr_t& mark(S_AT* a) { return a->vk->scratchIndex; }
inline intptr_t markOf(const S_AT* a) { return a->vk ? a->vk->scratchIndex : 0; }

inline bool isHydrogen(const S_AT* a) { return a->name[0] == 'h'; }
inline bool selected(const S_AT* a, uint32_t mask) { return (a->selMask & mask) != 0; }

bool inExtra(const S_AT* atom, const S_AT* b) {
  if (!atom->vk || !atom->vk->c2) return false;
  for (S_AT** p = atom->vk->c2; *p; p++)
    if (*p == b) return true;
  return false;
}

// Chemical bond order of a bond-stretching type; 0 for a type the shell
// lacks.
int bondOrder(int type) {
  if (!sh->bsty || type < 0 || type >= sh->nbsty) return 0;
  return sh->bsty[type].bondType & 15;
}
int treeOrder(const S_AT* a) { return bondOrder(a->vk->bNum); }
// The type byte of extra bond k; the word holds four.
int extraOrder(const S_AT* a, int k) {
  return k < 4 ? bondOrder(static_cast<int>(a->vk->c2ty >> (8 * k) & 0xffu)) : 0;
}

// ---- the valence-bond form of the charged groups ----

// What the chemistry's group normalisation (ChemicalData::replaceAfterVek)
// and the object forms below make of the atoms to be written: the formal
// charges and bond orders they changed. A group whose charge the object
// shares over its atoms (-1/2 on each carboxylate oxygen, +1/3 on each
// guanidinium nitrogen, ...) and whose bonds it gives in a shared form is
// written in one valence-bond form with whole charges; everything else as
// the object has it.
struct GroupForm {
  std::unordered_map<const S_AT*, int> charge;                   // twelfths
  std::map<std::pair<const S_AT*, const S_AT*>, int> order;      // 1 to 4, lower address first

  static std::pair<const S_AT*, const S_AT*> key(const S_AT* a, const S_AT* b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
  }
  int chargeOf(const S_AT* a) const {
    if (charge.empty()) return a->fcharge12;
    auto it = charge.find(a);
    return it == charge.end() ? a->fcharge12 : it->second;
  }
  // The order of bond a-b: the normalised one, else the object's.
  int orderOf(const S_AT* a, const S_AT* b, int own) const {
    if (order.empty()) return own;
    auto it = order.find(key(a, b));
    return it == order.end() ? own : it->second;
  }
  // Whether bond k of atom is aromatic: the normalised order, else its code.
  bool aromaticAt(const S_AT* atom, int k) const {
    bool own = k < 8 && (atom->bondCodes >> (4 * k) & 4u);
    if (order.empty()) return own;
    auto it = order.find(key(atom, atom->nb[k]));
    return it == order.end() ? own : it->second == 4;
  }
};

bool isHydrogenName(const char* n) { return n[0] == 'h' || n[0] == 'd'; }

// The shared forms the residue library and the MMFF94 typing of built
// objects give that the chemistry's rules leave alone, rewritten after
// them: a carboxylate or a phosphodiester on one double and one single
// bond, an amidinium on a double and a single bond, a guanidinium or
// amidinium on aromatic bonds (the double bond to a terminal nitrogen
// where there is one), and the azolate anions (tetrazolate, the
// triazolates, pyrazolate, imidazolate), whose -1 the typing shares over
// the ring nitrogens, in one form with the charge on one of them.
// The ring atoms are written in lower case: "#6" and "#7" are the
// aliphatic atoms only, and the ring atoms of the chemical are aromatic.
// The charged ring nitrogens carry no substituent (D2).
const char* const kObjectForms[][2] = {
    {"[C](=[O-/2])-[O-/2]", "C(=O)[O-]"},
    {"P(=[O-/2])-[O-/2]", "P(=O)[O-]"},
    {"C(=[N+/2])-[N+/2]", "C(=[N+])N"},
    {"[#6;D3](:[#7+/3;D1])(:[#7+/3]):[#7+/3]", "C(=[N+])(N)N"},
    {"[#6;D3](:[#7+/3])(:[#7+/3]):[#7+/3]", "C(=[N+])(N)N"},
    {"[C](:[N+/2;D1]):[N+/2]", "C(=[N+])N"},
    {"[C](:[N+/2]):[N+/2]", "C(=[N+])N"},
    {"c1:[n-/4;D2]:[n-/4;D2]:[n-/4;D2]:[n-/4;D2]:1", "C1=NN=N[N-]1"},
    {"c1:[n-/3;D2]:c:[n-/3;D2]:[n-/3;D2]:1", "C1=NC=N[N-]1"},
    {"c1:[n-/3;D2]:[n-/3;D2]:[n-/3;D2]:c:1", "C1=N[N-]N=C1"},
    {"c1:c:c:[n-/2;D2]:[n-/2;D2]:1", "C1=CC=N[N-]1"},
    {"c1:c:[n-/2;D2]:c:[n-/2;D2]:1", "C1=C[N-]C=N1"},
};

// The rules above as chemicals, read on first use.
const std::vector<std::pair<Chemical, Chemical>>& objectForms() {
  static const std::vector<std::pair<Chemical, Chemical>> rules = [] {
    std::vector<std::pair<Chemical, Chemical>> r;
    for (const auto& k : kObjectForms)
      r.emplace_back(Chemical(KivString(k[0]), nullptr), Chemical(KivString(k[1]), nullptr));
    return r;
  }();
  return rules;
}

// The order the writer gives bond k of a (to b): the tree bond's or the
// extra bond's type, else the bond code.
int writtenOrder(const S_AT* a, int k) {
  const S_AT* b = a->nb[k];
  if (a->vk->parent == b) return treeOrder(a);
  if (b->vk && b->vk->parent == a) return treeOrder(b);
  for (int e = 0; a->vk->c2 && a->vk->c2[e]; e++)
    if (a->vk->c2[e] == b) return extraOrder(a, e);
  unsigned code = k < 8 ? (a->bondCodes >> (4 * k) & 15u) : 1u;
  return (code & 4u) ? 4 : code >= 1 && code <= 3 ? static_cast<int>(code) : 1;
}

// The chemical of the object's heavy atoms that are to be written
// (elements by name, charges, hydrogens counted, bonds by their written
// orders), normalised; the changes go into form.
void groupForm(S_OB* ob, uint32_t mask, GroupForm& form) {
  form.charge.clear();
  form.order.clear();
  std::vector<S_AT*> atoms;
  std::unordered_map<const S_AT*, int> index;
  S_AT* first = ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes->firstAtom : nullptr;
  for (S_AT* a = first; a; a = a->next) {
    if (!a->vk || !selected(a, mask) || isVirtual(a) || isHydrogenName(a->name)) continue;
    index[a] = static_cast<int>(atoms.size());
    atoms.push_back(a);
  }
  // Only a charge shared in twelfths needs another form; an object with
  // whole charges alone is written as it is.
  bool shared = false;
  for (const S_AT* a : atoms) shared = shared || a->fcharge12 % 12 != 0;
  if (!shared || atoms.size() > 65000) return;
  Chemical c(new ChemicalData());
  for (const S_AT* at : atoms) {
    S_KIV_AT x;
    const int e = fnMendel(at->name);
    x.common.element = static_cast<int16_t>(e > 0 && e < EL_ANY ? e : EL_ANY);
    if (at->fcharge12) {
      x.common.charge = at->fcharge12;
      x.flags |= AT_CHARGE_GIVEN;
    }
    int h = 0;
    for (int k = 0; at->nb && at->nb[k]; k++)
      if (isHydrogenName(at->nb[k]->name) && !isVirtual(at->nb[k])) h++;
    x.hStored = static_cast<uint8_t>(h < 14 ? h + 1 : 15);
    c->addAtom(x);
  }
  std::vector<int> aromaticBonds(atoms.size(), 0);
  for (size_t i = 0; i < atoms.size(); i++) {
    const S_AT* a = atoms[i];
    for (int k = 0; a->nb && a->nb[k]; k++) {
      auto j = index.find(a->nb[k]);
      if (j == index.end() || static_cast<size_t>(j->second) <= i) continue;
      const int order = writtenOrder(a, k);
      S_BO b(static_cast<int>(i), j->second, order == 4 ? BT_AROMATIC : order);
      if (order == 4) {
        b.flags |= BO_AROMATIC;
        aromaticBonds[i]++;
        aromaticBonds[static_cast<size_t>(j->second)]++;
      }
      c->addBond(b);
    }
  }
  c->calcConnectivity(0);
  c->findSSSR(nullptr);
  c->calcConnectivity(0);
  // Ring atoms with aromatic bonds are aromatic; a chain atom between
  // aromatic bonds (a guanidinium carbon) is not.
  for (size_t i = 0; i < atoms.size(); i++) {
    S_KIV_AT& x = c->atom(static_cast<int>(i));
    if (aromaticBonds[i] >= 2 && x.ringSizes) x.flags |= AT_AROMATIC;
  }
  std::vector<int> charges(atoms.size());
  for (size_t i = 0; i < atoms.size(); i++) charges[i] = c->atom(static_cast<int>(i)).common.charge;
  std::map<std::pair<int, int>, int> types;
  for (int k = 0; k < c->nBonds(); k++) types[{c->bond(k).atomA, c->bond(k).atomB}] = c->bond(k).type;
  c->replaceAfterVek();
  objectGroupForms(c.data());
  for (size_t i = 0; i < atoms.size(); i++) {
    const int q = c->atom(static_cast<int>(i)).common.charge;
    if (q != charges[i]) form.charge[atoms[i]] = q;
  }
  for (int k = 0; k < c->nBonds(); k++) {
    const S_BO& b = c->bond(k);
    auto was = types.find({b.atomA, b.atomB});
    if (was == types.end() || was->second == b.type) continue;
    form.order[GroupForm::key(atoms[b.atomA], atoms[b.atomB])] = b.type;
  }
}

bool lastIsLower(const std::string& out) {
  return !out.empty() && std::islower(static_cast<unsigned char>(out.back()));
}

// What the scan of an atom's bonds found: its children, the main
// continuation among them and the hydrogens it takes.
struct Scan {
  int aromatic = 0;
  int hcount = 0;
  S_AT* main = nullptr;
};

// A child: selected, real, not the parent, not an extra-bond partner, not
// written yet and not a hydrogen (those are counted). Branches are appended
// to kids in bond order, the main continuation left out. marked(a) says
// whether an atom still waits to be written or counted; counting clears it.
template <typename Marked>
Scan scanBonds(S_AT* atom, uint32_t mask, const GroupForm& form, std::vector<S_AT*>& kids, Marked marked) {
  Scan s;
  const S_AT* parent = atom->vk->parent;
  size_t first = kids.size();
  S_AT* candidate = nullptr;
  bool any = false;
  for (int k = 0; atom->nb && atom->nb[k]; k++) {
    S_AT* b = atom->nb[k];
    if (form.aromaticAt(atom, k)) s.aromatic++;
    if (b == parent || !selected(b, mask) || isVirtual(b) || !b->vk || inExtra(atom, b)) continue;
    if (isHydrogen(b)) {
      if (marked(b)) {
        s.hcount++;
        mark(b) = 0;
      }
      continue;
    }
    // An atom written already is reached again only through a bond that is
    // neither in the tree nor among the extra bonds: never twice.
    if (!marked(b)) continue;
    kids.push_back(b);
    if (!any) candidate = b->vk->phaseBase, any = true;
    if (b == candidate || !candidate || !selected(candidate, mask) || isHydrogen(candidate) || isVirtual(candidate))
      candidate = b;
    else if (m_bo(candidate, atom, mask) < m_bo(b, atom, mask))
      candidate = b;
  }
  if (!any) return s;
  // The torsion master may be a sibling that is no child here: then the
  // child with the most further bonds continues.
  size_t at = kids.size();
  for (size_t i = first; i < kids.size(); i++)
    if (kids[i] == candidate) at = i;
  if (at == kids.size()) {
    at = first;
    for (size_t i = first + 1; i < kids.size(); i++)
      if (m_bo(kids[i], atom, mask) > m_bo(kids[at], atom, mask)) at = i;
  }
  s.main = kids[at];
  kids.erase(kids.begin() + static_cast<long>(at));
  return s;
}

void hydrogenCount(std::string& out, int hcount) {
  if (hcount <= 0) return;
  out += 'H';
  if (hcount >= 10) out += '9';
  else if (hcount >= 2) out += static_cast<char>('0' + hcount);
}

// One open atom of the walk: its branches kids[next, end) still to write,
// its main continuation, and whether a ")" follows its chain.
struct Frame {
  size_t begin, next;
  S_AT* main;
  bool branch;
};

// The writing of one notation: the atom head (bond, symbol, rings) and the
// walk that both notations share.
struct Writer {
  std::string& out;
  uint32_t mask;
  const GroupForm& form;
  bool sln;
  bool bug;
  bool warn;
  std::vector<S_AT*> kids;
  std::vector<Frame> frames;
  // Double-bond ends with their marked neighbour and its mark, by the end
  // and the other end; the stereo double bonds of each atom.
  std::map<std::pair<const S_AT*, const S_AT*>, std::pair<const S_AT*, char>> ends = {};
  std::unordered_map<const S_AT*, std::vector<const S_AT*>> partners = {};

  // The walk from atom: heads, branches in parentheses, continuations.
  int walk(S_AT* atom, int hcount) {
    frames.clear();
    kids.clear();
    if (!enter(atom, hcount, true, false)) return 0;
    while (!frames.empty()) {
      Frame& f = frames.back();
      if (f.next < kids.size()) {
        S_AT* b = kids[f.next++];
        out += '(';
        if (!enter(b, 0, false, true)) return 0;
        continue;
      }
      S_AT* main = f.main;
      bool branch = f.branch;
      kids.resize(f.begin);
      frames.pop_back();
      if (main) {
        if (bug) wrwarn("%s\n", out.c_str());
        if (!enter(main, 0, false, branch)) return 0;
      } else if (branch) {
        out += ')';
      }
    }
    return 1;
  }

  // Writes the atom's own text and pushes its frame; 0 after an error.
  int enter(S_AT* atom, int hcount, bool start, bool branch) {
    size_t begin = kids.size();
    Scan s;
    if (!(sln ? slnHead(atom, hcount, start, &s) : smilesHead(atom, hcount, start, &s))) return 0;
    frames.push_back({begin, begin, s.main, branch});
    return 1;
  }

  // ---- SMILES ----

  void smilesBond(const S_AT* from, const S_AT* atom, int order, bool aromatic, int hcount, int charge) {
    switch (order) {
      case 2: out += '='; break;
      case 3: out += '#'; break;
      case 1:
        if (const char d = direction(from, atom)) out += d;
        else if (aromatic && lastIsLower(out)) out += '-';
        break;
      case 4:
        if (!(aromatic && !sh->smilesExplicitH && hcount == 0 && charge == 0)) out += ':';
        break;
      default: break;
    }
  }

  int smilesHead(S_AT* atom, int hcount, bool start, Scan* result) {
    int q = form.chargeOf(atom), charge = 0;
    if (q % 12) {
      if (warn) wrwarn(" Warning> [49] couldn't use formal charge %s of atom %s\n", qfm2st(q), atst(atom));
    } else {
      charge = q / 12;
    }
    mark(atom) = 0;
    S_AT* parent = atom->vk->parent;
    const size_t first = kids.size();
    Scan s = scanBonds(atom, mask, form, kids, [](const S_AT* h) { return markOf(h) != 0; });
    bool aromatic = s.aromatic >= 2;
    hcount += s.hcount;
    const bool from = !start && parent && selected(parent, mask) && !isVirtual(parent);
    if (from) smilesBond(parent, atom, form.orderOf(atom, parent, treeOrder(atom)), aromatic, hcount, charge);
    int chiral = static_cast<int>(atom->stereo & 3u);
    const char* n = atom->name;
    if (chiral == 1 || chiral == 2 || charge || hcount) {
      // A centre's hydrogens are part of its mark: written even when they
      // are not selected.
      if (!hcount && (charge || chiral == 1 || chiral == 2))
        for (int k = 0; atom->nb && atom->nb[k]; k++)
          if (atom->nb[k] != parent && isHydrogen(atom->nb[k])) hcount++;
      out += '[';
      if (std::isupper(static_cast<unsigned char>(n[0])) && std::isalpha(static_cast<unsigned char>(n[1]))) {
        out += n[0];
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(n[1])));
      } else if (n[0] == 'x') {
        out += '*';
      } else {
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
      }
      if (chiral == 1 || chiral == 2) chiral = writtenMark(atom, from ? parent : nullptr, hcount, first, s.main);
      if (chiral == 1) out += '@';
      else if (chiral == 2) out += "@@";
      hydrogenCount(out, hcount);
      if (charge == 1) out += '+';
      else if (charge == -1) out += '-';
      else if (charge) {
        char b[16];
        std::snprintf(b, sizeof b, "%+d", charge);
        out += b;
      }
      out += ']';
    } else {
      hcount = 0;
      if (n[0] && std::strchr("bcnopsfi", n[0])) {
        out += aromatic ? n[0] : static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
      } else if ((n[0] == 'C' && n[1] == 'l') || (n[0] == 'B' && n[1] == 'r')) {
        out += n[0];
        out += n[1];
      } else if (std::isupper(static_cast<unsigned char>(n[0])) && std::isalpha(static_cast<unsigned char>(n[1]))) {
        out += '[';
        out += n[0];
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(n[1])));
        out += ']';
      } else if (n[0] == 'd') {
        out += "[2H]";
      } else if (n[0] == 'x') {
        out += '*';
      } else {
        out += '[';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
        out += ']';
      }
    }
    if (!smilesRings(atom, aromatic, hcount, charge)) return 0;
    *result = s;
    return 1;
  }

  // The mark of a centre for the order it is written in: the atom it is
  // reached from, its hydrogen, its ring partners, its branches, its
  // continuation. The mark as kept when that order is not all of its
  // neighbours.
  int writtenMark(const S_AT* atom, const S_AT* from, int hcount, size_t first, const S_AT* main) const {
    std::vector<const S_AT*> order;
    if (from) order.push_back(from);
    if (hcount == 1) {
      const S_AT* h = nullptr;
      for (int k = 0; atom->nb && atom->nb[k]; k++)
        if (isHydrogen(atom->nb[k]) && atom->nb[k] != from) h = atom->nb[k];
      order.push_back(h);
    }
    for (int k = 0; atom->vk->c2 && atom->vk->c2[k]; k++)
      if (selected(atom->vk->c2[k], mask) && !isVirtual(atom->vk->c2[k])) order.push_back(atom->vk->c2[k]);
    for (size_t i = first; i < kids.size(); i++) order.push_back(kids[i]);
    if (main) order.push_back(main);
    // A lone pair stands second.
    if (order.size() == 3 && hcount == 0) order.insert(order.begin() + 1, nullptr);
    return markInOrder(atom, order);
  }

  int smilesRings(S_AT* atom, bool aromatic, int hcount, int charge) {
    if (!atom->vk->c2) return 1;
    for (int k = 0; atom->vk->c2[k]; k++) {
      S_AT* p = atom->vk->c2[k];
      if (!selected(p, mask) || isVirtual(p)) continue;
      int i = -1;
      for (int e = 0; e < RING_SLOTS; e++)
        if (sh->exboSmiles[e][0] == atom && sh->exboSmiles[e][1] == p) {
          i = e;
          break;
        }
      const bool opens = i < 0;
      if (i >= 0) {
        sh->exboSmiles[i][0] = sh->exboSmiles[i][1] = nullptr;
      } else {
        int next = sh->lsexboSmiles + 1;
        if (next >= 0 && next < SEQUENTIAL_RINGS && !sh->exboSmiles[next][0]) {
          i = next;
        } else {
          for (int e = 0; e < RING_SLOTS && i < 0; e++)
            if (!sh->exboSmiles[e][0]) i = e;
        }
        if (i < 0) return wrer("[819] too many extra bonds (>%d) in the selected fragment!", RING_SLOTS);
        sh->exboSmiles[i][0] = p;
        sh->exboSmiles[i][1] = atom;
        sh->lsexboSmiles = i;
      }
      switch (form.orderOf(atom, p, extraOrder(atom, k))) {
        case 2: out += '='; break;
        case 3: out += '#'; break;
        case 1:
          // A ring bond's direction goes at its opening digit only.
          if (const char d = opens ? direction(atom, p) : 0) out += d;
          else if (lastIsLower(out)) out += '-';
          break;
        case 4:
          if (!(aromatic && !sh->smilesExplicitH && hcount == 0 && charge == 0)) out += ':';
          break;
        default: break;
      }
      char b[8];
      if (i + 1 < 10) std::snprintf(b, sizeof b, "%d", i + 1);
      else std::snprintf(b, sizeof b, "%%%02d", i + 1);
      out += b;
    }
    return 1;
  }

  // ---- double-bond directions ----

  // The double bonds of an atom whose sides the coordinates tell apart:
  // both ends carry another written neighbour, and a ring holding the
  // bond has at least eight atoms.
  const std::vector<const S_AT*>& stereoPartners(const S_AT* e) {
    auto found = partners.find(e);
    if (found != partners.end()) return found->second;
    std::vector<const S_AT*>& list = partners[e];
    for (int k = 0; e->nb && e->nb[k]; k++) {
      const S_AT* w = e->nb[k];
      if (!written(w) || form.orderOf(e, w, writtenOrder(e, k)) != 2) continue;
      if (otherWritten(e, w) && otherWritten(w, e) && !smallRing(e, w)) list.push_back(w);
    }
    return list;
  }
  bool written(const S_AT* a) const { return a->vk && selected(a, mask) && !isVirtual(a) && !isHydrogen(a); }
  bool otherWritten(const S_AT* e, const S_AT* w) const {
    for (int k = 0; e->nb && e->nb[k]; k++)
      if (e->nb[k] != w && written(e->nb[k])) return true;
    return false;
  }
  // Whether e and w meet again within seven bonds without their own bond.
  bool smallRing(const S_AT* e, const S_AT* w) const {
    std::vector<std::pair<const S_AT*, int>> queue{{e, 0}};
    std::vector<const S_AT*> seen{e};
    for (size_t i = 0; i < queue.size(); i++) {
      const S_AT* x = queue[i].first;
      if (queue[i].second >= 7) continue;
      for (int k = 0; x->nb && x->nb[k]; k++) {
        const S_AT* y = x->nb[k];
        if ((x == e && y == w) || isVirtual(y)) continue;
        if (y == w) return true;
        bool known = false;
        for (const S_AT* z : seen) known = known || z == y;
        if (known) continue;
        seen.push_back(y);
        queue.push_back({y, queue[i].second + 1});
      }
    }
    return false;
  }
  // Whether n (on e) and r (on w) lie on opposite sides of e=w.
  static bool transOf(const S_AT* n, const S_AT* e, const S_AT* w, const S_AT* r) {
    const double d[3] = {w->x - e->x, w->y - e->y, w->z - e->z};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double u[3] = {n->x - e->x, n->y - e->y, n->z - e->z}, v[3] = {r->x - w->x, r->y - w->y, r->z - w->z};
    const double du = (u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) / dd, dv = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd;
    double dot = 0;
    for (int i = 0; i < 3; i++) dot += (u[i] - du * d[i]) * (v[i] - dv * d[i]);
    return dot < 0;
  }
  static char flip(char c) { return c == '/' ? '\\' : '/'; }

  // The mark of the single bond u-v, u written first, or 0 for none. A
  // mark of an end reads as "n/e" with its neighbour n before it; the
  // first bond written at an end of a double bond gets one, chosen to
  // agree with the other end when that has its mark.
  char direction(const S_AT* u, const S_AT* v) {
    char forced = 0, consistent = 0;
    bool open = false;
    for (int side = 0; side < 2; side++) {
      const S_AT* e = side ? v : u;
      const S_AT* n = side ? u : v;
      for (const S_AT* w : stereoPartners(e)) {
        if (w == n) continue;
        auto mine = ends.find({e, w});
        if (mine != ends.end()) {
          if (!consistent) consistent = literal(flip(mine->second.second), side);
          continue;
        }
        auto other = ends.find({w, e});
        if (other != ends.end()) {
          const char c = transOf(n, e, w, other->second.first) ? flip(other->second.second) : other->second.second;
          if (!forced) forced = literal(c, side);
        }
        open = true;
      }
    }
    if (!open) return 0;
    const char d = forced ? forced : consistent ? consistent : '/';
    for (int side = 0; side < 2; side++) {
      const S_AT* e = side ? v : u;
      const S_AT* n = side ? u : v;
      for (const S_AT* w : stereoPartners(e))
        if (w != n && !ends.count({e, w})) ends[{e, w}] = {n, literal(d, side)};
    }
    return d;
  }
  // The written mark of an end's mark (and back): the same when the
  // neighbour comes first (side 1), the other one when it follows.
  static char literal(char c, int side) { return side ? c : flip(c); }

  // ---- SLN ----

  int slnHead(S_AT* atom, int hcount, bool start, Scan* result) {
    if (mark(atom) < 0) mark(atom) = 0;
    S_AT* parent = atom->vk->parent;
    Scan s = scanBonds(atom, mask, form, kids, [](const S_AT* h) { return markOf(h) < 0; });
    hcount += s.hcount;
    const char* n = atom->name;
    if (!start && parent && selected(parent, mask) && !isVirtual(parent)) {
      switch (form.orderOf(atom, parent, treeOrder(atom))) {
        case 2: out += '='; break;
        case 3: out += '#'; break;
        case 4: out += ':'; break;
        case 1:
          if (n[0] == 'd') out += '-';
          break;
        default: break;
      }
    }
    if (std::isupper(static_cast<unsigned char>(n[0]))) {
      out += n[0];
      if (std::isalpha(static_cast<unsigned char>(n[1])))
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(n[1])));
    } else if (n[0] == 'd') {
      out += 'H';
    } else {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    }
    size_t bracket = out.size();
    out += '[';
    if (atom->vk->c2 && mark(atom) < 1) {
      for (int k = 0; atom->vk->c2[k]; k++) {
        S_AT* p = atom->vk->c2[k];
        if (selected(p, mask) && !isVirtual(p) && p->vk && markOf(p) < 1) {
          mark(atom) = ++sh->lsexboSmiles;
          char b[24];
          std::snprintf(b, sizeof b, "%d:", sh->lsexboSmiles);
          out += b;
          break;
        }
      }
    }
    int q = form.chargeOf(atom);
    char b[40] = "";
    if (q == 12) std::snprintf(b, sizeof b, "+;");
    else if (q == -12) std::snprintf(b, sizeof b, "-;");
    else if (q && q % 12 == 0) std::snprintf(b, sizeof b, "charge=%+d;", q / 12);
    else if (q && q % 6 == 0) std::snprintf(b, sizeof b, "fcharge=%+.1f;", q / 12.0);
    else if (q && q % 3 == 0) std::snprintf(b, sizeof b, "fcharge=%+.2f;", q / 12.0);
    else if (q) std::snprintf(b, sizeof b, "fcharge=%+.3f;", q / 12.0);
    out += b;
    if (n[0] == 'd') out += "I=2;";
    if (out.size() == bracket + 1) out.resize(bracket);
    else out.back() = ']';
    hydrogenCount(out, hcount);
    if (atom->vk->c2) {
      int last = -1;
      for (int k = 0; atom->vk->c2[k]; k++) {
        S_AT* p = atom->vk->c2[k];
        if (selected(p, mask) && !isVirtual(p) && p->vk && markOf(p) > 0) last = k;
      }
      for (int k = 0; k <= last; k++) {
        S_AT* p = atom->vk->c2[k];
        if (!selected(p, mask) || isVirtual(p) || !p->vk || markOf(p) <= 0) continue;
        bool bare = !s.main && k == last;
        if (!bare) out += '(';
        switch (form.orderOf(atom, p, extraOrder(atom, k))) {
          case 3: out += '#'; break;
          case 4: out += ':'; break;
          case 2: out += '='; break;
          default: break;
        }
        std::snprintf(b, sizeof b, "@%ld", static_cast<long>(markOf(p)));
        out += b;
        if (!bare) out += ')';
      }
    }
    *result = s;
    return 1;
  }
};

// Sets the marks of one object's atoms (selected real atoms value, the
// others 0) and the explicit-hydrogen flag; the first atom of its chain.
S_AT* markObject(S_OB* ob, uint32_t mask, intptr_t value) {
  sh->smilesExplicitH = 0;
  S_AT* first = ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes->firstAtom : nullptr;
  for (S_AT* a = first; a; a = a->next) {
    if (!a->vk) continue;
    bool on = selected(a, mask) && !isVirtual(a);
    mark(a) = on ? value : 0;
    if (on && isHydrogen(a)) sh->smilesExplicitH = 1;
  }
  return first;
}

bool waiting(const S_AT* a, bool sln) {
  if (!a->vk) return false;
  return sln ? markOf(a) < 0 : markOf(a) != 0;
}

// The fragments of one object, each followed by ".". 0 after an error.
int writeObject(S_OB* ob, uint32_t mask, bool sln, std::string& out) {
  S_AT* cursor = markObject(ob, mask, sln ? -1 : 1);
  GroupForm form;
  groupForm(ob, mask, form);
  Writer w{out, mask, form, sln, settingOn("l_bug"), settingOn("l_warn"), {}, {}};
  for (;;) {
    while (cursor && !waiting(cursor, sln)) cursor = cursor->next;
    if (!cursor) return 1;
    S_AT* start = cursor;
    int hcount = 0;
    if (isHydrogen(start) && start->nb && start->nb[0]) {
      S_AT* b = start->nb[0];
      S_AT* heavy = nullptr;
      if (waiting(b, sln)) heavy = b;
      else if (isVirtual(b) && start->nb[1] && waiting(start->nb[1], sln)) heavy = start->nb[1];
      if (heavy) {
        mark(start) = 0;
        start = heavy;
        hcount = 1;
      }
    }
    if (!sln) {
      sh->lsexboSmiles = -1;
      for (auto& e : sh->exboSmiles) e[0] = e[1] = nullptr;
    }
    if (!w.walk(start, hcount)) return 0;
    out += '.';
    if (!sln)
      for (int e = 0; e < RING_SLOTS; e++)
        if (sh->exboSmiles[e][0])
          wrer("[820] bad connectivity in ring #%d in the fragment starting with %s", e + 1, atst(start));
  }
}

char* notation(int slot, bool sln) {
  if (vknoob()) return nullptr;
  uint32_t mask = slot > 0 && slot < VK_SLOTS ? 1u << slot : 1u;
  if (slot == 0 && vknoVEK(sh->cuob)) return nullptr;
  if (sln) sh->lsexboSmiles = 0;
  std::string out;
  for (S_OB* ob = slot == 0 ? sh->cuob : sh->firstObject; ob; ob = slot == 0 ? nullptr : ob->next) {
    // The current object of slot 0 is taken whatever its own marks.
    if (slot != 0 && !(ob->selMask & mask)) continue;
    if (ob->type != 0) {
      if (settingOn("l_warn"))
        wrwarn(sln ? " Warning> [51] only VEK-objects may be used for SLN representation. Skipping a_%s. \n\tHint:  "
                     "convert a_%s.\n"
                   : " Warning> [50] only VEK-objects may be used for SMILES representation. Skipping a_%s. \n\tHint:  "
                     "convert a_%s.\n",
               ob->name, ob->name);
      continue;
    }
    if (!writeObject(ob, mask, sln, out)) return nullptr;
  }
  if (out.empty()) return const_cast<char*>(sh->emptyText);
  out.pop_back();
  return scratchCopy(out.data(), out.size());
}

}  // namespace objsmiles

void objectGroupForms(ChemicalData* c) {
  for (const auto& r : objsmiles::objectForms()) c->replaceExact(r.first, r.second, MT_STRICT_BONDS, false);
}

int m_bo(const S_AT* atom, const S_AT* from, uint32_t mask) {
  int n = 0;
  for (int k = 0; atom->nb && atom->nb[k]; k++) {
    const S_AT* b = atom->nb[k];
    if (b != from && (b->selMask & mask) && !isVirtual(b) && !objsmiles::inExtra(atom, b) && b->name[0] != 'h') n++;
  }
  return n;
}

int branchSmiles(std::string& out, S_AT* atom, uint32_t mask, int hcount) {
  objsmiles::GroupForm form;
  objsmiles::Writer w{out, mask, form, false, settingOn("l_bug"), settingOn("l_warn"), {}, {}};
  return w.walk(atom, hcount);
}

int branchSln(std::string& out, S_AT* atom, uint32_t mask, int hcount) {
  objsmiles::GroupForm form;
  objsmiles::Writer w{out, mask, form, true, settingOn("l_bug"), settingOn("l_warn"), {}, {}};
  return w.walk(atom, hcount);
}

char* mkSmiles(int slot) { return objsmiles::notation(slot, false); }

char* mkSln(int slot) { return objsmiles::notation(slot, true); }
