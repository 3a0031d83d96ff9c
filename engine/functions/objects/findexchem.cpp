// Index on chemicals: the rings next to an R-group attachment, the texts
// that are no SMILES, the chemicals that contain a pattern or lie within
// a fingerprint distance of another array, the selected atoms of each
// chemical, and the positions the comparison of chemical arrays writes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/defaultfps.h"  // chemical_dist
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/chemrecords.h"
#include "chem/shell/chemcompare.h"
#include "chem/shell/chemhandles.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

// Handlers behind Index for chemical arguments. Each reads its typed arguments from the slots s
// through fnSlotPointer and puts a new array in w->value, returning 1. Most collect positions
// counted from 1 and finish in positionsResult, while indexSelectedAtoms builds one vector per
// chemical instead. The two pattern forms meet in indexPatternMatches. The two comparison forms
// first turn their trailing keywords into flags and then share comparisonResult.
int indexWrongArguments();

namespace findexchem {

const int kMostErrorText = 200;
// R-group labels R1.. are the element codes 121..
const int kRLabelBase = 120;

// A null array and an array without storage both count as 0, so a loop bounded by this count never
// reaches chemicalAt with a null pt. chemicalAt itself checks neither the pointer nor the index.
int chemicalCount(const S_VAPTAY* p) { return p && p->pt ? p->size : 0; }
ChemicalData* chemicalAt(const S_VAPTAY* p, int i) { return static_cast<ChemicalData*>(p->pt[i]); }

// On success w takes the new array; if none could be made, w->value is left as it was and the
// wrong-arguments error is returned.
int positionsResult(S_CMWD* w, const std::vector<int>& v) {
  S_VAIIAY* r = fnIntArray(v);
  if (!r) return indexWrongArguments();
  w->value = r;
  return 1;
}

// The comparison's positions: room for the first array, its count the
// length.
int comparisonResult(S_CMWD* w, const S_VAPTAY* a, const S_VAPTAY* b, uint64_t flags) {
  // A null b means the array is compared with itself: it is passed on as a null pointer with count
  // 0. The buffer has at least one element, so out.data() points to real storage even when a is
  // empty.
  const int na = chemicalCount(a);
  std::vector<int> out(static_cast<size_t>(na > 0 ? na : 1));
  const ChemicalData* const* pb = b ? reinterpret_cast<ChemicalData* const*>(b->pt) : nullptr;
  int n = cmp_chemarrays(reinterpret_cast<ChemicalData* const*>(a->pt), na, const_cast<ChemicalData* const*>(pb),
                         chemicalCount(b), out.data(), flags, 0, nullptr, nullptr);
  // The returned count is forced into 0..na before the resize, since only na places were provided.
  // A negative return therefore gives no positions, and with na = 5 a return of 7 is cut to 5. The
  // values go out as written, with no 1 added here.
  if (n < 0) n = 0;
  if (n > na) n = na;
  out.resize(static_cast<size_t>(n));
  return positionsResult(w, out);
}

}  // namespace findexchem

// Looks only at the first chemical and, in it, only at the first atom that carries the label: the
// break ends the search even if that atom adds no ring.
int indexGroupRings(S_CMWD* w, long long* s) {  // "I(Xi{group})"
  using namespace findexchem;
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(s[0]);
  const int n = static_cast<int>(s[1]);
  std::vector<int> out;
  ChemicalData* c = chemicalCount(p) > 0 ? chemicalAt(p, 0) : nullptr;
  for (int a = 0; c && a < c->nAtoms(); a++) {
    const S_KIV_AT& at = c->atom(a);
    // Label 2 matches element code 122 or an rgroupNum of 2. The rgroupNum test needs n > 0, or
    // else n = 0 would accept every atom whose rgroupNum is 0.
    if (at.element() != kRLabelBase + n && !(n > 0 && at.common.rgroupNum == n)) continue;
    // The attachment point is defined only for a label atom with exactly one neighbour; with none
    // or several, the list stays empty.
    const S_KIV_AT* next = at.nNbr == 1 && at.nbr ? at.nbr[0] : nullptr;
    if (next && next->ringSizes) {
      NumVector<int> rings = c->findAtomRings(next);
      for (int k = 0; k < rings.size(); k++) out.push_back(rings[k] + 1);
    }
    break;
  }
  return positionsResult(w, out);
}

// Each text is parsed into a fresh Chemical, so nothing carries over from one text to the next. A
// null entry is read as an empty text.
int indexInvalidSmiles(S_CMWD* w, long long* s) {  // "I(S{smiles}{problem})"
  const S_VASTAY* texts = fnSlotPointer<const S_VASTAY*>(s[0]);
  std::vector<int> out;
  for (int i = 0; texts->pt && i < texts->size; i++) {
    Chemical c;
    if (!c.fromSmarts(KivString(texts->pt[i] ? texts->pt[i] : ""), nullptr, 0)) out.push_back(i + 1);
  }
  return findexchem::positionsResult(w, out);
}

