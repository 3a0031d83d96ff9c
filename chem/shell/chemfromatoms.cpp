// Chemical records made of the atoms of 3D objects: choosing the atoms,
// converting them with the object's bond types, perceiving, normalising
// charged groups, reading stereo from the coordinates, deciding layout or
// dimension, and numbering the 3D atoms after the chemical.
#include "chem/shell/chemfromatoms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "chem/model/chemdata.h"
#include "chem/model/elements.h"
#include "engine/forcefield/energy/elements.h"  // fnMendel
#include "engine/objects/build/objnames.h"      // atst_op
#include "engine/objects/build/objsmiles.h"     // objectGroupForms
#include "engine/objects/commands/bondtype.h"   // bondNibble, bondType
#include "engine/objects/model/atomextra.h"     // atom_exlabel
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // atomCode, isVirtual, obFirstAtom
#include "engine/shell/interp/vkshell.h"    // sh
#include "engine/shell/vars/varfree.h"       // free_mt
#include "engine/shell/vars/vkvars.h"        // S_VAMT, S_VAPTAY
#include "engine/util/vkalloc.h"            // bstrdup, msncpy

namespace chemfromatoms_cpp {

const int kPseudoAtom = 299;
const int kFirstPh4 = 315, kLastPh4 = 322;
const size_t kLayoutLimit = 200;
const size_t kMaxAtoms = 0xffff;
const double kFlatBound = 0.001;
// Atom and chemical flags this family sets by value; the chemical model
// and the scaffold and pharmacophore families give them their effect.
const uint32_t kAtPh4Skip = 0x80, kAtAfterCisTrans = 0x100;
const uint32_t kAtPh4Optional = 0x40000000;

bool isPh4Code(int code) { return code >= kFirstPh4 && code <= kLastPh4; }

// Virtual atoms (pharmacophore points excepted) and the pseudo atom never
// become chemical atoms.
bool convertible(const S_AT* a) {
  const int code = atomCode(a);
  if (code == kPseudoAtom) return false;
  return !isVirtual(a) || isPh4Code(code);
}

// A neighbour at which the scan of an atom's bonds ends.
bool endsBondScan(const S_AT* a) { return atomCode(a) == kPseudoAtom || (isVirtual(a) && !isPh4Code(atomCode(a))); }

bool isHydrogenName(const S_AT* a) { return a->name[0] == 'h' || a->name[0] == 'H'; }

int elementOf(const S_AT* a) {
  const int code = atomCode(a);
  if (isPh4Code(code)) return code == 321 ? 156 : code - 165;
  const int e = fnMendel(a->name);
  return e > 0 && e < EL_ANY ? e : EL_ANY;
}

// The chemical's bond type of an engine code.
int chemicalType(unsigned code) {
  switch (code) {
    case 0: case 1: case 5: return BT_SINGLE;
    case 2: case 6: return BT_DOUBLE;
    case 3: return BT_TRIPLE;
    default: return BT_AROMATIC;
  }
}

unsigned engineCode(const S_AT* a, int k) {
  if (k < BOND_CODES) return bondNibble(a->bondCodes, k);
  return static_cast<unsigned>(bondType(a, a->nb[k]));
}

std::string symbolOf(int element) {
  if (element <= 0 || element >= EL_COUNT) return "x";
  std::string s(Elements[element].symbol, 2);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.size() == 1) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

void renameUnique(S_AT* a, int element, std::map<int, int>& counts) {
  std::string name = symbolOf(element) + std::to_string(++counts[element]);
  std::memset(a->name, 0, sizeof a->name);
  std::strncpy(a->name, name.c_str(), sizeof a->name - 1);
}

KivString labelOf(const S_AT* a, unsigned long long flags) {
  if (flags & CF_LABEL) {
    if (flags & CF_SELNAME) return KivString(atst_op(a, 0));
    const char* ex = atom_exlabel(a);
    KivString t = ex ? KivString(ex).trimmed() : KivString();
    if (!t.isEmpty()) return t;
  }
  std::string n(a->name, ::strnlen(a->name, sizeof a->name));
  if (!n.empty() && std::isupper(static_cast<unsigned char>(n[0]))) n = "&" + n;
  return KivString(n.c_str());
}

S_KIV_AT_EX displayData(const S_AT* a) {
  S_KIV_AT_EX x;
  for (int k = 0; k < 8; k++) x.words[k] = a->dsw[k];
  const unsigned char colours[11] = {a->wireColor,      a->stickColor,     a->cpkColor,      a->ballColor,
                                     a->surfaceColor,   a->skinColor,      a->atomLabelColor, a->varLabelColor,
                                     a->atomBaseColor,  a->atomSiteColor,  a->angleLabelColor};
  std::memcpy(x.bytes, colours, sizeof colours);
  return x;
}

int presentHydrogens(const S_AT* a) {
  int n = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) n += isHydrogenName(a->nb[k]) && (a->nb[k]->selMask & 1u);
  return n;
}

