// Library enumeration over chemical arrays. The substituents are copied
// before anything touches them: the enumeration reduces salts to their
// first fragment, populateApos moves attachment points and the usability
// count sets the first-atom flag, none of which belongs in the user's
// table. Every list remembers the table row each entry came from, so that
// the row a substituent without attachment point stands in is the one
// highlighted even after earlier rows were split. Library sizes are
// counted in 64 bits, held at the largest value.
#include "chem/shell/rgroupenum.h"

#include <cinttypes>  // for PRIu64
#include <memory>

#include "base/values/kivstring.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/enumeration.h"
#include "chem/shell/chemtables.h"  // parray2chemarray
#include "chem/shell/resultfile.h"
#include "chem/shell/vkchemeval.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/vektable.h"

namespace rgroupenum_cpp {

// The row label of a highlighted row in chemistry results; 0 is plain.
const unsigned char kHighlight = 1;

// One R number's substituents with the table rows they came from.
struct SubList {
  GVector<Chemical> items;
  GVector<int> rows;         // row of items[k] in table, -1 for none
  S_VATB* table = nullptr;   // the table whose column the array is
};

// The table the array is a column of; null for a plain array.
S_VATB* owningTable(const S_VAPTAY* array) {
  if (!array || !sh || !sh->vatb) return nullptr;
  int column = -1;
  int t = vkfntbel(array->name, &column);
  return t >= 0 && column >= 0 ? &sh->vatb[t] : nullptr;
}

// Sets or clears the highlight of a row; another label a user gave stays.
void highlightRow(S_VATB* t, int row, bool on) {
  if (!t || row < 0 || row >= t->nRow) return;
  VekTable table(t);
  if (!table.allocRowex() || !t->rowex) return;
  unsigned char& label = static_cast<S_ROW_EX*>(t->rowex)[row].label;
  if (on) label = kHighlight;
  else if (label == kHighlight) label = 0;
}

int apoCount(const ChemicalData* c) {
  int n = 0;
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).flags & AT_APO) ++n;
  return n;
}

// populateApos keeping rows parallel to the list.
int splitApos(GVector<Chemical>& list, GVector<int>* rows) {
  for (int i = 0; i < list.size(); ++i) {
    Chemical c = list[i];
    if (c.isNull() || apoCount(c.data()) <= 1) continue;
    GVector<int> points = c->get_apos();
    for (int k = 1; k < points.size(); ++k) {
      list.insertAt(i + k, c.makeCopy());
      if (rows) rows->insertAt(i + k, (*rows)[i]);
    }
    for (int k = 0; k < points.size(); ++k) {
      ChemicalData* d = list[i + k].data();
      for (int a = 0; a < d->nAtoms(); ++a) d->atom(a).flags &= ~AT_APO;
      d->atom(points[k]).flags |= AT_APO;
    }
    i += points.size() - 1;
  }
  return list.size();
}

// Step 1 and 2: the lists from the arrays, then the scaffold's own
// definitions in their place.
GVector<SubList> substituentLists(const ChemicalData* scaffold, const GVector<S_VAPTAY*>& arrays) {
  GVector<SubList> lists;
  for (int i = 0; i < arrays.size(); ++i) {
    SubList l;
    if (arrays[i]) {
      l.items = parray2chemarray(arrays[i], true, -1);
      for (int k = 0; k < l.items.size(); ++k) l.rows.append(k);
      splitApos(l.items, &l.rows);
      l.table = owningTable(arrays[i]);
    }
    lists.append(l);
  }
  for (int i = 0; i < scaffold->rgroups.size(); ++i) {
    if (lists.size() < i + 1) lists.resizeDataSafe(i + 1, SubList());
    SubList own;
    const GVector<Chemical>& defined = scaffold->rgroups[i];
    for (int k = 0; k < defined.size(); ++k) {
      own.items.append(defined[k].isNull() ? Chemical() : defined[k].makeCopy());
      own.rows.append(-1);
    }
    lists.r(i) = own;
  }
  return lists;
}

