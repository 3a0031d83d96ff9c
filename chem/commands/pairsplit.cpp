// split group bond: the bond pattern (by default an acyclic bond between
// two ring atoms that are not terminal) cuts each chemical of the array
// wherever a match's bond leaves exactly two fragments; the fragments,
// their cut atoms marked as attachment points, fill the columns mol1 and
// mol2 of the result table, one row per cut.
#include "chem/commands/pairsplit.h"

#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "tables/shell/tablefind.h"  // vkGetResultTableName
#include "tables/shell/vektable.h"

namespace pairsplit {

const char kSyntax[] = "Syntax:\n  split group bond <X_chemarray> s_smarts";
const char kDefaultPattern[] = "[R1;!D1]!@[R2;!D1]";
const int kDotStep = 100;

std::vector<Chemical> cells(const GVector<Chemical>& list) {
  std::vector<Chemical> out;
  for (int i = 0; i < list.size(); i++) out.push_back(list[i]);
  return out;
}

}  // namespace pairsplit

int vkSplitChemicalPair() {
  using namespace pairsplit;
  gecmop(cm_bond);
  const char* nameText = geopst(cm_name);
  const KivString requested = nameText ? KivString(nameText) : KivString();
  const S_VAPTAY* p = gecmptay(PT_MOL);
  if (!p) return wrer("%s", kSyntax);
  const char* given = gecmst(kDefaultPattern);
  const KivString text(given ? given : kDefaultPattern);
  Chemical pattern;
  KivString error;
  if (!pattern.fromSmarts(text, &error, 0) || pattern.isNull()) return wrer("Error in SMARTS: '%s'\n", text.c_str());
  GVector<Chemical> first, second;
  rdots("decomposition", p->size / kDotStep);
  for (int i = 0; i < p->size; i++) {
    if (i % kDotStep == 0 && i > 0 && rdots(".", i / kDotStep)) break;
    ChemicalData* c = p->pt ? static_cast<ChemicalData*>(p->pt[i]) : nullptr;
    if (c && c->nAtoms() > 0) c->splitPairs(pattern, first, second);
  }
  rdots("\n", -1);
  // The default name is asked for as such, so that a table of that name
  // is replaced rather than given a numbered neighbour.
  const KivString base("T_pairs");
  const KivString name = vkGetResultTableName(base, requested.isEmpty() ? base : requested);
  VekTable t;
  if (!name.isEmpty()) t.makeInShell(name, first.size(), false);
  if (t.isNull()) return wrer("cannot create result table '%s'", name.isEmpty() ? "T_pairs" : name.c_str());
  if (!t.addParrayColumn(KivString("mol1"), cells(first), -1) ||
      !t.addParrayColumn(KivString("mol2"), cells(second), -1)) {
    VekTable::killInShell(t);
    return wrer("cannot create result table '%s'", name.c_str());
  }
  return 1;
}
