// split group's two roads of its own: the scaffold road files the
// substituents of every R number in a table "<prefix>_R<n>" (mol, cnt and
// n_apo), the fragmenter road applies each reaction to the whole current
// list and counts the distinct final products in one table.
#include "chem/commands/splitgroup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/commands/pairsplit.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"  // make_chemical_copy
#include "chem/shell/reactarrays.h"  // makeReaction
#include "chem/shell/saltnorm.h"     // findRgoups, unique
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablefind.h"
#include "tables/shell/vektable.h"

namespace splitgroup {

// Cuts an array of chemicals into pieces and files them in shell tables. vkSplitRgroups reads the
// compounds first, and the next argument decides the road: a reaction array goes to
// fragmenterRoad, anything else to scaffoldRoad. The scaffold road collects one list of pieces per
// R number and stores each through storeList. The fragmenter road feeds the products of one
// reaction to the next and merges duplicates only at the end. On both roads Chemical handles own
// the pieces while raw pointers are lent to the chemistry calls.
const char kSyntax[] = "Syntax:\n  split group <X_chemarray> {<X_scaffold|s_smarts|R_reactionRules>}";
// Two ring-free-bonded non-terminal atoms: the scaffold of a plain split.
const char kDefaultScaffold[] = "[R1;!D1]!@[R2;!D1]";
const int kOneList = 18, kPerR = 2;

// An R position is written either as a pseudo-element, 121 for R1 up to 139 for R19, or as a label
// on an ordinary atom; 0 means no R number.
int rNumber(const S_KIV_AT& a) {
  const int e = a.element();
  if (e >= 121 && e <= 139) return e - 120;
  return a.common.rgroupNum;
}

int highestR(const ChemicalData* x) {
  int r = 0;
  for (int i = 0; i < x->nAtoms(); i++) r = std::max(r, rNumber(x->atom(i)));
  return r;
}

int apoAtoms(const ChemicalData* c) {
  int n = 0;
  for (int i = 0; c && i < c->nAtoms(); i++) n += (c->atom(i).flags & AT_APO) ? 1 : 0;
  return n;
}

// An R number added by auto whose pieces are all the same piece says
// nothing: null texts equal each other and nothing else.
bool allSame(const std::vector<Chemical>& list) {
  bool first = true, firstNull = false;
  std::string firstText;
  for (const Chemical& c : list) {
    const bool isNull = c.isNull();
    const KivString smiles = isNull ? KivString() : c->smiles(6, -1);
    const std::string text = smiles.c_str() ? smiles.c_str() : "";
    if (first) {
      first = false, firstNull = isNull, firstText = text;
      continue;
    }
    // The null flags are compared before the texts because a null piece also carries an empty text
    // here and must not equal a real piece with no text.
    if (isNull != firstNull || (!isNull && text != firstText)) return false;
  }
  return true;
}

// One table of one R number's list. False after the message.
bool storeList(const KivString& name, std::vector<Chemical>& list, bool simple) {
  VekTable t;
  t.makeInShell(name, int(list.size()), false);
  if (t.isNull()) {
    wrer("cannot create result table '%s'", name.c_str());
    return false;
  }
  NumVector<int> counts(int(list.size()), 0), apos(int(list.size()), 0);
  for (size_t i = 0; i < list.size(); i++) {
    ChemicalData* c = list[i].data();
    // A null piece keeps its row, with both counts left at 0.
    if (!c) continue;
    // This clears the attachment flags on the piece itself, so the stored mol column loses them
    // too; n_apo would then be 0 throughout and is left out below.
    if (simple)
      for (int a = 0; a < c->nAtoms(); a++) c->atom(a).flags &= ~uint32_t(AT_APO);
    counts.r(int(i)) = c->extra;
    apos.r(int(i)) = apoAtoms(c);
  }
  t.addParrayColumn(KivString("mol"), list, -1);
  t.addIarrayColumn(KivString("cnt"), counts, -1, 0);
  if (!simple) t.addIarrayColumn(KivString("n_apo"), apos, -1, 0);
  return true;
}

int scaffoldRoad(const S_VAPTAY* compounds, bool all, bool simple) {
  Chemical x;
  bool oneList = true;
  if (const S_VAPTAY* s = static_cast<const S_VAPTAY*>(gecmptayColumn(PT_MOL))) {
    // Only the first entry of the scaffold array is used, and it is copied because the steps below
    // change the scaffold.
    const ChemicalData* first = s->size > 0 && s->pt ? static_cast<const ChemicalData*>(s->pt[0]) : nullptr;
    x = Chemical(make_chemical_copy(first, 0));
    oneList = all;
  } else {
    x = Chemical(KivString(kDefaultScaffold), nullptr);
    if (x.isNull()) x = Chemical(make_chemical_copy(nullptr, 0));
  }
  const bool autoLabels = gecmop(cm_auto) != 0;
  x->convertExp2ImpHyd();
  // Must be taken before autoAddRgroups, since it marks where the scaffold's own R numbers end and
  // the added ones begin.
  const int maxRorig = highestR(x.data());
  if (autoLabels) x->autoAddRgroups(nullptr);
  GVector<GVector<ChemicalData*>> lists;
  ChemContainer<ChemicalData*>::findRgoups(x.data(), reinterpret_cast<ChemicalData* const*>(compounds->pt),
                                           compounds->size, lists, oneList ? kOneList : kPerR, rdots);
  // Every piece comes with a reference of its own: handles release them,
  // whether a table keeps the piece or not.
  std::vector<std::vector<Chemical>> pieces(size_t(lists.size()));
  for (int r = 0; r < lists.size(); r++)
    for (int i = 0; i < lists[r].size(); i++) pieces[size_t(r)].push_back(Chemical(lists[r][i]));
  rdots(" Generating R-groups", lists.size());
  const char* prefixText = geopst(cm_name);
  // Without name= the tables are called R_R1, R_R2 and so on.
  const std::string prefix = prefixText ? prefixText : "R";
  for (int r = 0; r < lists.size(); r++) {
    std::vector<Chemical>& list = pieces[size_t(r)];
    // An empty position is skipped without renumbering: pieces at the first and third positions
    // only give R_R1 and R_R3.
    if (list.empty()) continue;
    // With R1 and R2 on the scaffold maxRorig is 2, so index 2, which is R3, is the first that can
    // be left out. A position with a single piece is still stored.
    if (list.size() >= 2 && r >= maxRorig && allSame(list)) continue;
    const std::string tableName = prefix + "_R" + std::to_string(r + 1);
    const KivString name(tableName.c_str());
    // A failure ends the command, but tables stored in earlier rounds stay in the shell.
    if (!storeList(name, list, simple)) return 0;
    // A nonzero return from rdots stops the storing early; the tables made so far are kept and the
    // command still returns 1.
    if (rdots(".", r)) break;
  }
  rdots("\n", -1);
  return 1;
}

int fragmenterRoad(const S_VAPTAY* compounds, const S_VAPTAY* reactions) {
  const char* nameText = geopst(cm_name);
  const KivString requested = nameText ? KivString(nameText) : KivString();
  // Every reaction is checked before the first one runs, so a bad rule leaves no partial result. A
  // null reaction counts as having 0 reactants, which also lets the loop below use the pointers
  // unchecked.
  for (int k = 0; k < reactions->size; k++) {
    const Reaction* rx = reactions->pt ? static_cast<const Reaction*>(reactions->pt[k]) : nullptr;
    const int n = rx ? rx->reactants.size() : 0;
    if (n != 1)
      return wrer("Reaction number %d has %d reactants for input. Only one is allowed for fragmenter", k + 1, n);
  }
  std::vector<Chemical> current;
  for (int i = 0; i < compounds->size; i++) {
    const ChemicalData* c = compounds->pt ? static_cast<const ChemicalData*>(compounds->pt[i]) : nullptr;
    if (c) current.push_back(Chemical(make_chemical_copy(c, 0)));
  }
  // Each round replaces the whole list by its products, so what makeReaction does not return is
  // gone from later rounds. With no reactions the compounds themselves reach the final count.
  for (int k = 0; k < reactions->size; k++) {
    std::vector<void*> items;
    // These are borrowed pointers; the handles in current must outlive the makeReaction call, so
    // the list is cleared only afterwards.
    for (const Chemical& c : current) items.push_back(c.data());
    S_VAPTAY list{};
    list.itemKind = PT_MOL;
    list.pt = items.data();
    list.size = int(items.size());
    GVector<S_VAPTAY*> arrays;
    arrays.append(&list);
    GVector<ChemicalData*> products;
    GVector<GVector<int>> index;
    makeReaction(static_cast<Reaction*>(reactions->pt[k]), arrays, nullptr, products, index, nullptr, 0, nullptr,
                 nullptr);
    // The list's handles go; the products come with one reference each.
    current.clear();
    for (int p = 0; p < products.size(); p++)
      if (products[p]) current.push_back(Chemical(products[p]));
  }
  GVector<Chemical> all;
  for (const Chemical& c : current) all.append(c);
  GVector<int> counts;
  // Duplicates are kept between rounds so that the count covers every route to a piece: two
  // compounds ending in the same piece give one row with cnt 2.
  GVector<Chemical> distinct = ChemContainer<Chemical>::unique(all.data(), all.size(), &counts);
  const KivString name = vkGetResultTableName(KivString("fragments"), requested);
  VekTable t;
  if (!name.isEmpty()) t.makeInShell(name, distinct.size(), false);
  // An empty result name skips the table creation and ends here as well, with the requested name
  // in the message.
  if (t.isNull()) return wrer("cannot create result table '%s'", name.isEmpty() ? requested.c_str() : name.c_str());
  std::vector<Chemical> cells;
  NumVector<int> cnt(distinct.size(), 0);
  for (int i = 0; i < distinct.size(); i++) cells.push_back(distinct[i]), cnt.r(i) = counts[i];
  t.addParrayColumn(KivString("mol"), cells, -1);
  t.addIarrayColumn(KivString("cnt"), cnt, -1, 0);
  if (settingOn("l_info"))
    wrou("  Info> %d number of compounds were stored into '%s'\n", t.record()->nRow, t.name().c_str());
  return 1;
}

}  // namespace splitgroup

int vkSplitRgroups() {
  using namespace splitgroup;
  // Splitting at bonds is the pair splitter's, one of the editing commands.
  if (gecmop(cm_bond)) return vkSplitChemicalPair();
  const bool all = gecmop(cm_all) != 0;
  const bool simple = gecmop(cm_simple) != 0;
  const S_VAPTAY* compounds = static_cast<const S_VAPTAY*>(gecmptayColumn(PT_MOL));
  if (!compounds) return wrer("%s", kSyntax);
  // The reaction array is tried before the scaffold is read; all and simple have no effect on this
  // road.
  if (const S_VAPTAY* reactions = static_cast<const S_VAPTAY*>(gecmptayColumn(PT_REACTION)))
    return fragmenterRoad(compounds, reactions);
  return scaffoldRoad(compounds, all, simple);
}