// One chemical atom of a 3D atom (steps 1 to 10 of the conversion).
S_KIV_AT convertAtom(S_AT* at, bool ph4Mode, unsigned long long flags, std::map<int, int>& counts) {
  S_KIV_AT a;
  const int element = elementOf(at);
  a.common.element = static_cast<int16_t>(element);
  a.x = static_cast<float>(at->x);
  a.y = static_cast<float>(at->y);
  a.z = static_cast<float>(at->z);
  a.partialCharge = at->charge;
  if (element == EL_N) {
    const int n = presentHydrogens(at);
    if (n >= 1) a.hStored = static_cast<uint8_t>(std::min(n + 1, 15));
  }
  if ((flags & CF_ALTLOC) && at->altLoc != ' ' && at->altLoc) a.flagNibble = static_cast<uint8_t>(at->altLoc & 15);
  if (!(flags & CF_NOCHARGE) && at->fcharge12) {
    a.common.charge = at->fcharge12;
    a.flags |= AT_CHARGE_GIVEN;
  }
  if (flags & CF_QUERY) {
    a.tolerance = static_cast<uint16_t>(at->bfac > 0 ? std::min(65535.0f, 100 * at->bfac) : 50);
    a.partialCharge = 1;
    if (at->extra && at->extra->fields.contains(KivString("_PH4OPTIONAL_"))) a.flags |= kAtPh4Optional;
  }
  if (flags & CF_UNIQUE) renameUnique(at, element, counts);
  if (!ph4Mode) a.text = labelOf(at, flags);
  return a;
}

// The chemical's name: the object's, else the molecule's.
KivString nameOf(const S_AT* a) {
  const S_RE* re = a->re;
  const S_ML* ml = re ? re->ml : nullptr;
  const S_OB* ob = ml ? ml->ob : nullptr;
  if (ob && ob->name[0]) return KivString(ob->name);
  return KivString(ml ? ml->name : "");
}

// The carboxyl and nitro patterns, then their explicit forms, read once.
const Chemical* groupPatterns() {
  static const Chemical patterns[4] = {
      Chemical(KivString("C(~[O;D1])~[O;D1]"), nullptr), Chemical(KivString("N(~[O;D1])~[O;D1]"), nullptr),
      Chemical(KivString("C(=O)=O"), nullptr), Chemical(KivString("N(=O)=O"), nullptr)};
  return patterns;
}

// Carboxylates and nitro groups as the flags ask (step 3 of perception).
void normaliseGroups(ChemicalData* c, unsigned long long flags) {
  if (!(flags & (CF_QUERY | CF_EXPLICIT_GROUPS))) {
    c->replaceAfterVek();
    objectGroupForms(c);
    return;
  }
  const Chemical* p = groupPatterns();
  for (int k = 0; k < 2; k++) {
    const Chemical& replacement = (flags & CF_QUERY) ? p[k] : p[k + 2];
    if (!p[k].isNull() && !replacement.isNull()) c->replaceExact(p[k], replacement, 0, false);
  }
}

