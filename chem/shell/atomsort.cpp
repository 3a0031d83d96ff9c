// The sort command's atom form (see atomsort.h). Only the chain links of
// the residue's atoms and the residue's first atom change: the atoms keep
// their records, so selections, bonds and tags follow them.
#include "chem/shell/atomsort.h"

#include <vector>

#include "base/values/kivsort.h"
#include "base/values/kivstring.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // fnNextRes, residueAtoms
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // cm_field

namespace atomsort_cpp {

const char* const kSortAtomSyntax = "\nsort atom rs1_ [field=<s_name>] \n";

// The atom's named tag, or a null value.
KivVariant tagOf(const S_AT* a, const char* field) {
  if (!a->extra || a->extra->fields.isNull()) return KivVariant();
  KivVariantMap::ConstIterator it = a->extra->fields.find(KivString(field));
  return it == a->extra->fields.end() ? KivVariant() : it.value();
}

// Links the sorted atoms in place of the residue's run: the atom before
// the run and the one after it are joined to the new ends.
void relink(S_RE* re, const std::vector<AtomSortStruct>& sorted) {
  S_AT* before = sorted[0].atom;
  S_AT* after = sorted[0].atom;
  for (const AtomSortStruct& e : sorted) {
    if (e.index == 0) before = e.atom->prev;
    if (e.index == static_cast<int>(sorted.size()) - 1) after = e.atom->next;
  }
  S_AT* oldFirst = re->firstAtom;
  re->firstAtom = sorted[0].atom;
  // An empty residue points at the atom that follows it in the chain: one
  // that pointed at the old first atom now points at the new one, so that
  // an object walk that starts from it still starts at the run's head.
  const S_OB* ob = re->ml ? re->ml->ob : nullptr;
  // The residue chain runs through every molecule of the object.
  if (ob && ob->firstMol && oldFirst != sorted[0].atom)
    for (S_RE* r = ob->firstMol->firstRes; r; r = r->next)
      if (r != re && r->firstAtom == oldFirst) r->firstAtom = sorted[0].atom;
  sorted[0].atom->prev = before;
  if (before) before->next = sorted[0].atom;
  for (size_t i = 1; i < sorted.size(); i++) {
    sorted[i - 1].atom->next = sorted[i].atom;
    sorted[i].atom->prev = sorted[i - 1].atom;
  }
  S_AT* last = sorted.back().atom;
  last->next = after;
  if (after) after->prev = last;
}

}  // namespace atomsort_cpp

using namespace atomsort_cpp;

bool operator<(const AtomSortStruct& a, const AtomSortStruct& b) {
  // A number compared with a null value says it comes first, and the null
  // value says the same of itself: atoms without the tag would land where
  // the quicksort's path happens to put them. They go first, as the null
  // value's own comparison (by type) has it.
  if (a.key.isNull() != b.key.isNull()) return a.key.isNull();
  const int c = a.key.compareTo(b.key);
  return c != 0 ? c < 0 : a.index < b.index;
}

void kivSort(AtomSortStruct* elements, int first, int last) {
  if (elements && last > first) kivSort(elements, first, last, 1, nullptr);
}

int vkSortAtom() {
  const char* field = geopst(cm_field);
  const int slot = gecmsl(-1);
  if (slot < 0 || slot >= VK_SLOTS || sh->slotLevel[slot] != LEVEL_RESIDUE) return wrer("%s\n", kSortAtomSyntax);
  S_RE* re = fnNextRes(nullptr, slot);
  if (!re) return 1;
  const S_OB* ob = re->ml ? re->ml->ob : nullptr;
  if (ob && ob->type == 0) return wrer("Cannot sort atoms in VEK object\n");
  if (fnNextRes(re, slot) && settingOn("l_warn"))
    wrwarn(" Warning> multiple residue selection is provided. Only atoms in the first residue will be sorted\n");
  std::vector<AtomSortStruct> elements;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
    AtomSortStruct e;
    e.atom = a;
    e.key = field ? tagOf(a, field) : KivVariant(static_cast<double>(a->uVal));
    e.index = static_cast<int>(elements.size());
    elements.push_back(e);
  }
  if (elements.size() > 1) {
    kivSort(elements.data(), 0, static_cast<int>(elements.size()) - 1);
    relink(re, elements);
  }
  if (settingOn("l_info")) wrou(" Info> %d atoms were sorted\n", static_cast<int>(elements.size()));
  return 1;
}
