// find sstructure over the common-part search of chemical arrays, and the
// distinct chemicals of an array (unique) keyed by canonical SMILES.
#include "chem/commands/commonchem.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivstring.h"
#include "chem/commands/cmdarrays.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/saltnorm.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablefind.h"
#include "tables/shell/vektable.h"

namespace commonchem {

// Reduces sets of chemicals in two independent ways. unique sorts the chemicals by canonical
// SMILES and keeps one of each run of equal texts, with optional counts. vkFindMCS reads an array
// and a search mode from the command, runs the common-part search and stores what it finds in a
// new shell table, which is removed again if its column cannot be added.
const char kSyntax[] = "Syntax:\n  find sstructure <chem> [heavy|fast]";

// The canonical SMILES with stereo that unique compares.
const unsigned kUniqueSmiles = 6;

}  // namespace commonchem

// The result follows SMILES order, not input order, and counts runs parallel to it. Inputs with
// SMILES C, N, C sort to C, C, N and give two chemicals with counts 2 and 1.
GVector<Chemical> ChemContainer<Chemical>::unique(const Chemical* items, int count, GVector<int>* counts) {
  GVector<Chemical> result;
  // Cleared before the early return, so empty input also leaves no old counts.
  if (counts) *counts = GVector<int>();
  if (!items || count <= 0) return result;
  std::vector<std::pair<int, std::string>> keyed;
  keyed.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) {
    const ChemicalData* d = items[i].data();
    // Null chemicals get the empty text as key, so they sort first and fall into one group.
    KivString text = d ? d->smiles(commonchem::kUniqueSmiles, -1) : KivString("");
    keyed.emplace_back(i, std::string(text.c_str() ? text.c_str() : ""));
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const std::pair<int, std::string>& a, const std::pair<int, std::string>& b) { return a.second < b.second; });
  for (size_t k = 0; k < keyed.size(); k++) {
    if (k > 0 && keyed[k].second == keyed[k - 1].second) {
      // The last count belongs to the group being walked, because sorting has put equal keys next
      // to each other.
      if (counts) counts->r(counts->size() - 1) += 1;
      continue;
    }
    result.append(items[keyed[k].first]);
    if (counts) counts->append(1);
  }
  return result;
}

int vkFindMCS() {
  const char* nameText = geopst(cm_name);
  const KivString requested = nameText ? KivString(nameText) : KivString();
  S_CMWD* w = firstParrayWord();
  const S_VAPTAY* p = w ? static_cast<const S_VAPTAY*>(w->value) : nullptr;
  // At least two elements are needed, since a common part is sought between chemicals.
  if (!p || p->itemKind != PT_MOL || p->size < 2) return wrer("%s", commonchem::kSyntax);
  int mode = 0;
  // With several mode words heavy wins over fast, and fast over ring.
  if (gecmop(cm_heavy)) mode = 2;
  else if (gecmop(cm_fast)) mode = 1;
  else if (gecmop(cm_ring)) mode = 3;
  const int minSize = static_cast<int>(settingInteger("minMCSFragmentSize", 3));
  const int timeLimit = static_cast<int>(settingInteger("mcsTimeout", 100));
  GVector<Chemical> common = ChemContainer<ChemicalData*>::MCS(reinterpret_cast<ChemicalData* const*>(p->pt), p->size,
                                                              mode, minSize, timeLimit);
  KivString name = vkGetResultTableName(KivString("T_common"), requested.isEmpty() ? KivString("T_common") : requested);
  VekTable t;
  // An empty name leaves t null, so a refused name and a failed table creation meet in the same
  // error below.
  if (!name.isEmpty()) t.makeInShell(name, common.size(), false);
  if (t.isNull()) return wrer("cannot create result table '%s'", name.isEmpty() ? requested.c_str() : name.c_str());
  std::vector<Chemical> cells;
  for (int i = 0; i < common.size(); i++) cells.push_back(common[i]);
  if (!t.addParrayColumn(KivString("mol"), cells, -1)) {
    VekTable::killInShell(t);
    return wrer("cannot create result table '%s'", name.c_str());
  }
  return 1;
}
