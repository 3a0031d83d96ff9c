// make reaction: the reaction and the reagent arrays (with the value
// arrays that follow each) read from the words, handed to the reaction
// service, the unmatched reagents labelled in their tables, and the flat
// product list turned into one result row per reagent combination.
// show of a reaction table: each selected row's reaction as RXN text.
#include "chem/commands/reactcmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/commands/cmdarrays.h"
#include "chem/model/chemical.h"
#include "chem/model/molwriter.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/reactarrays.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablefind.h"
#include "tables/shell/vektable.h"

namespace reactcmd {

const char kSyntax[] =
    "Syntax:\n  make reaction r reagent1 reagent2 ... [output=s_fileName] [filter=s_filterExpr] "
    "[name=s_resultName] [label]";

// The reagents of one call and what accompanies each.
struct Reagents {
  GVector<S_VAPTAY*> arrays;
  GVector<GVector<KivVariantVector>> columns;  // per reagent; empty: none
  std::vector<KivStringVector> names;          // the value arrays' names
  bool anyValues = false;
};

// Walks the words after the reaction: each chemical array, then the value
// arrays right after it; other words and their arrays are passed over.
Reagents readReagents() {
  Reagents r;
  S_CMWD* w = sh->command ? sh->command->next : nullptr;
  while (w) {
    if (w->type == WD_OPTION || w->type == WD_COMMAND) {
      w = w->next;
      continue;
    }
    S_VAPTAY* p = parrayOfWord(w);
    w = takeWord(w);
    bool chemical = p && p->itemKind == PT_MOL;
    GVector<KivVariantVector> values;
    KivStringVector names;
    for (; w && isValueArrayWord(w); w = takeWord(w)) {
      if (!chemical) continue;
      values.append(valueArrayOf(w));
      names.append(valueArrayName(w));
    }
    if (!chemical) continue;
    r.arrays.append(p);
    r.columns.append(values);
    r.names.push_back(names);
    if (values.size() > 0) r.anyValues = true;
  }
  return r;
}

// The table row label n on the rows of each reagent's table whose item did
// not react, 0 on those that did.
void labelReagents(const Reagents& r, const GVector<KivBitSet>& used, int n) {
  for (int k = 0; k < r.arrays.size() && k < used.size(); k++) {
    int index = vkfntb(r.arrays[k]->name);
    if (index < 0 || !std::strchr(r.arrays[k]->name, '.')) continue;
    S_VATB* t = &sh->vatb[index];
    VekTable table(t);
    if (!t->rowex && !table.allocRowex()) continue;
    S_ROW_EX* rows = static_cast<S_ROW_EX*>(t->rowex);
    for (int i = 0; i < used[k].size() && i < t->nRow; i++) rows[i].label = used[k][i] ? 0 : static_cast<unsigned char>(n);
  }
}

// Adds the columns and the header of the result: products, then per
// reagent its value columns or its item positions, then the scaffold.
bool fillTable(VekTable& t, Reaction* reaction, const Reagents& r, GVector<ChemicalData*>& products,
               const GVector<GVector<int>>& index, int rows) {
  const int n = reaction->products.size();
  for (int p = 0; p < n; p++) {
    std::vector<ChemicalData*> column;
    for (int i = 0; i < rows; i++) {
      column.push_back(products[i * n + p]);
      products.r(i * n + p) = nullptr;  // the column holds it now
    }
    KivString name = p == 0 ? KivString("mol") : KivString("mol") + KivString::number(static_cast<unsigned>(p)).c_str();
    if (!t.addParrayColumn(name, column, -1)) return false;
  }
  for (int k = 0; k < r.arrays.size(); k++) {
    const GVector<int>* used = k < index.size() ? &index[k] : nullptr;
    // The service lists the item used once per product record: row i's
    // first record is i * n.
    auto position = [&](int i) { return used && i * n < used->size() ? (*used)[i * n] : 0; };
    if (r.columns[k].size() == 0) {
      NumVector<int> v(rows);
      for (int i = 0; i < rows; i++) v.setAt(i, position(i));
      char name[32];
      std::snprintf(name, sizeof name, "rct%d", k + 1);
      if (!t.addIarrayColumn(KivString(name), v, -1, 0)) return false;
      continue;
    }
    for (int c = 0; c < r.columns[k].size(); c++) {
      const KivVariantVector& values = r.columns[k][c];
      KivStringVector cells;
      for (int i = 0; i < rows; i++) {
        int at = position(i) - 1;
        cells.append(at >= 0 && at < values.size() ? values[at].toString() : KivString(""));
      }
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "R%d_", k + 1);
      KivString text = KivString(prefix) + r.names[static_cast<size_t>(k)][c].c_str();
      KivString name = VekEnv::getGoodVekName(text.c_str(), t.record(), -1);
      if (!t.addSarrayColumn(name, cells, -1, 0)) return false;
    }
  }
  ChemicalData* scaffold = n > 0 ? reaction->products[0].data() : nullptr;
  KivString molfile = chemAsString(scaffold, MOL_HEADER | MOL_PARITIES, nullptr);
  if (!t.addVariantHeader(KivString("scaffold"), KivVariant(molfile.isNull() ? KivString("") : molfile), -1))
    return false;
  S_VATB* rec = t.record();
  static_cast<S_VAANY*>(rec->tb[rec->nCol + rec->nHeader - 1])->flags |= 1;
  return true;
}

