// assign residue: the residues of a molecule that has none (a peptide read
// or built as one chemical), found by matching the standard amino acids
// and generic backbones in its graph; the rest becomes hetero groups. The
// residues are chained along their bonds, their atoms named and tagged
// (_RES_, _RESNUM_), and written as the new object xxx through PDB text.
#include "chem/commands/assignresidue.h"

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/commands/mol2protein.h"
#include "chem/commands/stdresidues.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemrecords.h"
#include "chem/shell/chemfromatoms.h"
#include "chem/smiles/matcher.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn

namespace assignresidue {

constexpr uint32_t kFree = AT_AVAILABLE;  // not yet in a residue
constexpr uint32_t kTaken = AT_MARKED;    // in the current match or walk
constexpr uint32_t kSeen = AT_VISITED;    // reached by the hetero walk

typedef std::pair<std::string, std::vector<S_KIV_AT*> > Residue;

// The twenty standard templates (side-chain atoms with their heavy degree
// required, so that a further heavy atom there fails the template) and the
// three generic patterns with an attachment atom.
const std::vector<S_STD_RES::Template>& templates() {
  static std::vector<S_STD_RES::Template> all;
  if (!all.empty()) return all;
  std::vector<S_STD_RES::Template> stdamino = S_STD_RES::toChemVector(standardRes, false);
  for (S_STD_RES::Template& t : stdamino) {
    if (t.chem.isNull()) continue;
    for (int i = 0; i < t.chem->nAtoms() && i < static_cast<int>(t.names.size()); i++)
      if (t.names[i] != "c" && t.names[i] != "n") t.chem->atom(i).common.subst = static_cast<int8_t>(t.chem->atom(i).nNbr);
  }
  all = stdamino;
  for (S_STD_RES::Template& t : S_STD_RES::toChemVector(simpleRes, true)) all.push_back(t);
  return all;
}

bool heavy(const S_KIV_AT* a) { return a->element() != EL_H; }

int heavyNeighbours(const S_KIV_AT* a) {
  int n = 0;
  for (int k = 0; k < a->nNbr; k++) n += heavy(a->nbr[k]);
  return n;
}

// A carbon double-bonded to an oxygen that has no other heavy neighbour.
bool carbonyl(const S_KIV_AT* a) {
  if (a->element() != EL_C) return false;
  for (int k = 0; k < a->nNbr; k++) {
    const S_KIV_AT* o = a->nbr[k];
    if (o->element() == EL_O && ((a->nbrBondTypes >> (4 * k)) & 15) == BT_DOUBLE && heavyNeighbours(o) == 1) return true;
  }
  return false;
}

// Collects the atom and every atom reachable from it through atoms not
// yet taken, taking them. Atoms already in a residue are not entered, so
// a side chain bonded to another residue (a disulfide) never writes an
// atom twice.
void walk(S_KIV_AT* from, std::vector<S_KIV_AT*>& out) {
  std::vector<S_KIV_AT*> stack{from};
  from->flags |= kTaken;
  while (!stack.empty()) {
    S_KIV_AT* a = stack.back();
    stack.pop_back();
    out.push_back(a);
    for (int k = 0; k < a->nNbr; k++)
      if ((a->nbr[k]->flags & kFree) && !(a->nbr[k]->flags & kTaken) && heavy(a->nbr[k])) {
        a->nbr[k]->flags |= kTaken;
        stack.push_back(a->nbr[k]);
      }
  }
}

struct Work {
  Chemical c;
  S_ATLI atoms;          // engine atoms
  std::vector<int> map;  // chemical atom -> index in atoms
  std::vector<Residue> residues;