// The dimension from the bounds when no layout is made: a flat record in
// the x-z plane is turned into the x-y plane.
void decideDimension(ChemicalData* c) {
  c->calcBoundaries(false);
  const bool flatZ = std::fabs(c->maxZ - c->minZ) <= kFlatBound && std::fabs(c->maxZ) <= kFlatBound &&
                     std::fabs(c->minZ) <= kFlatBound;
  if (!flatZ) {
    if (c->nAtoms() > 2 && std::fabs(c->maxY - c->minY) <= kFlatBound) {
      for (int i = 0; i < c->nAtoms(); i++) {
        c->atom(i).y = c->atom(i).z;
        c->atom(i).z = 0;
      }
      c->setDim(2, false);
      c->calcBoundaries(false);
    } else {
      c->setDim(3, false);
    }
    return;
  }
  const bool any = std::fabs(c->minX) > kFlatBound || std::fabs(c->maxX) > kFlatBound ||
                   std::fabs(c->minY) > kFlatBound || std::fabs(c->maxY) > kFlatBound;
  c->setDim(any ? 2 : 0, false);
}

// ---- link mode: the chemical keeps only the cut bonds of the atoms, each
// a two-atom placeholder whose coordinates give an attachment vector.

const uint32_t kBondDrop = 8, kBondCut = 0x10000000u, kAtLinkInner = 0x20;

// The 3D atom of chemical atom i (its list index is kept in mapNum).
S_AT* atomOf(const S_ATLI& atoms, const ChemicalData* c, int i) {
  const int li = c->atom(i).mapNum - 1;
  return li >= 0 && li < static_cast<int>(atoms.size()) ? atoms[li] : nullptr;
}

bool hasField(const S_AT* a, const KivString& key) {
  return a && a->extra && !a->extra->fields.isNull() && a->extra->fields.contains(key);
}

// The atom's "_CUTPOINT_" names the other atom of the bond.
bool cutPointTo(const S_AT* a, const S_AT* other) {
  if (!hasField(a, KivString("_CUTPOINT_"))) return false;
  KivVariantMap::ConstIterator it = a->extra->fields.find(KivString("_CUTPOINT_"));
  const KivString value = it.value().toString();
  return std::strncmp(value.c_str(), other->name, sizeof other->name) == 0 &&
         std::strlen(value.c_str()) <= sizeof other->name;
}

void orient(S_BO& b) { std::swap(b.atomA, b.atomB); }

// The first atom moved to 1.53 from the second along the bond.
void placeFirst(ChemicalData* c, const S_BO& b) {
  S_KIV_AT& h = c->atom(b.atomA);
  const S_KIV_AT& a = c->atom(b.atomB);
  const double dx = h.x - a.x, dy = h.y - a.y, dz = h.z - a.z;
  const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (l <= 0) return;
  h.x = static_cast<float>(a.x + dx * 1.53 / l);
  h.y = static_cast<float>(a.y + dy * 1.53 / l);
  h.z = static_cast<float>(a.z + dz * 1.53 / l);
}

// A bond to a hydrogen of mask, hydrogen first; false leaves it dropped.
bool keepHydrogenBond(ChemicalData* c, const S_ATLI& atoms, S_BO& b, uint32_t mask) {
  const S_AT* a = atomOf(atoms, c, b.atomA);
  const S_AT* o = atomOf(atoms, c, b.atomB);
  const bool aH = c->atom(b.atomA).element() == EL_H && a && (a->selMask & mask);
  const bool oH = c->atom(b.atomB).element() == EL_H && o && (o->selMask & mask);
  if (aH == oH) return false;
  if (oH) orient(b);
  placeFirst(c, b);
  return true;
}

// A bond whose atoms name each other as cut points; oriented from the one
// atom with "_CUTDIR_".
bool keepCutBond(ChemicalData* c, const S_ATLI& atoms, S_BO& b, uint32_t mask) {
  const S_AT* a = atomOf(atoms, c, b.atomA);
  const S_AT* o = atomOf(atoms, c, b.atomB);
  if (!isCutBond(a, o)) return false;
  const bool inner = (a->selMask & mask) != 0;
  for (int end : {static_cast<int>(b.atomA), static_cast<int>(b.atomB)}) {
    if (inner) c->atom(end).flags |= kAtLinkInner;
    else c->atom(end).flags &= ~kAtLinkInner;
  }
  const bool aDir = hasField(a, KivString("_CUTDIR_")), oDir = hasField(o, KivString("_CUTDIR_"));
  if (aDir != oDir) {
    if (oDir) orient(b);
    b.flags |= kBondCut;
  }
  recore_checkBond(c, &b);
  return true;
}