// Step 3 for one list: the substituents that can be attached; the rows of
// table substituents without attachment point are highlighted.
int usableCount(SubList& l) {
  int usable = 0;
  for (int k = 0; k < l.items.size(); ++k) {
    ChemicalData* c = l.items[k].data();
    if (!c) continue;
    int row = k < l.rows.size() ? l.rows[k] : -1;
    if (c->get_apo(-1) != -1) {
      highlightRow(l.table, row, false);
      ++usable;
    } else if (c->nAtoms() == 0) {
    } else if (l.table && c->nAtoms() > 1) {
      highlightRow(l.table, row, true);
    } else {
      c->flags |= CH_FIRST_ATOM_ATTACH;
      ++usable;
    }
  }
  return usable;
}

// Step 5: the lists narrowed to combination k (1-based, mixed radix with
// list 0 the least significant digit; in simple mode the k-th entry of
// every list, as the lockstep walk pairs them); picked gets the position
// taken from each list.
void pickCombination(GVector<SubList>& lists, unsigned long long k, bool simple,
                     GVector<int>& picked) {
  unsigned long long rest = k - 1;
  picked = GVector<int>(lists.size(), 0);
  for (int i = 0; i < lists.size(); ++i) {
    SubList& l = lists.r(i);
    int size = l.items.size();
    if (size == 0) continue;
    int r = simple ? int(k - 1) : int(rest % unsigned(size));
    if (r >= size) continue;
    rest /= unsigned(size);
    picked.r(i) = r;
    Chemical c = l.items[r];
    if (!c.isNull() && c->nAtoms() > 0 && c->get_apo(-1) == -1) c->flags |= CH_FIRST_ATOM_ATTACH;
    SubList one;
    one.items.append(c);
    one.rows.append(r < l.rows.size() ? l.rows[r] : -1);
    one.table = l.table;
    l = one;
  }
}

// The R numbers of the scaffold that take part (a non-empty list),
// ascending: the entries of the enumeration.
GVector<int> enumeratedRNumbers(const ChemicalData* scaffold, const GVector<SubList>& lists) {
  bool present[EL_R19 - EL_RGROUP + 1] = {};
  for (int i = 0; i < scaffold->nAtoms(); ++i) {
    const S_KIV_AT& a = scaffold->atom(i);
    int e = a.element();
    int r = e >= EL_R1 && e <= EL_R19 ? e - EL_RGROUP : a.common.rgroupNum;
    if (r > 0 && r <= EL_R19 - EL_RGROUP) present[r] = true;
  }
  GVector<int> numbers;
  for (int r = 1; r <= EL_R19 - EL_RGROUP; ++r)
    if (present[r] && r - 1 < lists.size() && !lists[r - 1].items.isEmpty()) numbers.append(r);
  return numbers;
}

// The index vectors of a run narrowed to one combination point into the
// one-entry lists: they are given the positions in the full lists back.
void restorePicked(GVector<GVector<int>>* indexes, const GVector<int>& entries,
                   const GVector<int>& picked) {
  for (int p = 0; indexes && p < indexes->size(); ++p) {
    GVector<int>& index = indexes->r(p);
    if (index.size() != entries.size()) continue;  // regio-isomers: by R number
    for (int j = 0; j < index.size(); ++j) {
      int list = entries[j] - 1;
      if (list >= 0 && list < picked.size()) index.r(j) = picked[list];
    }
  }
}

// The product filter over the shell's chemical expression evaluator.
class ExpressionFilter : public EnumFilter {
public:
  void clearRGroups() override { eval.rgroups = GVector<Chemical>(); }
  void addRGroup(const Chemical& substituent) override { eval.rgroups.append(substituent); }
  bool accept(ChemicalData* product) override { return eval.evalChemical(product).toBool(); }
  VkChemEval eval;
};

// Step 7: the compiled filter, or null after "in filter expression: %s".
std::unique_ptr<EnumFilter> compileFilter(const char* text) {
  std::unique_ptr<ExpressionFilter> f(new ExpressionFilter());
  if (f->eval.setExpression(text)) return std::unique_ptr<EnumFilter>(f.release());
  wrer("in filter expression: %s", f->eval.errorText.c_str());
  return nullptr;
}

}  // namespace rgroupenum_cpp