  S_AT* engineAtom(const S_KIV_AT* a) {
    int i = c->atomIndex(a);
    if (i < 0 || i >= static_cast<int>(map.size())) return nullptr;
    int k = map[static_cast<size_t>(i)];
    return k >= 0 && k < static_cast<int>(atoms.size()) ? atoms[static_cast<size_t>(k)] : nullptr;
  }
};

AtomExtra* extraOf(S_AT* a) {
  if (!a->extra) {
    S_ML* ml = a->re ? a->re->ml : nullptr;
    a->extra = new (ml) AtomExtra(ml);
  }
  return a->extra;
}

void setName(S_AT* a, const std::string& name) {
  std::memset(a->name, 0, sizeof a->name);
  std::memcpy(a->name, name.data(), std::min(sizeof a->name, name.size()));
}

std::string nameOf(const S_AT* a) { return std::string(a->name, strnlen(a->name, sizeof a->name)); }

// One match of the template among the free atoms as a residue; false when
// it does not match.
bool takeMatch(Work& w, const S_STD_RES::Template& t) {
  ChemicalData* d = w.c.data();
  for (int i = 0; i < d->nAtoms(); i++) d->atom(i).flags &= ~kTaken;
  NumVector<int> target, pattern;
  if (d->match(kTaken, t.chem.data(), MT_AVAILABLE | 2, &target, &pattern) != 1) return false;
  Residue r(t.name.empty() ? "res" : t.name, {});
  std::vector<std::pair<S_KIV_AT*, int> > pairs;
  for (int k = 0; k < target.size() && k < pattern.size(); k++) {
    if (target[k] < 0 || target[k] >= d->nAtoms() || pattern[k] < 0 || pattern[k] >= t.chem->nAtoms()) continue;
    S_KIV_AT* a = &d->atom(target[k]);
    pairs.push_back({a, pattern[k]});
  }
  for (const auto& p : pairs) {
    const S_KIV_AT& q = t.chem->atom(p.second);
    const std::string qname = p.second < static_cast<int>(t.names.size()) ? t.names[p.second] : "";
    if (q.common.rgroupNum) {
      walk(p.first, r.second);
    } else if (qname == "n" && heavyNeighbours(p.first) > 2) {
      r.second.push_back(p.first);
      for (int k = 0; k < p.first->nNbr; k++) {
        S_KIV_AT* b = p.first->nbr[k];
        if ((b->flags & kFree) && !(b->flags & kTaken) && heavy(b) && !carbonyl(b)) walk(b, r.second);
      }
    } else {
      r.second.push_back(p.first);
    }
  }
  // Only free atoms may be matched; a match without one would repeat.
  bool fresh = false;
  for (const S_KIV_AT* a : r.second) fresh = fresh || (a->flags & kFree);
  if (!fresh) return false;
  for (S_KIV_AT* a : r.second) {
    a->flags &= ~kFree;
    if (S_AT* e = w.engineAtom(a)) extraOf(e)->fields[KivString("_RES_")] = KivVariant(r.first.c_str());
  }
  for (const auto& p : pairs)
    if (p.second < static_cast<int>(t.names.size()) && !t.names[p.second].empty())
      if (S_AT* e = w.engineAtom(p.first)) setName(e, t.names[p.second]);
  w.residues.push_back(std::move(r));
  return true;
}

// The free atoms left, in connected groups, as "het" residues.
void heteroGroups(Work& w) {
  ChemicalData* d = w.c.data();
  for (int i = 0; i < d->nAtoms(); i++) {
    if (!(d->atom(i).flags & kFree)) continue;
    for (int k = 0; k < d->nAtoms(); k++) d->atom(k).flags &= ~kSeen;
    Residue r("het", {});
    std::vector<S_KIV_AT*> stack{&d->atom(i)};
    d->atom(i).flags |= kSeen;
    while (!stack.empty()) {
      S_KIV_AT* a = stack.back();
      stack.pop_back();
      r.second.push_back(a);
      for (int k = 0; k < a->nNbr; k++) {
        S_KIV_AT* b = a->nbr[k];
        if ((b->flags & kFree) && !(b->flags & kSeen)) {
          b->flags |= kSeen;
          stack.push_back(b);
        }
      }
    }
    for (S_KIV_AT* a : r.second) {
      a->flags &= ~kFree;
      if (S_AT* e = w.engineAtom(a)) extraOf(e)->fields[KivString("_RES_")] = KivVariant("het");
    }
    w.residues.push_back(std::move(r));
  }
}

// Hydrogens are not matched: each joins the residue of its heavy
// neighbour (a hydrogen without one makes a "het" group of its own).
void placeHydrogens(Work& w) {
  ChemicalData* d = w.c.data();
  std::vector<int> residueOf(static_cast<size_t>(d->nAtoms()), -1);
  for (size_t r = 0; r < w.residues.size(); r++)
    for (const S_KIV_AT* a : w.residues[r].second) residueOf[static_cast<size_t>(d->atomIndex(a))] = static_cast<int>(r);
  for (int i = 0; i < d->nAtoms(); i++) {
    S_KIV_AT* h = &d->atom(i);
    if (heavy(h)) continue;
    int r = h->nNbr > 0 ? residueOf[static_cast<size_t>(d->atomIndex(h->nbr[0]))] : -1;
    if (r < 0) {
      w.residues.push_back(Residue("het", {}));
      r = static_cast<int>(w.residues.size()) - 1;
    }
    w.residues[static_cast<size_t>(r)].second.push_back(h);
    if (S_AT* e = w.engineAtom(h)) extraOf(e)->fields[KivString("_RES_")] = KivVariant(w.residues[static_cast<size_t>(r)].first.c_str());
  }
}

bool bonded(const Residue& a, const Residue& b) {
  for (const S_KIV_AT* x : a.second)
    for (int k = 0; k < x->nNbr; k++)
      for (const S_KIV_AT* y : b.second)
        if (x->nbr[k] == y) return true;
  return false;
}

// The residues in chain order from the first "het" (else the first found)
// along their bonds; false when the chain cannot go on.
bool chainOrder(std::vector<Residue>& residues, std::vector<Residue>& chain) {
  size_t first = 0;
  for (size_t k = 0; k < residues.size(); k++)
    if (residues[k].first == "het") {
      first = k;
      break;
    }
  chain.push_back(std::move(residues[first]));
  residues.erase(residues.begin() + static_cast<long>(first));
  while (!residues.empty()) {
    size_t k = 0;
    while (k < residues.size() && !bonded(chain.back(), residues[k])) k++;
    if (k == residues.size()) return false;
    chain.push_back(std::move(residues[k]));
    residues.erase(residues.begin() + static_cast<long>(k));
  }
  return true;
}

long long resnumOf(const S_AT* a) {
  if (!a->extra || a->extra->fields.isNull()) return -1;
  KivVariantMap::ConstIterator it = a->extra->fields.find(KivString("_RESNUM_"));
  return it == a->extra->fields.end() || it.value().type() != KV_Int ? -1 : it.value().toInt();
}

}  // namespace assignresidue

