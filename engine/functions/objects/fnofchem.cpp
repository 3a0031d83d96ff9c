// Nof of chemicals: one count per chemical of a chemical parray — rings in
// a size range, named properties, occurrences of a SMILES/SMARTS pattern,
// close atom pairs, chiral centres, counts by keyword, substituents per
// R-group — the matrix of chemicals by pattern texts, and the pairs of a
// distance set.
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/chemrecords.h"
#include "chem/shell/chemhandles.h"
#include "chem/smiles/matcher.h"  // PatternCountScope
#include "chem/shell/objsymmetry.h"  // makeChemSym
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/science/chemtext.h"
#include "engine/objects/model/pairdist.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

int nofWrongArguments();

namespace fnofchem {

// The search options of the fast count: every match, in count mode.
const unsigned kFastOptions = 2 | 16;
const int kMostErrorText = 200;
const int kMostCipNumberings = 1000;

int count(const S_VAPTAY* p) { return p && p->pt ? p->size : 0; }
ChemicalData* item(const S_VAPTAY* p, int i) { return static_cast<ChemicalData*>(p->pt[i]); }

// One integer per chemical, f of each (null items count 0).
template <typename F>
int perChemical(S_CMWD* w, const S_VAPTAY* chemicals, F f) {
  const int n = count(chemicals);
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return nofWrongArguments();
  for (int i = 0; i < n; i++) {
    ChemicalData* c = item(chemicals, i);
    r->pt[i] = c ? f(c) : 0;
  }
  w->value = r;
  return 1;
}

bool sameIgnoringCase(const char* a, const char* b) {
  return KivString(a).compare(KivString(b), CaseInsensitive) == 0;
}

// A named property: -1 when the text names none. "ring" is compared with
// its case, the others without.
int propertyOf(const char* name) {
  if (std::strcmp(name, "ring") == 0) return 0;
  static const char* const names[] = {"maxRing", "minRing", "maxFusedRings", "rotBond", "HBA", "HBD", "APO"};
  for (int k = 0; k < 7; k++)
    if (sameIgnoringCase(name, names[k])) return k + 1;
  return -1;
}

int propertyValue(ChemicalData* c, int property) {
  switch (property) {
    case 0: return chemical_nof_ring(c);
    case 1: return chemical_maxRing_size(c);
    case 2: return chemical_minRing_size(c);
    case 3: return chemical_maxFusedRing_size(c);
    case 4: return chemical_nof_rotb(c);
    case 5: return chemical_nof_hba(c);
    case 6: return chemical_nof_hbd(c);
    default: return chemical_nof_apo(c);
  }
}

int byText(S_CMWD* w, const S_VAPTAY* chemicals, const char* text, const S_CMWD* keyword) {
  text = text ? text : "";
  const int property = propertyOf(text);
  if (property >= 0) return perChemical(w, chemicals, [property](ChemicalData* c) { return propertyValue(c, property); });
  Chemical query;
  KivString error;
  if (!query.fromSmarts(KivString(text), &error, 0))
    return wrer("[3874] illegal smiles/smart in Nof(Chem,s): '%s'\n", error.data() ? error.data() : "");
  query->autoDegreeAsDrawn(true);
  query->convertExp2ImpHyd();
  const long code = keyword ? keyword->code : -1;
  if (code == cm_group) query->termAsDrawn();
  ChemicalData* q = query.data();
  // The pattern's match state is made once for all the chemicals.
  PatternCountScope counts;
  return perChemical(w, chemicals, [q, code](ChemicalData* c) {
    int n = code == cm_fast ? c->match(0, q, kFastOptions, nullptr, nullptr)
                            : c->countFragment(q, 0, nullptr, KivBitSet(), false, 0);
    return code == cm_binary && n != 0 ? 1 : n;
  });
}

// Which column texts of the matrix count atoms or give the mass: the
// words themselves, never parts of them, so that single-letter aromatic
// patterns such as n or s reach the matcher.
enum { COLUMN_PATTERN, COLUMN_ATOMS, COLUMN_MASS };

int columnKind(const char* text) {
  for (const char* word : {"natoms", "atom", "atoms"})
    if (std::strcmp(text, word) == 0) return COLUMN_ATOMS;
  for (const char* word : {"mass", "weight", "mass weight"})
    if (std::strcmp(text, word) == 0) return COLUMN_MASS;
  return COLUMN_PATTERN;
}

}  // namespace fnofchem


