// The chemical and reaction handles of the engine: life, names, counts and
// descriptors, equality and order, stereo marks, splitting, fingerprints
// and substructure matching. A thin layer over the chemical model that
// settles the null and empty cases and who owns what it returns; the text
// and packet forms are in chemhandletext.cpp.
#include "chem/shell/chemhandles.h"

#include <cstdlib>
#include <cstring>

#include "base/values/kivbitset.h"
#include "chem/model/atomcodes.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/smiles/matcher.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace chemhandles {

enum { EL_HYDROGEN = 1, EL_BORON = 5, EL_CARBON = 6, EL_NITROGEN = 7, EL_OXYGEN = 8, EL_SULPHUR = 16 };

// The default fingerprint: 1536 bits of paths up to six atoms.
enum { kFpBits = 1536, kFpDepth = 6 };

// The hit bit a marking match leaves on the target's atoms and bonds.
constexpr uint32_t kHitMark = 2;

// The record of a handle made here, handed out with a reference of its own.
ChemicalData* handOut(const Chemical& c) {
  ChemicalData* d = c.data();
  if (d) d->refCount++;
  return d;
}

bool hasAtoms(const ChemicalData* c) { return c && c->nAtoms() > 0; }

// The chirality mark of an atom: 1 S bit only, 2 R bit only, 3 both.
int chiralMark(const S_KIV_AT& a) { return ((a.flags & AT_CHIR_S) ? 1 : 0) | ((a.flags & AT_CHIR_R) ? 2 : 0); }

int atLeastOne(int v) { return v > 1 ? v : 1; }

// The acceptor contribution of an atom: n its neighbours and implicit
// hydrogens, h its hybridisation.
int acceptorCount(const S_KIV_AT& a) {
  int n = a.nNbr + a.H(false), h = a.hyb;
  switch (a.element()) {
    case EL_OXYGEN:
      if (h == 2) return atLeastOne(3 - n);
      if (h == 3) return n < 4 ? 1 : 4 - n;
      return 1;
    case EL_NITROGEN:
      if (h == 1 && n <= 1) return 1;
      if (h == 2 && n <= 2) return atLeastOne(3 - n);
      if (h == 3 && n <= 3) return 1;
      return 0;
    case EL_SULPHUR:
      if (n > 3) return 0;
      return h == 2 ? atLeastOne(3 - n) : 1;
    default:
      return 0;
  }
}

// The formal charge an atom adds to the total.
int atomCharge(const S_KIV_AT& a) {
  if (a.flags & AT_CHARGE_GIVEN) return a.common.charge / 12;
  int excess = a.bondOrderSum - a.V();
  if (excess <= 0) return 0;
  return a.element() == EL_BORON ? -excess : excess;
}

const char* usmilesOf(ChemicalData* c, bool stereo) {
  if (!c) return "";
  const char* s = c->usmiles(stereo).c_str();
  return s ? s : "";
}

// The list as a malloc'd array of handles, each with a reference of its
// own; its length. out may be null.
int handOutAll(const GVector<Chemical>& list, ChemicalData*** out) {
  int n = list.size();
  if (!out) return n;
  ChemicalData** a = static_cast<ChemicalData**>(std::malloc(sizeof(ChemicalData*) * (n > 0 ? n : 1)));
  *out = a;
  if (!a) return 0;
  for (int i = 0; i < n; i++) a[i] = handOut(list[i]);
  return n;
}

// A null handle splits into itself: one null element.
int splitNull(ChemicalData*** out) {
  if (!out) return 1;
  *out = static_cast<ChemicalData**>(std::malloc(sizeof(ChemicalData*)));
  if (!*out) return 0;
  (*out)[0] = nullptr;
  return 1;
}

ChemicalData* element(S_VAPTAY* p, int i) { return static_cast<ChemicalData*>(p->pt[i]); }

}  // namespace chemhandles

using namespace chemhandles;

// ---- making, copying, releasing

ChemicalData* chemical() { return new ChemicalData(); }

ChemicalData* make_chemical_copy(const ChemicalData* c, int) {
  return c ? new ChemicalData(*c) : new ChemicalData();
}

void free_chemical(ChemicalData* c) {
  if (!c) return;
  if (c->refCount <= 1) delete c;
  else c->refCount--;
}

Reaction* reaction() { return new Reaction(); }

Reaction* make_reaction_copy(const Reaction* r) { return r ? new Reaction(*r) : new Reaction(); }

// The products go first, as the record's own destructor does.
void free_reaction(Reaction* r) { delete r; }

// ---- names and counts

const char* chemical_name(const ChemicalData* c) {
  if (!c || c->name.isEmpty()) return "";
  return c->name.c_str();
}

const char* chemical_get_name_const(const ChemicalData* c) { return chemical_name(c); }

void chemical_set_name(ChemicalData* c, const char* text) {
  if (c) c->name = text ? KivString(text) : KivString();
}

int chemical_nof_atom(const ChemicalData* c) { return c ? c->nAtoms() : 0; }

int chemical_nof_mol(ChemicalData* c) { return c ? c->nFragments() : 1; }

int chemical_nof_ring(const ChemicalData* c) { return c ? c->rings.size() : 0; }

int chemical_minRing_size(const ChemicalData* c) {
  int best = 0;
  for (int r = 0; c && r < c->rings.size(); r++)
    if (best == 0 || c->rings[r].size() < best) best = c->rings[r].size();
  return best;
}

int chemical_maxRing_size(const ChemicalData* c) {
  int best = 0;
  for (int r = 0; c && r < c->rings.size(); r++)
    if (c->rings[r].size() > best) best = c->rings[r].size();
  return best;
}