// The cut bonds stay (the hydrogen bonds of mask with CF_HYDROGEN), every
// other bond goes with the atoms it leaves alone, and what stays becomes
// bare placeholders. The cut mark would also want the stereo code 0x20,
// which the bond's 4-bit stereo field cannot hold: the bond flag carries
// the mark alone.
void keepLinkBonds(ChemicalData* c, const S_ATLI& atoms, uint32_t mask, unsigned long long flags) {
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~kAtLinkInner;
  for (int i = 0; i < c->nBonds(); i++) {
    S_BO& b = c->bond(i);
    b.flags |= kBondDrop;
    bool keep;
    if (flags & CF_HYDROGEN) {
      keep = keepHydrogenBond(c, atoms, b, mask);
      if (keep) b.flags |= kBondCut;
    } else {
      keep = keepCutBond(c, atoms, b, mask);
    }
    if (keep) b.flags &= ~kBondDrop;
  }
  c->delete_bselection(kBondDrop, true, false);
  for (int i = 0; i < c->nAtoms(); i++) {
    S_KIV_AT& a = c->atom(i);
    a.common.element = 1;  // the bare placeholder: only its place counts
    a.common.charge = 0;
    a.common.subst = 0;
    a.common.connect = 0;
    a.common.hCount = 0;
    a.flags = (a.flags | AT_CHARGE_GIVEN) & ~AT_AROMATIC;
  }
}

KivString flatMessage(const S_ATLI& atoms, ChemicalData* c, const Array<int>& flat) {
  std::string names;
  for (int k = 0; k < flat.count; k++) {
    const int i = flat[k];
    if (i < 0 || i >= c->nAtoms()) continue;
    const int li = c->atom(i).mapNum;
    if (li <= 0 || li > static_cast<int>(atoms.size())) continue;
    if (!names.empty()) names += ",";
    names += atst_op(atoms[li - 1], 0);
  }
  std::string m = "Flat (or almost flat) chiral centers found: '" + names + ". Maybe incorrect bonding";
  return KivString(m.c_str());
}

}  // namespace chemfromatoms_cpp

using namespace chemfromatoms_cpp;

std::string altName(const S_AT* atom) { return std::string(atst_op(atom, CF_ALTLOC)); }