// "I(Xs)"; "I(Xsc)" with "group" (as-drawn marks ended) or "select" (the
// matched atoms marked).
int indexPatternMatches(S_CMWD* w, const S_VAPTAY* p, const char* text, long keyword) {
  using namespace findexchem;
  // Zeroed so that the message printed below is a terminated string even if the parser writes
  // nothing.
  char error[kMostErrorText + 1] = {0};
  ChemicalData* pattern = chemical_from_smiles(text ? text : "", error, sizeof error);
  if (!pattern) return wrer("error in smiles: '%s'\n", error);
  // Must come before the loop, because it changes the pattern that each chemical is matched
  // against. The keyword -1 stands for the form without one.
  if (keyword == cm_group) pattern->termAsDrawn();
  std::vector<int> out;
  for (int i = 0; i < chemicalCount(p); i++) {
    ChemicalData* c = chemicalAt(p, i);
    if (c && chemical_match(c, pattern, false, keyword == cm_select, 0)) out.push_back(i + 1);
  }
  // The pattern belongs to this function, and the loop has no early return that would skip this
  // release.
  free_chemical(pattern);
  return positionsResult(w, out);
}

int indexPattern(S_CMWD* w, long long* s) {
  return indexPatternMatches(w, fnSlotPointer<const S_VAPTAY*>(s[0]), fnSlotPointer<const char*>(s[1]), -1);
}

int indexPatternKeyword(S_CMWD* w, long long* s) {
  return indexPatternMatches(w, fnSlotPointer<const S_VAPTAY*>(s[0]), fnSlotPointer<const char*>(s[1]),
                             fnSlotPointer<const S_CMWD*>(s[2])->code);
}

int indexWithinDistance(S_CMWD* w, long long* s) {  // "I(XXd)"
  using namespace findexchem;
  S_VAPTAY* a = fnSlotPointer<S_VAPTAY*>(s[0]);
  S_VAPTAY* b = fnSlotPointer<S_VAPTAY*>(s[1]);
  double d = 0;
  // The slot holds the bit pattern of a double, so its bytes are copied; a numeric cast of the
  // integer would give an unrelated value.
  std::memcpy(&d, &s[2], sizeof d);
  // Both arrays are cleared before the first chemical_dist call, so keep these two calls ahead of
  // the loops.
  clear_fp(a);
  clear_fp(b);
  std::vector<int> out;
  for (int i = 0; i < chemicalCount(a); i++)
    for (int k = 0; k < chemicalCount(b); k++)
      if (chemical_dist(chemicalAt(a, i), chemicalAt(b, k), 0) <= d) {
        // One chemical of b within the limit is enough. The break keeps i + 1 from being listed
        // again for further ones, and an empty b lists nothing.
        out.push_back(i + 1);
        break;
      }
  return positionsResult(w, out);
}

int indexSelectedAtoms(S_CMWD* w, long long* s) {  // "N(X{selection})"
  using namespace findexchem;
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(s[0]);
  const int n = chemicalCount(p);
  S_VAPTAY* r = mkbfptay(n, PT_IVECTOR);
  if (!r) return indexWrongArguments();
  for (int i = 0; i < n; i++) {
    // A null chemical still gets an empty vector, which keeps entry i of the result in step with
    // entry i of the argument.
    NumVector<int>* v = new NumVector<int>();
    const ChemicalData* c = chemicalAt(p, i);
    for (int a = 0; c && a < c->nAtoms(); a++)
      if (c->atom(a).flags & AT_MARKED) v->append(a + 1);
    r->pt[i] = v;
  }
  w->value = r;
  return 1;
}

// The further arguments of the comparison forms, each a keyword of the
// form; false for anything else.
bool comparisonFlags(const S_CMWD* rest, bool twoArrays, uint64_t* flags) {
  *flags = CMP_EXACT;
  // With no further words the result is CMP_EXACT alone. For two arrays, stereo followed by
  // sstructure removes CMP_EXACT but keeps CMP_STEREO. The cistrans keyword is accepted only for
  // one array, sstructure and group only for two.
  for (const S_CMWD* a = rest; a; a = a->next) {
    if (a->type != WD_COMMAND) return false;
    if (a->code == cm_stereo) *flags |= CMP_STEREO;
    else if (a->code == cm_salt) *flags |= CMP_SALT;
    else if (!twoArrays && a->code == cm_cistrans) *flags |= CMP_CISTRANS;
    else if (twoArrays && a->code == cm_sstructure) *flags = (*flags & ~uint64_t(CMP_EXACT)) | CMP_SUBSTRUCTURE;
    else if (twoArrays && a->code == cm_group) *flags |= CMP_GROUP;
    else return false;
  }
  return true;
}

// Slot 1 belongs to the exact keyword here and to the second array in indexComparison, so in both
// forms the remaining words start at slot 2.
int indexExactSelf(S_CMWD* w, long long* s) {  // "I(X{exact}..)"
  uint64_t flags = 0;
  if (!comparisonFlags(fnSlotPointer<const S_CMWD*>(s[2]), false, &flags)) return indexWrongArguments();
  return findexchem::comparisonResult(w, fnSlotPointer<const S_VAPTAY*>(s[0]), nullptr, flags);
}

int indexComparison(S_CMWD* w, long long* s) {  // "I(XX..)"
  uint64_t flags = 0;
  if (!comparisonFlags(fnSlotPointer<const S_CMWD*>(s[2]), true, &flags)) return indexWrongArguments();
  return findexchem::comparisonResult(w, fnSlotPointer<const S_VAPTAY*>(s[0]), fnSlotPointer<const S_VAPTAY*>(s[1]),
                                      flags);
}