int chemical_maxFusedRing_size(ChemicalData* c) { return c ? c->maxFusedRings() : 0; }

int chemical_nof_apo(const ChemicalData* c) {
  int n = 0;
  for (int i = 0; c && i < c->nAtoms(); i++)
    if (c->atom(i).flags & AT_APO) n++;
  return n;
}

int chemical_nof_chiral(const ChemicalData* c, int kind) {
  int n = 0;
  for (int i = 0; c && i < c->nAtoms(); i++) {
    int mark = chiralMark(c->atom(i));
    if (kind == -1 ? mark != 0 : mark == kind) n++;
  }
  return n;
}

int chemical_nof_hbd(const ChemicalData* c) {
  int n = 0;
  for (int i = 0; c && i < c->nAtoms(); i++) {
    const S_KIV_AT& a = c->atom(i);
    if (a.element() == EL_CARBON || a.element() == EL_HYDROGEN || a.common.charge < 0) continue;
    int h = a.H(true);
    if (h > 0) n += h;
  }
  return n;
}

int chemical_nof_hba(const ChemicalData* c) {
  int n = 0;
  for (int i = 0; c && i < c->nAtoms(); i++) n += acceptorCount(c->atom(i));
  return n;
}

int chemical_nof_rotb(const ChemicalData* c) {
  int n = 0;
  for (int i = 0; c && i < c->nBonds(); i++)
    if (c->isRotb(&c->bond(i), false)) n++;
  return n;
}

int chemical_charge(const ChemicalData* c) {
  int q = 0;
  for (int i = 0; c && i < c->nAtoms(); i++) q += atomCharge(c->atom(i));
  return q;
}

double chemical_mass(const ChemicalData* c, int average) { return c ? c->weight(average != 0) : 0.0; }

// ---- comparison and order

int chemical_eq(ChemicalData* a, ChemicalData* b) {
  if (!hasAtoms(a)) return hasAtoms(b) ? 0 : 1;
  if (!hasAtoms(b)) return 0;
  if (a->nAtoms() != b->nAtoms() || a->nBonds() != b->nBonds()) return 0;
  return std::strcmp(usmilesOf(a, true), usmilesOf(b, true)) == 0 ? 1 : 0;
}

int chemical_compare(ChemicalData* a, ChemicalData* b) {
  int d = chemical_nof_atom(a) - chemical_nof_atom(b);
  if (d != 0) return d;
  return std::strcmp(usmilesOf(a, true), usmilesOf(b, true));
}

int chemical_cmp_usmiles(ChemicalData* const* a, ChemicalData* const* b) {
  return std::strcmp(usmilesOf(a ? *a : nullptr, true), usmilesOf(b ? *b : nullptr, true));
}

int chemref_cmp_usmiles(const void* a, const void* b) {
  return chemical_cmp_usmiles(static_cast<ChemicalData* const*>(a), static_cast<ChemicalData* const*>(b));
}

int reaction_eq(const Reaction*, const Reaction*) { return 0; }

// ---- stereo, splitting, fingerprints, matching

int chemical_set_chirality(ChemicalData* c) { return c ? c->autoAssignChirality(nullptr, nullptr, 0, 0) : 0; }

int chemical_set_chiral(S_VAPTAY* p, bool clear, const S_VAIIAY* rows, int* count) {
  int sum = 0;
  int n = p && p->pt ? p->size : 0;
  if (rows) {
    for (int k = 0; rows->pt && k < rows->size; k++) {
      int r = rows->pt[k];
      if (r < 1 || r > n || !element(p, r - 1)) continue;
      sum += clear ? element(p, r - 1)->clearChirality() : chemical_set_chirality(element(p, r - 1));
    }
  } else {
    for (int i = 0; i < n; i++) {
      if (!element(p, i)) continue;
      if (clear) element(p, i)->clearChirality();
      else sum += chemical_set_chirality(element(p, i));
    }
  }
  if (count) *count = sum;
  return 1;
}

int chemical_split_mol(ChemicalData* c, ChemicalData*** out) {
  if (!c) return splitNull(out);
  return handOutAll(c->splitFragments(true), out);
}

int chemical_split_chiral(ChemicalData* c, ChemicalData*** out) {
  if (!c) return splitNull(out);
  GVector<Chemical> forms;
  c->enumerateEnantiomers(forms);
  return handOutAll(forms, out);
}

KivBitSet chemical_fp(ChemicalData* c, bool similarity) {
  if (!c) return KivBitSet(kFpBits);
  if (similarity) return c->get_fp(0, atom_sim_map1, bond_sim_map1, kFpDepth, kFpBits);
  return c->get_fp(0, atom_sss_map, bond_sss_map, kFpDepth, kFpBits);
}

void clear_fp(S_VAPTAY* p) {
  if (!p || p->itemKind != PT_MOL) return;
  for (int i = 0; p->pt && i < p->size; i++)
    if (element(p, i)) element(p, i)->fpCache = KivBitSet();
}

int chemical_match(ChemicalData* target, ChemicalData* pattern, bool countAll, bool mark, int options) {
  if (!target || !pattern) return 0;
  // The caller's pattern stays as it is: the search runs on a copy.
  Chemical query(new ChemicalData(*pattern));
  query->autoDegreeAsDrawn(true);
  query->convertExp2ImpHyd();
  return fnsbuu(static_cast<unsigned>(options), mark ? kHitMark : 0u, target, query.data(), nullptr, nullptr,
                false, nullptr, nullptr, countAll, -1, -1, nullptr, -1);
}