Chemical chemical_from_atli(const S_ATLI& atoms, uint32_t mask, std::vector<int>* map, bool make2D, int hydrogenMode,
                            unsigned long long flags, KivString* message) {
  const bool ph4Mode = hydrogenMode == HM_PHARMACOPHORE;
  Chemical c(new ChemicalData());
  if (map) map->clear();
  if (atoms.empty()) return c;
  ChemicalData* d = c.data();
  std::map<int, int> counts;
  // The chemical numbers its atoms in 16 bits: atoms beyond stay out.
  const int n = static_cast<int>(std::min(atoms.size(), kMaxAtoms));
  std::vector<S_KIV_AT> chemAtoms;
  chemAtoms.reserve(atoms.size());
  for (int i = 0; i < n; i++) atoms[i]->chemNo = static_cast<uint16_t>(i + 1);
  d->name = nameOf(atoms[0]);
  for (int i = 0; i < n; i++) {
    S_AT* at = atoms[i];
    chemAtoms.push_back(convertAtom(at, ph4Mode, flags, counts));
    // The list index, for the mapping back after hydrogens are removed.
    chemAtoms.back().mapNum = static_cast<uint16_t>(i + 1);
    if (ph4Mode && !(at->selMask & mask)) chemAtoms.back().flags |= kAtPh4Skip;
    if (flags & CF_GRAPHIC) d->atomEx.append(displayData(at));
  }
  std::unordered_set<uint64_t> made;
  std::vector<S_BO> bonds;
  for (int i = 0; i < n; i++) {
    S_AT* a = atoms[i];
    for (int k = 0; a->nb && a->nb[k]; k++) {
      S_AT* b = a->nb[k];
      if (endsBondScan(b)) break;
      const int j = b->chemNo - 1;
      if (j < 0 || j >= n || atoms[j] != b || j == i) continue;
      const uint64_t key = (static_cast<uint64_t>(std::min(i, j)) << 32) | static_cast<uint32_t>(std::max(i, j));
      if (!made.insert(key).second) continue;
      const int type = chemicalType(engineCode(a, k));
      // Both ends: the later atom's own scan skips the bond made already.
      if (type == BT_AROMATIC) {
        chemAtoms[i].flags |= AT_SMILES_AROMATIC;
        chemAtoms[j].flags |= AT_SMILES_AROMATIC;
      }
      bonds.push_back(S_BO(i, j, type));
    }
  }
  // A nitrogen's count holds its present hydrogens; those that stay in
  // the chemical as atoms are not to be counted a second time.
  const bool removes = !(flags & (CF_LINK | CF_KEEP3D)) && hydrogenMode != HM_KEEP && !ph4Mode;
  if (!removes)
    for (const S_BO& b : bonds)
      for (int end = 0; end < 2; end++) {
        S_KIV_AT& x = chemAtoms[static_cast<size_t>(end ? b.atomB : b.atomA)];
        const S_KIV_AT& y = chemAtoms[static_cast<size_t>(end ? b.atomA : b.atomB)];
        if (x.hStored > 1 && y.element() == EL_H) x.hStored = static_cast<uint8_t>(x.hStored - 1);
      }
  for (const S_KIV_AT& a : chemAtoms) d->addAtom(a);
  for (const S_BO& b : bonds) d->addBond(b);
  if (flags & CF_KEEP3D) d->flags |= CH_SHORT_PERCEPTION;
  if (flags & CF_NOCHARGE) d->flags |= CH_HAS_CHARGES;
  d->setDim(3, false);
  d->processChemical_new(true);

  const bool link = (flags & CF_LINK) != 0;
  if (link) keepLinkBonds(d, atoms, mask, flags);
  const bool keep3D = link || (flags & CF_KEEP3D) != 0;
  if (!keep3D) {
    for (int i = 0; i < d->nAtoms(); i++) {
      S_KIV_AT& a = d->atom(i);
      if (a.element() == EL_H) continue;
      for (int k = 0; k < a.nNbr; k++)
        if (a.nbr[k]->element() == EL_H) a.partialCharge += a.nbr[k]->partialCharge;
    }
    normaliseGroups(d, flags);
  }
  d->setDim(3, false);
  Array<int> flat;
  // The ranks behind chirality refine class by class, in as many passes as
  // a long regular chain has links: callers that only ask for rings and
  // bonds do without.
  const int centres = (flags & CF_NOCHIRALITY) ? 0 : d->autoAssignChirality(nullptr, &flat, 0, 0);
  KivString flatText = flat.count > 0 ? flatMessage(atoms, d, flat) : KivString();
  if (!keep3D) {
    d->assignCisTrans();
    for (int i = 0; i < d->nAtoms(); i++) d->atom(i).flags |= kAtAfterCisTrans;
    if (hydrogenMode != HM_KEEP && !ph4Mode) {
      if (d->nAtoms() > 0 && d->nFrags == 0) d->markFragments(0);
      // A nitrogen's count already holds its present hydrogens (step 3 of
      // the atom conversion); the removal would count them once more and
      // turn every N-H into NH2.
      std::map<int, std::pair<uint8_t, uint8_t>> given;
      for (int i = 0; i < d->nAtoms(); i++) {
        const S_KIV_AT& a = d->atom(i);
        if (a.element() == EL_N && a.hStored) given[a.mapNum] = {a.hStored, a.common.hAtLeast};
      }
      d->removeHydrogens(hydrogenMode == HM_REMOVE_ALL, true, (flags & CF_DROP_METALS) != 0, nullptr);
      for (int i = 0; i < d->nAtoms() && !given.empty(); i++) {
        auto it = given.find(d->atom(i).mapNum);
        if (it == given.end()) continue;
        d->atom(i).hStored = it->second.first & 15;
        d->atom(i).common.hAtLeast = it->second.second & 1;
      }
    }
    // Only the chosen atoms become points: the neighbour layer added for
    // their perception carries kAtPh4Skip. The form is drawn as it lies.
    if (ph4Mode) {
      KivString title = d->name;
      c = d->toPharmacaphore(1, 0, kAtPh4Skip);
      d = c.data();
      d->name = title;
    }
    if (make2D && !ph4Mode && atoms.size() <= kLayoutLimit) {
      d->setDim(2, true);
      d->nice_form(0, nullptr);
      d->rotateToBestFit(150, 100);
      if (centres > 0 && !d->isMesoForm()) d->flags |= CH_CHIRAL;
      d->autoAssignChiralBonds2D(false);
    } else {
      decideDimension(d);
    }
  }
  if (flags & CF_QUERY)
    for (int i = 0; i < d->nAtoms(); i++) {
      d->atom(i).common.charge = 0;
      d->atom(i).flags |= AT_CHARGE_GIVEN;
    }
  for (int i = 0; i < n; i++) atoms[i]->chemNo = 0;
  for (int i = 0; i < d->nAtoms(); i++) {
    S_KIV_AT& a = d->atom(i);
    const int li = a.mapNum - 1;
    a.mapNum = 0;
    if (map) map->push_back(li);
    if (!ph4Mode && li >= 0 && li < n) atoms[li]->chemNo = static_cast<uint16_t>(i + 1);
  }
  if (message && !flatText.isEmpty()) *message = flatText;
  return c;
}

