// The move command's forms in their order (molecule merging, table rows,
// alignment sequences, parray items, table columns, molecules between
// objects), set index with the display-order numbers of strings,
// alignments and tables, and the cluster-tree forms. Every place is
// checked before anything moves.
#include "engine/shell/interp/movecmd.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "chem/shell/fraginsert.h"  // mergeMol
#include "engine/objects/commands/movemol.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/rename_services.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/dravex/vksql_manage.h"  // vkMoveDravex
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/nametable.h"  // vkfntb
#include "learn/cluster/vkcluster.h"        // tree items
#include "tables/shell/pitem.h"
#include "tables/shell/parray.h"  // moveParrayItem
#include "tables/shell/tablefind.h"  // vkMoveTableRow, vkMoveTableCol

namespace movecmd {

// Printed here through a "%s" argument and appended to other messages, so each text carries its
// own line breaks.
const char kSyntax[] =
    "Syntax:\n  move a_molecule [  a_object | a_singleAtom ]\n  move <table>[<i_row>] <i_new_row_pos>\n  move <parray> "
    "<i_fr_pos> <i_new_pos>\n  move <table.col> <i_new_col_pos>\n  move <ali> <seq> [<i_new_seq_pos>]\n";
const char kIndexSyntax[] = "Syntax:\n  set index <var> i_pos [left|rght]\n";

// The place is optional: 0 or a number past the end means the last place. With 5 sequences, both 0
// and 9 become 5, which is passed on as index 4. A negative place is an error, and so is any place
// when the alignment holds no sequences, since the count then gives 0.
int moveInAlignment(S_VAAL* a) {
  S_CMWD* sw = gecmar(WD_SEQCONST);
  if (!sw) return wrer("%s", kSyntax);
  int place = gecmii(0);
  if (place == 0 || place > a->nseq) place = a->nseq;
  if (place < 1) return wrer(" new seq. position %d beyond limits. %s", place, kSyntax);
  return vkMove1SeqInAli(a, static_cast<S_VASE*>(sw->value), place - 1);
}

// Serves two forms that can both start with a parray: two positive numbers move an item within it,
// otherwise the first number is the new column place of a table column. Other array types read
// only the column number.
int moveArray(S_CMWD* w) {
  int column = 0;
  if (w->type == WD_PARRAYCONST) {
    // The two numbers are taken from the command in the order they were typed, so from has to be
    // read before to.
    S_VAPTAY* p = static_cast<S_VAPTAY*>(w->value);
    const int from = gecmii(0), to = gecmii(0);
    if (from >= 1 && to >= 1) {
      // Both places are tested against the size before the item moves. The command counts from 1
      // and moveParrayItem is given places counted from 0, so places 1 and 3 go in as 0 and 2.
      if (from > p->size) return wrer("[3958] position %d outside range [1,%d]. %s", from, p->size, kSyntax);
      if (to > p->size) return wrer("[3958] position %d outside range [1,%d]. %s", to, p->size, kSyntax);
      if (!moveParrayItem(p, from - 1, to - 1)) return 0;
      p->flags |= VA_MODIFIED;
      return 1;
    }
    // With a single number, as in a column move to place 3, from is 3 and to stays 0; the 3 is
    // then the column and goes on as index 2.
    column = from;
  } else {
    column = gecmii(0);
  }
  const S_VAANY* array = static_cast<const S_VAANY*>(w->value);
  // A column is recognised by the dot in its full name, table and column. An array without one, or
  // a missing column number (0), gets the syntax text.
  if (!std::strchr(array->name, '.') || column - 1 == -1) return wrer("%s", kSyntax);
  return vkMoveTableCol(w->value, column - 1);
}

// Whether variable i of the kind takes part in the display order.
bool takesPart(int kind, int i) {
  // Variables below the system count of their kind are left out, so they keep their numbers when
  // setOrder renumbers the rest. Strings must also carry VA_HTML_TEXT, and flag bits on strings
  // and tables can exclude them.
  switch (kind) {
    case WD_STRING: return i >= sh->nSysStrings && (sh->vast[i].flags & VA_HTML_TEXT) && !(sh->vast[i].flags & 0x1);
    case WD_ALIGNMENT: return i >= sh->nSysAlignments;
    default: return i >= sh->nSysTables && !(sh->vatb[i].flags & (0x1 | 0x2000));
  }
}

// Whatever is neither a string nor an alignment is counted as a table, so callers have to check
// the kind first, as setOrder and orderByPos do.
int countOf(int kind) {
  return kind == WD_STRING ? sh->nStrings : kind == WD_ALIGNMENT ? sh->nAlignments : sh->nTables;
}

// Gives a reference into the variable's own record, which lets setOrder write through it. The
// index is not checked here.
short& orderOf(int kind, int i) {
  return kind == WD_STRING ? sh->vast[i].taborder : kind == WD_ALIGNMENT ? sh->vaal[i].taborder : sh->vatb[i].taborder;
}

// Finds a record's index from its address. A value that lies outside the store, or a store that is
// null, gives false and leaves *index untouched. With records of 200 bytes, an offset of 600 is
// index 3.
bool inStore(const void* record, const void* base, int count, size_t size, int* index) {
  const char* p = static_cast<const char*>(record);
  const char* b = static_cast<const char*>(base);
  if (!b || p < b || p >= b + static_cast<size_t>(count) * size) return false;
  *index = static_cast<int>((p - b) / static_cast<std::ptrdiff_t>(size));
  return true;
}

}  // namespace movecmd