int populateApos(GVector<Chemical>& list) { return rgroupenum_cpp::splitApos(list, nullptr); }

GVector<Chemical> chemical_rgroup_enumerate(long flags, ChemicalData* scaffold,
                                            const GVector<S_VAPTAY*>& arrays,
                                            const GVector<GVector<KivVariantVector>>* columns,
                                            GVector<GVector<int>>* indexes, int maxSize,
                                            KivString* fileName, const char* filter,
                                            long long combination) {
  using namespace rgroupenum_cpp;
  GVector<Chemical> out;
  if (!scaffold) return out;
  GVector<SubList> lists = substituentLists(scaffold, arrays);

  uint64_t all = lists.isEmpty() ? 0 : 1, total = all;
  bool someExcluded = false;
  for (int i = 0; i < lists.size(); ++i) {
    int usable = usableCount(lists.r(i));
    all = satMul(all, uint64_t(lists[i].items.size()));
    total = satMul(total, uint64_t(usable));
    if (usable < lists[i].items.size()) someExcluded = true;
  }
  bool simple = (flags & RGROUP_SIMPLE) != 0;
  if (simple) {
    for (int i = 1; i < lists.size(); ++i)
      if (lists[i].items.size() != lists[i - 1].items.size()) {
        wrer("Different size of substituent arrays in 'simple' mode. [%d vs %d]",
             lists[i - 1].items.size(), lists[i].items.size());
        return out;
      }
    total = all = lists.isEmpty() ? 0 : uint64_t(lists[0].items.size());
  }
  GVector<int> picked, entries;
  if (combination > 0 && total > 0) {
    if (uint64_t(combination) > all) {
      wrer("combination %lld is beyond the library of %" PRIu64 " compounds", combination, all);
      return out;
    }
    entries = enumeratedRNumbers(scaffold, lists);
    pickCombination(lists, uint64_t(combination), simple, picked);
    total = all = 1;
  }

  // The filter first: an expression that does not compile leaves no file.
  std::unique_ptr<EnumFilter> judge;
  if (filter && *filter && !(judge = compileFilter(filter))) return out;

  // The products that would sit in memory decide on the file.
  uint64_t wanted = maxSize > 0 && uint64_t(maxSize) < total ? uint64_t(maxSize) : total;
  KivString name = fileName ? *fileName : KivString();
  SdResultFile* opened = nullptr;
  if (!openResultFile("enum", wanted, name, &opened)) return out;
  std::unique_ptr<SdResultFile> file(opened);
  if (fileName) *fileName = name;

  GVector<GVector<Chemical>> chemLists;
  for (int i = 0; i < lists.size(); ++i) chemLists.append(lists[i].items);
  EnumOutput o;
  o.indexes = indexes;
  o.columns = columns;
  o.maxSize = maxSize > 0 ? uint64_t(maxSize) : 0;
  o.stream = file.get();
  o.filter = judge.get();
  o.progress = rdots;
  unsigned mode = (simple ? 1u : 0u) | ((flags & RGROUP_MARK) ? 2u : 0u);
  KivString msg;
  int count = enumerateInternal(mode, scaffold, out, chemLists, NumVector<int>(), false,
                                EnumLimitScope::limit(), &msg, &o);
  if (!msg.isEmpty()) wrer("%s", msg.c_str());
  if (!picked.isEmpty()) restorePicked(indexes, entries, picked);
  if (file) {
    out = GVector<Chemical>();
    // finish reports a failed write, flush or close: nothing counts as
    // written then.
    if (!file->finish()) return out;
    if (settingOn("l_info"))
      wrou(" Info> %" PRIu64 " number of compounds were written into '%s'\n", o.written,
           file->path().c_str());
  }
  if (someExcluded && uint64_t(count) != all && settingOn("l_warn"))
    wrou(" Warning> some R-groups do not have attachement points. %" PRIu64
         " number of compounds were skipped in the enumeration\n",
         all > uint64_t(count) ? all - uint64_t(count) : 0);
  return out;
}
