// find chemical ring: every ring system of the chosen rows, reduced to the
// distinct ones by canonical SMILES, into one chemical column.
#include "chem/commands/ringsystems.h"

#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/saltnorm.h"  // ChemContainer<Chemical>::unique
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablefind.h"
#include "tables/shell/vektable.h"

namespace ringsystems {

// Collects the ring systems of each chosen molecule into one list, lets
// ChemContainer<Chemical>::unique thin it, and stores what is left in a new shell table. The
// command function takes its name and array arguments first, since the row choice falls back on
// the size of that array. Bad rows are dropped in the main loop, not where the rows are chosen.
const char kSyntax[] = "Syntax:\n  find chemical ring chemarray";

// The 0-based rows of index= (numbers from 1), else every row.
std::vector<int> chosenRows(const S_VAPTAY* a) {
  std::vector<int> rows;
  S_CMWD* w = geopar(cm_index, WD_IARRAY);
  if (!w) w = geopar(cm_index, WD_IARRAYCONST);
  if (!w) w = geopar(cm_index, WD_INTCONST);
  if (w && w->type == WD_INTCONST) {
    // Numbers from 1 become offsets, so index=1 gives row 0 and index=0 gives -1. No range check
    // is made here; the caller skips such rows.
    rows.push_back(int(w->code) - 1);
  } else if (w && w->value) {
    const S_VAIIAY* ii = static_cast<const S_VAIIAY*>(w->value);
    for (int k = 0; k < ii->size; k++) rows.push_back(ii->pt[k] - 1);
  } else {
    for (int r = 0; r < a->size; r++) rows.push_back(r);
  }
  return rows;
}

}  // namespace ringsystems

int vkFindRingSystem() {
  using namespace ringsystems;
  const char* nameText = geopst(cm_name);
  const KivString requested = nameText ? KivString(nameText) : KivString();
  const S_VAPTAY* a = gecmptay(PT_MOL);
  if (!a) return wrer("%s", kSyntax);
  const std::vector<int> rows = chosenRows(a);
  GVector<Chemical> systems;
  rdots(" Find ring system", int(rows.size()));
  for (size_t k = 0; k < rows.size(); k++) {
    // A nonzero answer from rdots stops the search, and the rings found so far still go into the
    // table.
    if (k % 100 == 0 && rdots(".", int(k))) break;
    const int r = rows[k];
    if (r < 0 || r >= a->size || !a->pt || !a->pt[r]) continue;
    ChemicalData* c = static_cast<ChemicalData*>(a->pt[r]);
    if (c->nAtoms() == 0) continue;
    GVector<Chemical> found = c->getRingSystemChemical();
    for (int i = 0; i < found.size(); i++) systems.append(found[i]);
  }
  rdots("\n", -1);
  GVector<Chemical> distinct = ChemContainer<Chemical>::unique(systems.data(), systems.size(), nullptr);
  const KivString name = vkGetResultTableName(KivString("T_rings"), requested);
  VekTable t;
  // With an empty name the table stays null, so the test below also covers this case and reports
  // the requested name instead.
  if (!name.isEmpty()) t.makeInShell(name, distinct.size(), false);
  if (t.isNull()) return wrer("cannot create result table '%s'", name.isEmpty() ? requested.c_str() : name.c_str());
  std::vector<Chemical> cells;
  for (int i = 0; i < distinct.size(); i++) cells.push_back(distinct[i]);
  // Without its column the new table is useless, so it is taken out of the shell again before the
  // error return.
  if (!t.addParrayColumn(KivString("mol"), cells, -1)) {
    VekTable::killInShell(t);
    return wrer("cannot create result table '%s'", name.c_str());
  }
  return 1;
}