int vkAssignResidue() {
  using namespace assignresidue;
  const int slot = gecmsl(-1);
  if (slot < 0) return wrer("Syntax:\n  assign residue ms_1");
  Work w;
  w.c = chemical_from_as_li(slotBit(slot), nullptr, nullptr, &w.map, false, HM_KEEP, &w.atoms,
                            CF_NOSORT | CF_KEEP3D, nullptr, nullptr);
  if (w.c.isNull() || w.c->nAtoms() == 0) return 0;
  ChemicalData* d = w.c.data();
  for (int i = 0; i < d->nAtoms(); i++) {
    S_KIV_AT& a = d->atom(i);
    a.flags &= ~0x80u;
    if (heavy(&a)) a.flags |= kFree;
    else a.flags &= ~kFree;
  }
  for (const S_STD_RES::Template& t : templates())
    while (!t.chem.isNull() && takeMatch(w, t)) {
    }
  heteroGroups(w);
  placeHydrogens(w);
  if (w.residues.empty()) return 0;
  const int nResidues = static_cast<int>(w.residues.size());
  std::vector<Residue> chain;
  if (!chainOrder(w.residues, chain))
    return wrer("cannot assign residue information. Maybe incorrect bonding is provided\n");
  for (size_t p = 0; p < chain.size(); p++)
    for (S_KIV_AT* a : chain[p].second)
      if (S_AT* e = w.engineAtom(a)) extraOf(e)->fields[KivString("_RESNUM_")] = KivVariant(static_cast<int>(p + 1));
  // At a peptide bond the names are cut to n and c.
  for (S_AT* a : w.atoms) {
    if (!a || a->name[0] != 'n') continue;
    for (S_AT** b = a->nb; b && *b; b++)
      if ((*b)->name[0] == 'c' && resnumOf(*b) != resnumOf(a)) {
        setName(a, "n");
        setName(*b, "c");
        break;
      }
  }
  std::vector<S_MOL2_AT> records;
  for (size_t p = 0; p < chain.size(); p++)
    for (S_KIV_AT* a : chain[p].second) {
      S_AT* e = w.engineAtom(a);
      if (!e) continue;
      S_MOL2_AT r;
      r.id = static_cast<int>(records.size()) + 1;
      r.name = nameOf(e);
      r.x = e->x;
      r.y = e->y;
      r.z = e->z;
      r.resName = chain[p].first;
      r.element = a->common.atomName(a->element(), false).c_str();
      for (char& ch : r.element) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      r.resNum = r.order = static_cast<int>(p + 1);
      r.chain = 'a';
      r.standard = chain[p].first != "het";
      records.push_back(std::move(r));
    }
  if (!rdPdbBuffer(records, nullptr, 0, "xxx", 256)) return 0;
  if (settingOn("l_info")) wrou(" Info> %d residues assigned\n", nResidues);
  return 1;
}