int vkMove() {
  using namespace movecmd;
  // The option words are tested first, then the argument types from the most specific to the
  // least. Molecules come last because that form is what remains when no table, alignment or array
  // was given.
  if (gecmop(cm_dravex)) return vkMoveDravex();
  if (gecmop(cm_molecule)) {
    const int slot = gecmsl(-1);
    if (slot < 0) return wrer("%s", kSyntax);
    // The undo ring relies on atoms and residues not having been added or removed since it was
    // filled, so it is cleared before the molecules change.
    Undo(cm_clear, 1);
    // Merging the selected molecules into one, named after the first.
    return mergeMol(slot);
  }
  if (S_CMWD* t = gecmar(WD_TABLECONST))
    return vkMoveTableRow(static_cast<S_VATB*>(t->value), static_cast<int>(t->code), kSyntax);
  if (S_CMWD* a = gecmar(WD_ALIGNCONST)) return moveInAlignment(static_cast<S_VAAL*>(a->value));
  if (S_CMWD* w = gecmay()) return moveArray(w);
  // Cleared for the same reason as before a merge: moving molecules changes the chains that undo
  // relies on.
  Undo(cm_clear, 1);
  return vkMoveMol(kSyntax);
}

// The caller must pass newIndex within 0 to nseq - 1, as it is used as a subscript without a test.
// The sequence is found by its address, not its name.
int vkMove1SeqInAli(S_VAAL* a, const S_VASE* sequence, int newIndex) {
  using namespace movecmd;
  int n = -1;
  for (int k = 0; a->se && k < a->nseq; k++)
    if (a->se[k] == sequence) n = k;
  if (n < 0) return wrer(" sequence '%s' not found in alignment '%s'", sequence->name, a->name);
  if (newIndex == n) return 1;
  // Each entry of order holds the old index of the sequence that belongs at that place. The
  // sequences between the two places shift by one to close the gap. With 4 sequences, moving 0 to
  // 2 gives 1,2,0,3 and moving 3 to 1 gives 0,3,1,2.
  std::vector<int> order(static_cast<size_t>(a->nseq));
  for (int i = 0; i < a->nseq; i++) order[static_cast<size_t>(i)] = i;
  order[static_cast<size_t>(newIndex)] = n;
  if (n < newIndex)
    for (int i = n; i < newIndex; i++) order[static_cast<size_t>(i)] = i + 1;
  else
    for (int i = newIndex + 1; i <= n; i++) order[static_cast<size_t>(i)] = i - 1;
  if (!alignment_reorder(a, a->nseq, order.data(), nullptr, 0)) return wrer(" unable to reorder");
  return 1;
}

void setOrder(int kind, int index, int position) {
  using namespace movecmd;
  if (position < 0 || (kind != WD_STRING && kind != WD_ALIGNMENT && kind != WD_TABLE)) return;
  if (index < 0 || index >= countOf(kind)) return;
  // The moved variable is kept out of the list, so position counts places among the others only.
  // Pairs sort by order number and then by index, which settles equal numbers the same way each
  // time.
  std::vector<std::pair<int, int>> list;
  for (int i = 0; i < countOf(kind); i++)
    if (i != index && takesPart(kind, i)) list.push_back({orderOf(kind, i), i});
  std::sort(list.begin(), list.end());
  // A place past the end becomes the end; without this the insertion would run beyond the list.
  if (static_cast<int>(list.size()) < position) position = static_cast<int>(list.size());
  list.insert(list.begin() + position, {orderOf(kind, index), index});
  // Renumbering the whole list removes gaps and duplicates. If A, B and C have 1, 2 and 3, putting
  // C at position 0 gives C 1, A 2 and B 3.
  for (size_t k = 0; k < list.size(); k++) orderOf(kind, list[k].second) = static_cast<short>(k + 1);
}