int nofRingsInRange(S_CMWD* w, long long* s) {  // "I(Xii{ring})"
  const int least = static_cast<int>(s[1]), most = static_cast<int>(s[2]);
  return fnofchem::perChemical(w, fnSlotPointer<const S_VAPTAY*>(s[0]), [least, most](ChemicalData* c) {
    int n = 0;
    for (int r = 0; r < c->rings.size(); r++) {
      const int size = c->rings[r].size();
      if ((least == 0 || size >= least) && (most == 0 || size <= most)) n++;
    }
    return n;
  });
}

int nofChemicalText(S_CMWD* w, long long* s) {  // "I(Xs)"
  return fnofchem::byText(w, fnSlotPointer<const S_VAPTAY*>(s[0]), fnSlotPointer<const char*>(s[1]), nullptr);
}

int nofChemicalTextKeyword(S_CMWD* w, long long* s) {  // "I(Xsc)" with "binary", "fast" or "group"
  return fnofchem::byText(w, fnSlotPointer<const S_VAPTAY*>(s[0]), fnSlotPointer<const char*>(s[1]), fnSlotPointer<const S_CMWD*>(s[2]));
}

int nofAtomsMatchingText(S_CMWD* w, long long* s) {  // "I(Xsc)" with "atom"
  const char* text = fnSlotPointer<const char*>(s[1]);
  return fnofchem::perChemical(w, fnSlotPointer<const S_VAPTAY*>(s[0]),
                               [text](ChemicalData* c) { return chemical_nof_atom_str(c, text ? text : ""); });
}

int nofMatchMatrix(S_CMWD* w, long long* s) {  // "M(XS)"
  const S_VAPTAY* chemicals = fnSlotPointer<const S_VAPTAY*>(s[0]);
  const S_VASTAY* texts = fnSlotPointer<const S_VASTAY*>(s[1]);
  const int rows = fnofchem::count(chemicals), cols = texts->pt ? texts->size : 0;
  // Every pattern reads before anything is made.
  std::vector<Chemical> patterns(static_cast<size_t>(cols));
  std::vector<int> kinds(static_cast<size_t>(cols));
  for (int k = 0; k < cols; k++) {
    const char* text = texts->pt[k] ? texts->pt[k] : "";
    kinds[static_cast<size_t>(k)] = fnofchem::columnKind(text);
    if (kinds[static_cast<size_t>(k)] != fnofchem::COLUMN_PATTERN) continue;
    char error[fnofchem::kMostErrorText + 1] = {0};
    ChemicalData* p = chemical_from_smiles(text, error, sizeof error);
    if (!p) return wrer("[3875] illegal smile/smart in Nof(Chem,smarts): '%s'\n", error);
    patterns[static_cast<size_t>(k)] = Chemical(p);
  }
  S_VAMT* m = mkbfmt(rows, cols);
  if (!m) return nofWrongArguments();
  for (int i = 0; i < rows; i++) {
    ChemicalData* c = fnofchem::item(chemicals, i);
    for (int k = 0; k < cols; k++) {
      double v = 0;
      if (c) {
        switch (kinds[static_cast<size_t>(k)]) {
          case fnofchem::COLUMN_ATOMS: v = chemical_nof_atom(c); break;
          case fnofchem::COLUMN_MASS: v = chemical_mass(c, 1); break;
          default: v = chemical_match(c, patterns[static_cast<size_t>(k)].data(), true, false, 0); break;
        }
      }
      m->mt[i][k] = static_cast<float>(v);
    }
  }
  w->value = m;
  return 1;
}