namespace chemfromatoms_cpp {

S_OB* chainOwner(uint32_t mask, S_OB* object, S_ML* molecule) {
  if (molecule) return molecule->ob;
  if (object) return object;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & mask) return ob;
  return nullptr;
}

bool plainLocation(char c) { return c == ' ' || c == '1' || c == 'a' || c == 0; }

// One layer of neighbours of the chosen atoms, for pharmacophore points
// that need their surroundings (slot 30 marks the atoms in the list).
void addNeighbourLayer(S_ATLI& atoms) {
  const uint32_t mark = 1u << 30;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~mark;
  for (S_AT* a : atoms) a->selMask |= mark;
  const size_t chosen = atoms.size();
  for (size_t i = 0; i < chosen; i++)
    for (int k = 0; atoms[i]->nb && atoms[i]->nb[k]; k++) {
      S_AT* b = atoms[i]->nb[k];
      if ((b->selMask & mark) || !convertible(b)) continue;
      b->selMask |= mark;
      atoms.push_back(b);
    }
  for (S_AT* a : atoms) a->selMask &= ~mark;
}

}  // namespace chemfromatoms_cpp

Chemical chemical_from_as_li(uint32_t mask, S_OB* object, S_ML* molecule, std::vector<int>* map, bool make2D,
                             int hydrogenMode, S_ATLI* atomsOut, unsigned long long flags, KivString* message,
                             S_ALTMAP* alternates) {
  S_ATLI local;
  S_ATLI& atoms = atomsOut ? *atomsOut : local;
  atoms.clear();
  const uint32_t take = (flags & CF_LINK) ? 1u : mask;
  auto consider = [&](S_AT* a) {
    if (!(a->selMask & take) || !(a->selMask & 1u) || !convertible(a)) return;
    if (!(flags & CF_ALTLOC) && !plainLocation(a->altLoc)) {
      if (alternates) (*alternates)[altName(a)].push_back(a);
      return;
    }
    atoms.push_back(a);
  };
  if (molecule) {
    for (S_RE* re = molecule->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) consider(a);
  } else if (S_OB* ob = chainOwner(mask, object, molecule)) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) consider(a);
  }
  // The atom chain is in atom-number order already: CF_NOSORT keeps the
  // collection order, which is that same order.
  if (hydrogenMode == HM_PHARMACOPHORE && mask) addNeighbourLayer(atoms);
  for (S_AT* a : atoms) a->chemNo = 0;
  return chemical_from_atli(atoms, mask, map, make2D, hydrogenMode, flags, message);
}

Chemical chemical_from_as(uint32_t mask, S_OB* object, S_ML* molecule, std::vector<int>* map, bool make2D,
                          bool pharmacophore, unsigned long long flags) {
  const int mode = pharmacophore ? HM_PHARMACOPHORE : (flags & CF_HYDROGEN) ? HM_KEEP : HM_REMOVE;
  return chemical_from_as_li(mask, object, molecule, map, make2D, mode, nullptr, flags, nullptr, nullptr);
}