int orderByPos(int kind, int position) {
  using namespace movecmd;
  if (kind != WD_STRING && kind != WD_ALIGNMENT && kind != WD_TABLE) return 0;
  std::vector<int> numbers;
  const int first = kind == WD_STRING ? 0 : kind == WD_ALIGNMENT ? sh->nSysAlignments : sh->nSysTables;
  for (int i = first; i < countOf(kind); i++)
    if (kind != WD_STRING || (sh->vast[i].flags & VA_HTML_TEXT)) numbers.push_back(orderOf(kind, i));
  if (numbers.empty()) return 0;
  std::sort(numbers.begin(), numbers.end());
  // With the numbers 2, 5 and 9, position 1 gives 5, position 7 gives 9 and a negative one gives
  // 2.
  position = std::max(0, std::min(position, static_cast<int>(numbers.size()) - 1));
  return numbers[static_cast<size_t>(position)];
}

int vkSetOrderIndex() {
  using namespace movecmd;
  const int place = gecmii(0);
  if (place == 0) return wrer("wrong arguments. %s", kIndexSyntax);
  S_CMWD* w = gecmar(-1);
  if (!w) return wrer("wrong arguments. %s", kIndexSyntax);
  int index = -1;
  bool known = false;
  // Only a value that lies in the variable store has a place in the display order; the address
  // test also yields the index that setOrder needs.
  switch (w->type) {
    case WD_STRCONST: known = inStore(w->value, sh->vast, sh->nStrings, sizeof *sh->vast, &index); break;
    case WD_ALIGNCONST: known = inStore(w->value, sh->vaal, sh->nAlignments, sizeof *sh->vaal, &index); break;
    case WD_TABLECONST: known = inStore(w->value, sh->vatb, sh->nTables, sizeof *sh->vatb, &index); break;
    default: break;
  }
  if (!known) return wrer("unsupported type");
  // A variable's type code is one above that of its constant (10 and 11 for strings, 24 and 25 for
  // alignments), hence the + 1.
  setOrder(w->type + 1, index, place - 1);
  return 1;
}

// split T.cluster [<i_pos>] <r_separator>: the tree cut at the level, its
// cluster numbers written into the table's split column.
int vkSplitTree(S_VAPTAY* parray, const char* syntax) {
  // A null parray counts as size 0, so the range test below fails for every index and returns
  // before parray is used.
  int size = parray ? parray->size : 0;
  int index = gecmii(1);
  if (index < 1 || index > size) return wrer(" tree index %d out of range 1..%d\n", index, size);
  int t = vkfntb(parray->name);
  if (t < 0) return wrer("[3965] tree does not belong to any table. %s", syntax);
  // The cast is valid only for arrays of trees, so the kind is tested first; other kinds end in
  // the error at the bottom.
  VekIndexTree* item = parray->itemKind == PT_TREE ? static_cast<VekIndexTree*>(parray->pt[index - 1]) : nullptr;
  if (item) {
    // The tree's present split level is the default when the command gives no number.
    double level = gecmdb(tree_get_split_level(item));
    if (item->splitAt(&sh->vatb[t], level)) {
      parray->flags |= VA_MODIFIED;
      return 1;
    }
  }
  return wrer("[3966] wrong command. %s", syntax);
}

// set tree [format] <s_text>: the label format of every tree of the array.
int vkSetTreeProperty() {
  const char* text = gecmst("");
  KivString format(text ? text : "");
  bool setFormat = gecmop(cm_format) != 0;
  S_CMWD* w = gecmar(WD_PARRAYCONST);
  if (!w) w = gecmar(WD_PARRAY);
  // An argument word without a value ends the command with 0 and no message.
  if (w && !w->value) return 0;
  S_VAPTAY* parray = w ? static_cast<S_VAPTAY*>(w->value) : nullptr;
  if (!parray || parray->itemKind != PT_TREE) return wrer("tree not specified.");
  // Empty places in the array are skipped.
  if (setFormat)
    for (int i = 0; i < parray->size; i++)
      if (parray->pt[i]) static_cast<VekIndexTree*>(parray->pt[i])->setName(VekIndexTree::LabelFormat, format);
  parray->flags |= VA_MODIFIED;
  return 1;
}