int nofClashes(S_CMWD* w, long long* s) {  // "I(X{clash}d)"
  double d = 0;
  std::memcpy(&d, &s[2], sizeof d);
  return fnofchem::perChemical(w, fnSlotPointer<const S_VAPTAY*>(s[0]), [d](ChemicalData* c) { return c->calcAtomClash(d); });
}

int nofChiralOfKind(S_CMWD* w, long long* s) {  // "I(Xci)" with "chiral"
  const int kind = static_cast<int>(s[2]);
  return fnofchem::perChemical(w, fnSlotPointer<const S_VAPTAY*>(s[0]), [kind](ChemicalData* c) { return chemical_nof_chiral(c, kind); });
}

// "I(Xc)", "I(Xc{hydrogen})": counts by keyword; an empty array answers
// empty whatever the keyword.
int nofByChemicalKeyword(S_CMWD* w, long long* s) {
  const S_VAPTAY* chemicals = fnSlotPointer<const S_VAPTAY*>(s[0]);
  const long code = fnSlotPointer<const S_CMWD*>(s[1])->code;
  const bool known = code == cm_atom || code == cm_molecule || code == cm_library || code == cm_selection ||
                     code == cm_chiral || code == cm_topology;
  if (!known && fnofchem::count(chemicals) > 0) return nofWrongArguments();
  return fnofchem::perChemical(w, chemicals, [code](ChemicalData* c) {
    switch (code) {
      case cm_atom: return chemical_nof_atom(c);
      case cm_molecule: return chemical_nof_mol(c);
      case cm_library: {
        const uint64_t n = c->nofEnumLibrary();
        return n > 0x7fffffffULL ? 0x7fffffff : static_cast<int>(n);
      }
      case cm_selection: {
        int n = 0;
        for (int a = 0; a < c->nAtoms(); a++)
          if (c->atom(a).flags & AT_MARKED) n++;
        return n;
      }
      case cm_chiral: return chemical_nof_chiral(c, -1);
      default: {
        ChemicalData copy(*c);
        makeChemSym(&copy, nullptr);
        Array<int> numberings;
        return copy.enumerateCIP(numberings, fnofchem::kMostCipNumberings, 0);
      }
    }
  });
}

// "I(X{group})": per R-group number of the first chemical (up to its
// highest), the substituents listed for it; empty for a null first item.
int nofGroupSubstituents(S_CMWD* w, long long* s) {
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(s[0]);
  ChemicalData* c = fnofchem::count(p) > 0 ? fnofchem::item(p, 0) : nullptr;
  std::vector<int> numbers;
  int highest = 0;
  for (int a = 0; c && a < c->nAtoms(); a++) {
    const S_KIV_AT& at = c->atom(a);
    int k = 0;
    if (at.element() > 120 && at.element() < 140) k = at.element() - 120;
    else if (at.common.rgroupNum) k = at.common.rgroupNum;
    if (k == 0) continue;
    numbers.push_back(k);
    if (k > highest) highest = k;
  }
  S_VAIIAY* r = mkbfiiay(highest);
  if (!r) return nofWrongArguments();
  for (int i = 0; i < highest; i++) r->pt[i] = 0;
  for (int k : numbers) r->pt[k - 1] = k - 1 < c->rgroups.size() ? c->rgroups[k - 1].size() : 0;
  w->value = r;
  return 1;
}

// "i(r{distance})": the pairs of the first distance set.
int nofDistances(S_CMWD* w, long long* s) {
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(s[0]);
  const VekPairDist* set = p && p->pt && p->size > 0 ? static_cast<const VekPairDist*>(p->pt[0]) : nullptr;
  const int n = set ? set->pairs.size() : 0;
  w->code = n;
  w->real = n;
  return 1;
}