namespace chemfromatoms_cpp {

// Appends one reference of the chemical to the parray; 0 when the item
// slots cannot grow.
int appendItem(S_VAPTAY* result, const Chemical& c) {
  void** grown = static_cast<void**>(
      vkRenew(result->pt, sizeof(void*), result->size + 1, "pt", "void*", __FILE__, __LINE__));
  if (!grown) return 0;
  result->pt = grown;
  ChemicalData* d = c.data();
  d->refCount++;
  result->pt[result->size++] = d;
  return 1;
}

}  // namespace chemfromatoms_cpp

int chemical_from_as_multy(S_VAPTAY* result, int slot, bool make2D, bool pharmacophore, unsigned long long flags) {
  if (!result || slot < 0 || slot > 31) return 0;
  const uint32_t bit = 1u << slot;
  const bool perObject = sh->slotLevel[slot] == LEVEL_OBJECT;
  std::unordered_set<std::string> seen;
  int added = 0;
  auto take = [&](S_OB* ob, S_ML* ml) {
    Chemical c = chemical_from_as(bit, ob, ml, nullptr, make2D, pharmacophore, flags);
    // The same ligand in many objects is wanted once.
    if ((flags & CF_UNIQUE) && !seen.insert(std::string(c.usmiles().c_str())).second) return 1;
    if (!appendItem(result, c)) return 0;
    added++;
    return 1;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (perObject) {
      if (!take(ob, nullptr)) return -1;
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if ((ml->selMask & bit) && !take(nullptr, ml)) return -1;
  }
  return added;
}

char* smiles_from_as(uint32_t mask, S_ML* molecule, bool inScratch, unsigned smilesFlags, int hydrogenMode) {
  Chemical c = chemical_from_as_li(mask, nullptr, molecule, nullptr, false, hydrogenMode, nullptr, 0, nullptr, nullptr);
  KivString s = c->smiles(smilesFlags ? smilesFlags : 6, -1);
  return inScratch ? bstrdup(s.c_str()) : msncpy(s.c_str(), -1);
}

KivString chemical_formula(S_ML* molecule) {
  Chemical c = chemical_from_as_li(1u, nullptr, molecule, nullptr, false, HM_KEEP, nullptr, CF_KEEP3D, nullptr,
                                   nullptr);
  return c->formula(false, false);
}

void mk_x2d(S_ML* ml) {
  if (!ml) return;
  free_x2d(ml);
  Chemical c = chemical_from_as_li(1u, nullptr, ml, nullptr, true, HM_REMOVE, nullptr, CF_SELNAME | CF_ALTLOC | CF_LABEL,
                                   nullptr, nullptr);
  ChemicalData* d = c.data();
  d->refCount++;
  ml->chemical = d;
}

void free_x2d(S_ML* ml) {
  if (!ml || !ml->chemical) return;
  Chemical release(static_cast<ChemicalData*>(ml->chemical));
  ml->chemical = nullptr;
}

int chemical_xyz(const ChemicalData* c, S_VAMT* m) {
  if (!c || !m) return 0;
  const int n = c->nAtoms();
  float** rows = reinterpret_cast<float**>(new_mt(n > 0 ? n : 1, 3, sizeof(float)));
  if (!rows) return 0;
  for (int i = 0; i < n; i++) {
    rows[i][0] = c->atom(i).x;
    rows[i][1] = c->atom(i).y;
    rows[i][2] = c->atom(i).z;
  }
  if (m->mt) free_mt(m->mt);
  m->mt = rows;
  m->rows = n;
  m->cols = 3;
  return 1;
}

int chemical_moment_of_inertia() { return 0; }

bool isCutBond(const S_AT* a, const S_AT* b) { return a && b && cutPointTo(a, b) && cutPointTo(b, a); }

int recore_checkBond(ChemicalData* c, S_BO* b) {
  S_KIV_AT& a = c->atom(b->atomA);
  S_KIV_AT& h = c->atom(b->atomB);
  if (h.element() == EL_H) {
    const double dx = h.x - a.x, dy = h.y - a.y, dz = h.z - a.z;
    const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (l > 0) {
      h.x = static_cast<float>(a.x + dx * 1.53 / l);
      h.y = static_cast<float>(a.y + dy * 1.53 / l);
      h.z = static_cast<float>(a.z + dz * 1.53 / l);
    }
    h.common.element = EL_C;
  }
  return b->atomB;
}