// Drops the product records no row took.
void freeProducts(GVector<ChemicalData*>& products) {
  for (int i = 0; i < products.size(); i++) free_chemical(products[i]);
  products = GVector<ChemicalData*>();
}

}  // namespace reactcmd

int vkMakeReaction() {
  const char* nameText = geopst(cm_name);
  const KivString requested = nameText ? KivString(nameText) : KivString();
  long flags = 0;
  if (gecmop(cm_all)) flags |= MKRX_ALL;
  if (gecmop(cm_only)) flags |= MKRX_ONLY;
  if (gecmop(cm_keep)) flags |= MKRX_KEEP;
  if (gecmop(cm_ring)) flags |= MKRX_RING;
  const char* outputText = geopst(cm_output);
  KivString fileName(outputText ? outputText : "");
  const char* filterText = geopst(cm_filter);
  const KivString filter = filterText ? KivString(filterText) : KivString();
  const int label = geopii(cm_label);
  gecmop(cm_label);  // the bare keyword labels nothing

  S_CMWD* rw = firstParrayWord();
  S_VAPTAY* rarray = rw ? static_cast<S_VAPTAY*>(rw->value) : nullptr;
  if (!rarray || rarray->itemKind != PT_REACTION || rarray->size < 1 || !rarray->pt[0]) return wrer("%s", reactcmd::kSyntax);
  Reaction* reaction = static_cast<Reaction*>(rarray->pt[0]);
  reactcmd::Reagents reagents = reactcmd::readReagents();
  if (reagents.arrays.size() == 0) return wrer("%s", reactcmd::kSyntax);
  KivString problem;
  if (!reaction->checkReaction(&problem)) return wrer("%s", problem.c_str());

  GVector<ChemicalData*> products;
  GVector<GVector<int>> index;
  GVector<KivBitSet> used;
  int count = makeReaction(reaction, reagents.arrays, reagents.anyValues ? &reagents.columns : nullptr, products,
                           index, &used, flags, &fileName, filterText ? filter.c_str() : nullptr);
  if (count == 0 && settingOn("l_warn"))
    wrwarn(" Warning> empty result. Use 'label' option to mark unmatched reactants\n");
  if (label != 0) reactcmd::labelReagents(reagents, used, label);
  const int n = reaction->products.size();
  if (!fileName.isEmpty() || count == 0 || n == 0) {
    reactcmd::freeProducts(products);
    return 1;
  }
  const int rows = products.size() / n;
  KivString name = vkGetResultTableName(KivString("react_out"), requested.isEmpty() ? KivString("react_out") : requested);
  VekTable t;
  if (!name.isEmpty()) t.makeInShell(name, rows, false);
  if (t.isNull()) {
    reactcmd::freeProducts(products);
    return wrer("cannot create result table '%s'", name.isEmpty() ? requested.c_str() : name.c_str());
  }
  bool ok = reactcmd::fillTable(t, reaction, reagents, products, index, rows);
  reactcmd::freeProducts(products);
  if (!ok) {
    VekTable::killInShell(t);
    return wrer("cannot create result table '%s'", name.c_str());
  }
  if (settingOn("l_info"))
    wrou(" Info> %d number of compounds were stored into '%s'\n", t.record()->nRow, t.record()->name);
  return 1;
}

int shTableReaction(const S_VATB* table, int rowBit, unsigned long long) {
  if (!table || (table->flags & 0x40000)) return 1;
  int col = -1;
  for (int c = 0; c < table->nCol && col < 0; c++)
    if ((table->tbty[c] & ~1) == WD_PARRAYCONST && static_cast<S_VAPTAY*>(table->tb[c])->itemKind == PT_REACTION)
      col = c;
  if (col < 0) return wrer("table '%s' does not contain reaction column", table->name);
  const S_VAPTAY* rx = static_cast<const S_VAPTAY*>(table->tb[col]);
  const unsigned mask = rowBit >= 0 && rowBit < 32 ? 1u << rowBit : 0u;
  for (int i = 0; i < table->nRow && i < rx->size; i++) {
    if (sh->interruptRequest) break;
    if (table->ms && mask && !(table->ms[i] & mask)) continue;
    char* text = rx->pt[i] ? reaction_as_molfile(static_cast<const Reaction*>(rx->pt[i]), 0) : nullptr;
    if (!text || !*text) {
      std::free(text);
      continue;
    }
    wrou("%s", text);
    std::free(text);
  }
  return 1;
}
